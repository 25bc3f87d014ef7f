#pragma once

#include <QFont>
#include <QString>
#include <vector>

// A window's fonts, numbered from 0 in the order the layout lists them.
namespace tarvik::kit {

struct FontDefinition {
    QString face;
    int pixelSize = 12;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

// A font of the face at the pixel size. A face the system does not have (the layouts name a
// Windows face) falls back to the sans-serif face fontconfig offers.
QFont MakeFont(const FontDefinition& definition);

class FontList {
public:
    FontList();

    void add(const FontDefinition& definition);

    // The font at `index`; the kit's default font for an index the list does not hold.
    const QFont& font(int index) const;

    std::size_t size() const { return fonts_.size(); }

private:
    std::vector<QFont> fonts_;
    QFont default_;
};

}  // namespace tarvik::kit
