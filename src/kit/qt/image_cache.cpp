#include "kit/qt/image_cache.h"

#include <QCoreApplication>
#include <system_error>

#include "kit/qt/types.h"
#include "kit/skin_resources.h"

namespace tarvik::kit {
namespace {

// Lookups ignore case and the separator's direction, so the cache does too.
QString KeyFor(std::u16string_view file) {
    QString key = ToQString(file).toLower();
    key.replace(u'\\', u'/');
    return key;
}

// Decodes an entry's bytes as the skin gives them, without copying them first.
template <class Bytes>
QImage DecodeEntry(const Bytes& bytes) {
    return DecodePicture(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<qsizetype>(bytes.size())));
}

bool finishAtExitRegistered = false;

}  // namespace

QImage DecodePicture(const QByteArray& bytes) {
    QImage picture = QImage::fromData(bytes);
    if (picture.isNull()) return picture;
    // Premultiplied alpha is what QPainter blends fastest; an opaque picture needs no alpha at
    // all and is copied straight. convertTo() works in place when the pixel size stays, as from
    // the decoder's 32-bit ARGB.
    picture.convertTo(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                : QImage::Format_RGB32);
    return picture;
}

ImageCache& ImageCache::instance() {
    static ImageCache cache;
    return cache;
}

void ImageCache::finishDecoding() {
    for (auto& [key, decoding] : pending_) decoding.wait();
}

void ImageCache::followSource() {
    const int generation = SkinResources::instance().generation();
    if (generation_ == generation) return;
    images_.clear();
    pending_.clear();  // waits for decodings of the old source to end
    generation_ = generation;
}

void ImageCache::prepare(std::u16string_view file) {
    followSource();
    QString key = KeyFor(file);
    if (images_.contains(key) || pending_.contains(key)) return;
    // The bytes are read here, on the main thread; only the decoding moves to the helper.
    auto bytes = SkinResources::instance().read(file);
    if (!bytes) {
        images_.emplace(std::move(key), QImage());
        return;
    }
    // The application object's destructor runs its post routines (once, then forgets them)
    // before Qt's image readers go.
    if (!finishAtExitRegistered) {
        qAddPostRoutine([] {
            finishAtExitRegistered = false;
            ImageCache::instance().finishDecoding();
        });
        finishAtExitRegistered = true;
    }
    try {
        pending_.emplace(std::move(key),
                         std::async(std::launch::async,
                                    [bytes = std::move(*bytes)] { return DecodeEntry(bytes); }));
    } catch (const std::system_error&) {
        // No thread to be had: image() decodes it when it is first painted.
    }
}

const QImage& ImageCache::image(std::u16string_view file) {
    followSource();
    QString key = KeyFor(file);
    if (auto it = images_.find(key); it != images_.end()) return it->second;
    QImage picture;
    if (auto pending = pending_.find(key); pending != pending_.end()) {
        picture = pending->second.get();
        pending_.erase(pending);
    } else if (const auto bytes = SkinResources::instance().read(file)) {
        picture = DecodeEntry(*bytes);
    }
    return images_.emplace(std::move(key), std::move(picture)).first->second;
}

}  // namespace tarvik::kit
