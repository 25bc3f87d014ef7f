#include "kit/image_description.h"

#include <cstddef>
#include <cstdint>

#include "kit/notation.h"
#include "kit/strings.h"

namespace tarvik::kit {
namespace {

// A rectangle from its left, top, right and bottom edges, the right and bottom ones past the
// last column and row (so "45,0,90,29" is 45 wide). Sizes that leave the int range wrap, as the
// edges' difference does in two's complement.
Rect FromEdges(const Edges& q) {
    return Rect{q.left, q.top, static_cast<int>(std::int64_t{q.right} - q.left),
                static_cast<int>(std::int64_t{q.bottom} - q.top)};
}

// Reads the fields name='value' ... into `out`. Returns false when the text is not made of
// such fields (it is then a bare entry name).
bool ReadFields(std::u16string_view text, ImageDescription& out) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    bool any = false;
    for (;;) {
        while (i < n && IsSpace(text[i])) ++i;
        if (i >= n) return any;
        const std::size_t nameStart = i;
        while (i < n && text[i] != u'=' && !IsSpace(text[i])) ++i;
        const std::u16string_view name = text.substr(nameStart, i - nameStart);
        while (i < n && IsSpace(text[i])) ++i;
        if (name.empty() || i >= n || text[i] != u'=') return false;
        ++i;
        while (i < n && IsSpace(text[i])) ++i;
        if (i >= n || text[i] != u'\'') return false;
        const std::size_t valueStart = ++i;
        while (i < n && text[i] != u'\'') ++i;
        if (i >= n) return false;
        const std::u16string_view value = text.substr(valueStart, i - valueStart);
        ++i;
        any = true;
        if (name == u"file") {
            out.file = std::u16string(value);
        } else if (name == u"source") {
            out.source = FromEdges(ReadQuad(value));
        } else if (name == u"corner") {
            out.corner = ReadQuad(value);
        }
    }
}

}  // namespace

std::u16string ScaledPictureName(std::u16string_view file) {
    const std::size_t lastPart = file.find_last_of(u"\\/");
    const std::size_t partStart = lastPart == std::u16string_view::npos ? 0 : lastPart + 1;
    std::size_t dot = file.find_last_of(u'.');
    // A dot that opens the name (".png") or sits in a folder's name is no extension.
    if (dot == std::u16string_view::npos || dot <= partStart) dot = file.size();
    std::u16string name(file.substr(0, dot));
    name += u"@2x";
    name += file.substr(dot);
    return name;
}

ImageDescription ReadImageDescription(std::u16string_view text) {
    ImageDescription described;
    if (ReadFields(text, described)) return described;
    ImageDescription bare;
    bare.file = std::u16string(Trimmed(text));
    return bare;
}

}  // namespace tarvik::kit
