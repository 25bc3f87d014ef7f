#include "kit/image_description.h"

#include "kit/notation.h"

namespace tarvik::kit {
namespace {

// Reads the fields name='value' ... into `out`. Returns false when the text is not made of
// such fields (it is then a bare entry name).
bool ReadFields(QStringView text, ImageDescription& out) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool any = false;
    for (;;) {
        while (i < n && text[i].isSpace()) ++i;
        if (i >= n) return any;
        const qsizetype nameStart = i;
        while (i < n && text[i] != u'=' && !text[i].isSpace()) ++i;
        const QStringView name = text.mid(nameStart, i - nameStart);
        while (i < n && text[i].isSpace()) ++i;
        if (name.isEmpty() || i >= n || text[i] != u'=') return false;
        ++i;
        while (i < n && text[i].isSpace()) ++i;
        if (i >= n || text[i] != u'\'') return false;
        const qsizetype valueStart = ++i;
        while (i < n && text[i] != u'\'') ++i;
        if (i >= n) return false;
        const QStringView value = text.mid(valueStart, i - valueStart);
        ++i;
        any = true;
        if (name == u"file") {
            out.file = value.toString();
        } else if (name == u"source") {
            const QMargins q = ReadQuad(value);
            out.source = QRect(QPoint(q.left(), q.top()), QPoint(q.right() - 1, q.bottom() - 1));
        } else if (name == u"corner") {
            out.corner = ReadQuad(value);
        }
    }
}

}  // namespace

ImageDescription ReadImageDescription(QStringView text) {
    ImageDescription described;
    if (ReadFields(text, described)) return described;
    ImageDescription bare;
    bare.file = text.trimmed().toString();
    return bare;
}

}  // namespace tarvik::kit
