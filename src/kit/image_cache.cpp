/*
 * Answers picture requests from a hash that is emptied whenever the skin's generation number
 * changes. The returned reference points into that hash, so a later call that clears or inserts
 * can invalidate it.
 */
#include "kit/image_cache.h"

#include "kit/skin_resources.h"

namespace tarvik::kit {

ImageCache& ImageCache::instance() {
    static ImageCache cache;
    return cache;
}

const QImage& ImageCache::image(QStringView file) {
    auto& skin = SkinResources::instance();
    if (generation_ != skin.generation()) {
        images_.clear();
        generation_ = skin.generation();
    }
    // Lookups ignore case and the separator's direction, so the cache does too.
    QString key = file.toString().toLower();
    // "Button\A.PNG" and "button/a.png" both become "button/a.png" and share one entry.
    key.replace(u'\\', u'/');
    auto it = images_.find(key);
    if (it == images_.end()) {
        QImage decoded;
        if (const auto bytes = skin.read(file)) {
            decoded = QImage::fromData(*bytes);
            if (!decoded.isNull()) decoded = decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
        it = images_.insert(key, decoded);
    }
    return *it;
}

}  // namespace tarvik::kit
