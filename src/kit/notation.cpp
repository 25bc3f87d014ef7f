#include "kit/notation.h"

#include <limits>

namespace tarvik::kit {
namespace {

bool IsCBlank(QChar c) {
    const char16_t u = c.unicode();
    return u == ' ' || (u >= '\t' && u <= '\r');
}

int HexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

}  // namespace

int ReadInt(QStringView text, qsizetype* end) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && IsCBlank(text[i])) ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    const qsizetype firstDigit = i;
    long long value = 0;
    constexpr long long kLimit = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    while (i < n && text[i] >= u'0' && text[i] <= u'9') {
        if (value <= kLimit) value = value * 10 + (text[i].unicode() - u'0');
        ++i;
    }
    if (i == firstDigit) {
        if (end != nullptr) *end = 0;
        return 0;
    }
    if (end != nullptr) *end = i;
    if (negative) value = -value;
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

std::uint32_t ReadColour(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i].unicode() >= 1 && text[i].unicode() <= 32) ++i;
    if (i < n && text[i] == u'#') ++i;
    std::uint64_t value = 0;
    for (; i < n && HexValue(text[i]) >= 0; ++i) {
        value = value * 16 + static_cast<std::uint64_t>(HexValue(text[i]));
        if (value > 0xFFFFFFFFu) return 0xFFFFFFFFu;
    }
    return static_cast<std::uint32_t>(value);
}

namespace {

// Reads `count` integers into `out`, each from the character after the one that ended the
// previous number, stopping at the end of the text.
void ReadSequence(QStringView text, int* out, int count) {
    qsizetype at = 0;
    for (int k = 0; k < count; ++k) {
        if (at > text.size()) {
            out[k] = 0;
            continue;
        }
        qsizetype used = 0;
        out[k] = ReadInt(text.mid(at), &used);
        at += used + 1;
    }
}

}  // namespace

QMargins ReadQuad(QStringView text) {
    int v[4];
    ReadSequence(text, v, 4);
    return QMargins(v[0], v[1], v[2], v[3]);
}

QSize ReadSize(QStringView text) {
    int v[2];
    ReadSequence(text, v, 2);
    return QSize(v[0], v[1]);
}

bool ReadBool(QStringView text) { return text == u"true"; }

std::vector<std::pair<QString, QString>> ReadAttributeList(QStringView text) {
    std::vector<std::pair<QString, QString>> pairs;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipBlanks = [&] {
        while (i < n && text[i].isSpace()) ++i;
    };
    for (;;) {
        skipBlanks();
        if (i >= n) break;
        const qsizetype nameStart = i;
        while (i < n && text[i] != u'=' && !text[i].isSpace()) ++i;
        const QStringView name = text.mid(nameStart, i - nameStart);
        skipBlanks();
        if (name.isEmpty() || i >= n || text[i] != u'=') break;
        ++i;
        skipBlanks();
        if (i >= n || (text[i] != u'"' && text[i] != u'\'')) break;
        const QChar quote = text[i++];
        const qsizetype valueStart = i;
        while (i < n && text[i] != quote) ++i;
        if (i >= n) break;
        pairs.emplace_back(name.toString(), text.mid(valueStart, i - valueStart).toString());
        ++i;
    }
    return pairs;
}

}  // namespace tarvik::kit
