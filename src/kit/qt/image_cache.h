#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <future>
#include <string_view>
#include <unordered_map>

// Decoded pictures of the skin, by entry name: the Qt back end's FindPicture and PreparePicture.
// A picture is read and decoded once, into the pixel format painting is quickest with
// (premultiplied alpha, or plain RGB for an opaque picture); a name that finds no picture is
// remembered too, so a missing picture costs one lookup.
//
// prepare() has a picture decoded on a helper thread while the main thread goes on (a window asks
// for the pictures of its first paint before it is shown); image() takes the result, waiting for
// it only if the decoding has not finished yet.
//
// Main thread only (the helper threads see nothing but the bytes they decode).
namespace tarvik::kit {

class ImageCache {
public:
    static ImageCache& instance();

    // Starts decoding the picture unless it is decoded or being decoded already.
    void prepare(std::u16string_view file);

    // The picture, or a null image when the skin has none of that name or it does not decode.
    // It stays valid until the skin's source changes.
    const QImage& image(std::u16string_view file);

    // Waits until every decoding under way has ended. Run when the application object goes:
    // a helper still decoding then would use Qt's image readers while they are torn down.
    void finishDecoding();

private:
    // Drops everything when the skin's source has changed since the pictures were read.
    void followSource();

    std::unordered_map<QString, QImage> images_;
    std::unordered_map<QString, std::future<QImage>> pending_;
    int generation_ = -1;
};

// Decodes picture bytes into the format the kit paints with, converting in place where the pixel
// size allows; a null image when they are no picture. Any thread.
QImage DecodePicture(const QByteArray& bytes);

}  // namespace tarvik::kit
