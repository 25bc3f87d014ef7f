#pragma once

#include <QImage>
#include <QString>
#include <vector>

// The pictures the three windows name, drawn from code so that the committed PNGs can be rebuilt
// exactly. Sizes and frame positions are what the layouts rely on (source rectangles, corners);
// the drawing itself is free.
namespace tarvik {

struct SkinPicture {
    QString entry;  // path under xml/, with "/" between folder and file
    QImage image;
};

// The pictures at `scale` (1, or 2 for screens of 125 % and more): the scaled ones are `scale`
// times the size, drawn from the same shapes, under the entry with "@2x" before the extension.
std::vector<SkinPicture> DrawSkinPictures(int scale = 1);

}  // namespace tarvik
