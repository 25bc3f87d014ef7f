#pragma once

#include <QMargins>
#include <QRect>
#include <QString>
#include <QStringView>

// A picture as a layout names it: either a bare entry name ("button_hot.png") or a description
// of quoted fields, "file='button\BT_CLOSE.png' source='45,0,90,29' corner='10,10,10,10'".
namespace tarvik::kit {

struct ImageDescription {
    QString file;      // the archive entry; empty when the text names no picture
    QRect source;      // the part of the picture to use; a null rectangle means the whole picture
    QMargins corner;   // edge widths that keep their size when the picture is stretched
};

// Reads a picture description. Fields other than file, source and corner are ignored.
ImageDescription ReadImageDescription(QStringView text);

}  // namespace tarvik::kit
