#include "kit/layout_reader.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kit/container.h"
#include "kit/control_registry.h"
#include "kit/notation.h"
#include "kit/strings.h"
#include "kit/xml_elements.h"

namespace tarvik::kit {
namespace {

Size ClampedSize(std::u16string_view value) {
    const Size s = ReadSize(value);
    return Size{std::clamp(s.width, 0, kMaxExtent), std::clamp(s.height, 0, kMaxExtent)};
}

Edges ClampedQuad(std::u16string_view value) {
    const Edges q = ReadQuad(value);
    auto c = [](int v) { return std::clamp(v, 0, kMaxExtent); };
    return Edges{c(q.left), c(q.top), c(q.right), c(q.bottom)};
}

// The layout's text as the controls take it (UTF-16); the reading below is UTF-8.
std::u16string Text(std::string_view utf8) { return FromUtf8(utf8); }

void ReadWindowAttributes(std::span<const XmlAttribute> attributes, WindowAttributes& window) {
    for (const XmlAttribute& a : attributes) {
        const std::u16string value = Text(a.value);
        if (a.name == "size") window.size = ClampedSize(value);
        else if (a.name == "mininfo") window.minimumSize = ClampedSize(value);
        else if (a.name == "sizebox") window.sizeBox = ClampedQuad(value);
        else if (a.name == "caption") window.caption = ClampedQuad(value);
    }
}

FontDefinition ReadFont(std::span<const XmlAttribute> attributes) {
    const auto text = [&](std::string_view name) {
        return Text(FindAttribute(attributes, name).value_or(std::string_view()));
    };
    FontDefinition font;
    font.face = text("name");
    if (FindAttribute(attributes, "size")) font.pixelSize = ReadInt(text("size"));
    font.bold = ReadBool(text("bold"));
    font.italic = ReadBool(text("italic"));
    font.underline = ReadBool(text("underline"));
    return font;
}

// Builds the document from the parser's elements as they come. Containers being filled are kept
// on a stack rather than in recursion, so a deep document cannot exhaust the call stack; an
// element passed over is skipped by the parser with everything inside it.
class Builder final : public XmlElementHandler {
public:
    explicit Builder(const ControlFactory& factory) : factory_(factory) {}

    std::optional<LayoutDocument> run(std::string_view xml) {
        // The whole text is read, so that a document damaged after its window is refused too.
        if (!ReadXmlElements(xml, *this) || !isWindow_ || document_.root == nullptr) return std::nullopt;
        return std::move(document_);
    }

    XmlElementAction startElement(std::string_view element,
                                  std::span<const XmlAttribute> attributes) override {
        if (!started_) {
            started_ = true;
            if (element != "Window") return XmlElementAction::Skip;
            isWindow_ = true;
            ReadWindowAttributes(attributes, document_.window);
            return XmlElementAction::Enter;
        }
        if (open_.empty() && document_.root == nullptr && readHeadElement(element, attributes)) {
            return XmlElementAction::Skip;
        }
        // One root control only; anything after it is not part of the window.
        if (open_.empty() && document_.root != nullptr) return XmlElementAction::Skip;
        std::unique_ptr<Control> control = build(element, attributes);
        if (control == nullptr || static_cast<int>(open_.size()) >= kMaxNesting) {
            return XmlElementAction::Skip;
        }
        Container* container = control->interfaceAs<Container>(u"Container");
        if (open_.empty()) {
            document_.root = std::move(control);
        } else {
            open_.back()->add(std::move(control));
        }
        if (container == nullptr) return XmlElementAction::Skip;  // its children are not read
        open_.push_back(container);
        return XmlElementAction::Enter;
    }

    void endElement() override {
        if (!open_.empty()) open_.pop_back();  // else the end of "Window"
    }

private:
    // "Font" and "Default" come before the root control. Returns whether `element` was one.
    bool readHeadElement(std::string_view element, std::span<const XmlAttribute> attributes) {
        if (element == "Font") {
            document_.fonts.push_back(ReadFont(attributes));
        } else if (element == "Default") {
            const auto text = [&](std::string_view name) {
                return Text(FindAttribute(attributes, name).value_or(std::string_view()));
            };
            std::u16string kind = text("name");
            std::u16string list = text("value");
            // A later "Default" of the same kind replaces an earlier one.
            defaults_.insert_or_assign(ToLowerAscii(kind), list);
            document_.defaults.emplace_back(std::move(kind), std::move(list));
        } else {
            return false;
        }
        return true;
    }

    // The control for one element with its defaults and attributes applied, or nullptr when
    // neither the kit nor the window's factory builds the name.
    std::unique_ptr<Control> build(std::string_view elementUtf8, std::span<const XmlAttribute> attributes) {
        const std::u16string element = Text(elementUtf8);
        std::unique_ptr<Control> control = CreateKitControl(element);
        if (control == nullptr && factory_) control = factory_(element);
        if (control == nullptr) return nullptr;
        const auto defaults = defaults_.find(ToLowerAscii(element));
        if (defaults != defaults_.end()) control->applyAttributeList(defaults->second);
        for (const XmlAttribute& a : attributes) control->setAttribute(Text(a.name), Text(a.value));
        return control;
    }

    const ControlFactory& factory_;
    bool started_ = false;   // the first element has been seen
    bool isWindow_ = false;  // and it was "Window"
    std::vector<Container*> open_;
    LayoutDocument document_;
    std::unordered_map<std::u16string, std::u16string> defaults_;
};

}  // namespace

std::optional<LayoutDocument> ReadLayout(std::string_view xml, const ControlFactory& factory) {
    return Builder(factory).run(xml);
}

}  // namespace tarvik::kit
