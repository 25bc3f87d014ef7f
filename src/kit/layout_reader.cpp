#include "kit/layout_reader.h"

#include <QHash>
#include <QXmlStreamReader>
#include <algorithm>

#include "kit/container.h"
#include "kit/control_registry.h"
#include "kit/notation.h"

namespace tarvik::kit {
namespace {

QSize ClampedSize(QStringView value) {
    const QSize s = ReadSize(value);
    return QSize(std::clamp(s.width(), 0, kMaxExtent), std::clamp(s.height(), 0, kMaxExtent));
}

QMargins ClampedQuad(QStringView value) {
    const QMargins q = ReadQuad(value);
    auto c = [](int v) { return std::clamp(v, 0, kMaxExtent); };
    return QMargins(c(q.left()), c(q.top()), c(q.right()), c(q.bottom()));
}

void ReadWindowAttributes(const QXmlStreamAttributes& attributes, WindowAttributes& window) {
    for (const QXmlStreamAttribute& a : attributes) {
        const QStringView name = a.name(), value = a.value();
        if (name == u"size") window.size = ClampedSize(value);
        else if (name == u"mininfo") window.minimumSize = ClampedSize(value);
        else if (name == u"sizebox") window.sizeBox = ClampedQuad(value);
        else if (name == u"caption") window.caption = ClampedQuad(value);
    }
}

FontDefinition ReadFont(const QXmlStreamAttributes& attributes) {
    FontDefinition font;
    font.face = attributes.value(QLatin1String("name")).toString().toStdU16String();
    if (attributes.hasAttribute(QLatin1String("size"))) font.pixelSize = ReadInt(attributes.value(QLatin1String("size")));
    font.bold = ReadBool(attributes.value(QLatin1String("bold")));
    font.italic = ReadBool(attributes.value(QLatin1String("italic")));
    font.underline = ReadBool(attributes.value(QLatin1String("underline")));
    return font;
}

class Builder {
public:
    Builder(const QByteArray& xml, const ControlFactory& factory) : reader_(xml), factory_(factory) {}

    std::optional<LayoutDocument> run() {
        if (!reader_.readNextStartElement() || reader_.name() != u"Window") return std::nullopt;
        ReadWindowAttributes(reader_.attributes(), document_.window);
        readWindowContent();
        // Read on to the end, so that a document damaged after its window is refused too.
        while (!reader_.atEnd()) reader_.readNext();
        if (reader_.hasError() || document_.root == nullptr) return std::nullopt;
        return std::move(document_);
    }

private:
    // Reads everything inside "Window". Containers being filled are kept on a stack rather than
    // in recursion, so a deep document cannot exhaust the call stack.
    void readWindowContent() {
        std::vector<Container*> open;
        while (!reader_.atEnd()) {
            const auto token = reader_.readNext();
            if (token == QXmlStreamReader::EndElement) {
                if (open.empty()) return;  // the end of "Window"
                open.pop_back();
                continue;
            }
            if (token != QXmlStreamReader::StartElement) continue;
            const QStringView element = reader_.name();
            if (open.empty() && document_.root == nullptr && readHeadElement(element)) continue;
            if (open.empty() && document_.root != nullptr) {
                // One root control only; anything after it is not part of the window.
                reader_.skipCurrentElement();
                continue;
            }
            std::unique_ptr<Control> control = build(element);
            if (control == nullptr || static_cast<int>(open.size()) >= kMaxNesting) {
                reader_.skipCurrentElement();
                continue;
            }
            Container* container = control->interfaceAs<Container>(u"Container");
            if (open.empty()) {
                document_.root = std::move(control);
            } else {
                open.back()->add(std::move(control));
            }
            if (container != nullptr) {
                open.push_back(container);
            } else {
                reader_.skipCurrentElement();
            }
        }
    }

    // "Font" and "Default" come before the root control. Returns whether `element` was one.
    bool readHeadElement(QStringView element) {
        if (element == u"Font") {
            document_.fonts.push_back(ReadFont(reader_.attributes()));
        } else if (element == u"Default") {
            const QXmlStreamAttributes a = reader_.attributes();
            const QString kind = a.value(QLatin1String("name")).toString();
            const QString list = a.value(QLatin1String("value")).toString();
            document_.defaults.emplace_back(kind, list);
            defaults_.insert(kind.toLower(), list);
        } else {
            return false;
        }
        reader_.skipCurrentElement();
        return true;
    }

    // The control for one element with its defaults and attributes applied, or nullptr when
    // neither the kit nor the window's factory builds the name.
    std::unique_ptr<Control> build(QStringView element) {
        std::unique_ptr<Control> control = CreateKitControl(element);
        if (control == nullptr && factory_) control = factory_(element);
        if (control == nullptr) return nullptr;
        const auto defaults = defaults_.constFind(element.toString().toLower());
        if (defaults != defaults_.constEnd()) control->applyAttributeList(*defaults);
        for (const QXmlStreamAttribute& a : reader_.attributes()) {
            control->setAttribute(a.name(), a.value());
        }
        return control;
    }

    QXmlStreamReader reader_;
    const ControlFactory& factory_;
    LayoutDocument document_;
    QHash<QString, QString> defaults_;
};

}  // namespace

std::optional<LayoutDocument> ReadLayout(const QByteArray& xml, const ControlFactory& factory) {
    return Builder(xml, factory).run();
}

}  // namespace tarvik::kit
