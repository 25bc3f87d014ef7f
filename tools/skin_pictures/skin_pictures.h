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

std::vector<SkinPicture> DrawSkinPictures();

}  // namespace tarvik
