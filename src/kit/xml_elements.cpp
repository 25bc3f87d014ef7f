#include "kit/xml_elements.h"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <exception>
#include <memory>
#include <new>
#include <vector>

#ifdef XML_UNICODE
#error "the layout reader takes expat's names and values as UTF-8 (char), not XML_UNICODE"
#endif

namespace tarvik::kit {

std::optional<std::string_view> FindAttribute(std::span<const XmlAttribute> attributes,
                                              std::string_view name) {
    for (const XmlAttribute& a : attributes) {
        if (a.name == name) return a.value;
    }
    return std::nullopt;
}

namespace {

// One reading: expat's callbacks, with a depth counter standing for the elements being skipped.
class Reading {
public:
    Reading(XML_Parser parser, XmlElementHandler& handler) : parser_(parser), handler_(handler) {
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, &Reading::start, &Reading::end);
    }

    void rethrowFailure() const {
        if (failure_) std::rethrow_exception(failure_);
    }

private:
    static void XMLCALL start(void* data, const XML_Char* name, const XML_Char** attributes) {
        auto& self = *static_cast<Reading*>(data);
        if (self.failure_) return;
        if (self.skipped_ > 0) {
            ++self.skipped_;
            return;
        }
        self.attributes_.clear();
        for (const XML_Char** a = attributes; a[0] != nullptr; a += 2) {
            self.attributes_.push_back({a[0], a[1]});
        }
        self.call([&] {
            if (self.handler_.startElement(name, self.attributes_) == XmlElementAction::Skip) {
                self.skipped_ = 1;
            }
        });
    }

    static void XMLCALL end(void* data, const XML_Char*) {
        auto& self = *static_cast<Reading*>(data);
        if (self.failure_) return;
        if (self.skipped_ > 0) {
            --self.skipped_;
            return;
        }
        self.call([&] { self.handler_.endElement(); });
    }

    // Runs a handler call; an exception must not unwind through expat's C frames, so it is kept
    // and the parser stopped, and ReadXmlElements throws it once expat has returned.
    template <typename Call>
    void call(Call&& c) {
        try {
            c();
        } catch (...) {
            failure_ = std::current_exception();
            XML_StopParser(parser_, XML_FALSE);
        }
    }

    XML_Parser parser_;
    XmlElementHandler& handler_;
    int skipped_ = 0;  // elements open inside (and including) the one being skipped
    std::vector<XmlAttribute> attributes_;
    std::exception_ptr failure_;
};

struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

}  // namespace

bool ReadXmlElements(std::string_view document, XmlElementHandler& handler) {
    // A parser of UTF-8 names and values that takes the encoding the document declares (UTF-8,
    // UTF-16, ISO-8859-1, US-ASCII). No external entity handler is set and parameter entities
    // are not parsed, so nothing outside the document is ever read.
    const std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate(nullptr));
    if (parser == nullptr) throw std::bad_alloc();
    Reading reading(parser.get(), handler);
    // expat takes lengths as int: a larger document goes in several pieces.
    const char* data = document.data();
    std::size_t left = document.size();
    bool wellFormed = true;
    do {
        const auto piece = static_cast<int>(std::min<std::size_t>(left, INT_MAX));
        left -= static_cast<std::size_t>(piece);
        if (XML_Parse(parser.get(), data, piece, left == 0 ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) {
            wellFormed = false;
            break;
        }
        data += piece;
    } while (left > 0);
    reading.rethrowFailure();
    return wellFormed;
}

std::u16string Utf16FromUtf8(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
    std::size_t i = 0;
    while (i < utf8.size()) {
        const unsigned lead = byte(i);
        if (lead < 0x80) {
            out.push_back(static_cast<char16_t>(lead));
            ++i;
            continue;
        }
        // The number of continuation bytes and the range the first of them must fall in, which
        // rules out overlong forms, surrogates and code points beyond U+10FFFF.
        int more = 0;
        unsigned low = 0x80, high = 0xBF;
        char32_t code = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            code = lead & 0x0F;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            code = lead & 0x07;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        }
        std::size_t next = i + 1;
        bool valid = more > 0;
        for (int k = 0; valid && k < more; ++k, low = 0x80, high = 0xBF) {
            if (next >= utf8.size() || byte(next) < low || byte(next) > high) {
                valid = false;
                break;
            }
            code = (code << 6) | (byte(next) & 0x3F);
            ++next;
        }
        if (!valid) {
            out.push_back(u'\uFFFD');
            i = next;  // past the bytes that did belong together, at least the lead
            continue;
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i = next;
    }
    return out;
}

}  // namespace tarvik::kit
