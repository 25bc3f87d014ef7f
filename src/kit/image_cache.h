#pragma once

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringView>

// Decoded pictures of the skin, by entry name. A picture is read and decoded once; a name that
// finds no picture is remembered too, so a missing picture costs one lookup.
//
// Main thread only.
namespace tarvik::kit {

class ImageCache {
public:
    static ImageCache& instance();

    // The picture, or a null image when the skin has none of that name or it does not decode.
    const QImage& image(QStringView file);

private:
    QHash<QString, QImage> images_;
    int generation_ = -1;
};

}  // namespace tarvik::kit
