// Draws the skin pictures, at 1x and 2x, into a folder (normally the source tree's xml/):
//   skin_pictures <folder>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "skin_pictures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    std::vector<tarvik::SkinPicture> pictures = tarvik::DrawSkinPictures(1);
    for (tarvik::SkinPicture& doubled : tarvik::DrawSkinPictures(2)) pictures.push_back(std::move(doubled));
    for (const tarvik::SkinPicture& picture : pictures) {
        const QString path = folder.filePath(picture.entry);
        // Saved as plain ARGB (or RGB when opaque), at the strongest compression, so the bytes do
        // not depend on how the painter stored its pixels.
        const QImage image = picture.image.hasAlphaChannel()
                                 ? picture.image.convertToFormat(QImage::Format_ARGB32)
                                 : picture.image.convertToFormat(QImage::Format_RGB32);
        if (!QDir().mkpath(QFileInfo(path).path()) || !image.save(path, "PNG", 0)) {
            std::fprintf(stderr, "skin_pictures: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
