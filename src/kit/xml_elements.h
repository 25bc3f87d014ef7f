#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

// The elements of an XML document, read with expat and free of any toolkit, so that the layout
// reader parses the same way on every system.
//
// Only elements and their attributes are reported; text, comments and processing instructions
// are passed over. Names and values are UTF-8 whatever the document's own encoding was, with
// entity and character references replaced. No external entity or DTD is ever loaded: a
// reference to one is left out of the text.
namespace tarvik::kit {

struct XmlAttribute {
    std::string_view name;
    std::string_view value;
};

// The value of the attribute `name`, or nothing when the element has none.
std::optional<std::string_view> FindAttribute(std::span<const XmlAttribute> attributes,
                                              std::string_view name);

// What to do with an element just reported.
enum class XmlElementAction {
    Enter,  // report its children and then its end
    Skip,   // pass over everything inside it, its end included
};

class XmlElementHandler {
public:
    // An element's start with its attributes in document order. The views live until the call
    // returns.
    virtual XmlElementAction startElement(std::string_view name,
                                          std::span<const XmlAttribute> attributes) = 0;
    // The end of the innermost element entered and not yet ended.
    virtual void endElement() = 0;

protected:
    ~XmlElementHandler() = default;
};

// Reads the whole document, telling `handler` about its elements as they come. Returns whether
// the document is well-formed XML from start to end; elements before a fault have been reported
// already. An exception thrown by the handler stops the reading and leaves this function.
bool ReadXmlElements(std::string_view document, XmlElementHandler& handler);

}  // namespace tarvik::kit
