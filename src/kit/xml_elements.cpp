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


}  // namespace tarvik::kit
