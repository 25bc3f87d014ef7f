#include "kit/xml_elements.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>

#include "support/temp_folder.h"

// The kit's XML element reading on expat, the same on Linux and Windows: what is reported and in
// which order, what skipping leaves out, which documents are refused, that nothing outside the
// document is read, and the UTF-8 to UTF-16 conversion the controls' text goes through.
namespace tarvik::kit {
namespace {

// Writes each element as "<name a=v ...>" and each end as "</>"; skips the names it is given and
// throws on "throw".
class Recorder final : public XmlElementHandler {
public:
    explicit Recorder(std::set<std::string> skipped = {}) : skipped_(std::move(skipped)) {}

    XmlElementAction startElement(std::string_view name,
                                  std::span<const XmlAttribute> attributes) override {
        if (name == "throw") throw std::runtime_error("from the handler");
        log.append("<").append(name);
        for (const XmlAttribute& a : attributes) log.append(" ").append(a.name).append("=").append(a.value);
        log.append(">");
        return skipped_.count(std::string(name)) != 0 ? XmlElementAction::Skip : XmlElementAction::Enter;
    }
    void endElement() override { log += "</>"; }

    std::string log;

private:
    std::set<std::string> skipped_;
};

TEST(XmlElementsTest, ReportsElementsInDocumentOrderAndSkipsWhatItIsTold) {
    // <a v='中'/> in UTF-16, little-endian, with its byte order mark.
    static constexpr char kUtf16[] = "\xFF\xFE<\0a\0 \0v\0=\0'\0\x2D\x4E'\0/\0>\0";
    struct Case {
        const char* what;
        std::string document;
        std::set<std::string> skipped;
        std::string log;
    };
    const Case cases[] = {
        {"nesting and attribute order", R"(<a y="2" x="1"><b/><c z="3">text<d/></c></a>)", {},
         "<a y=2 x=1><b></><c z=3><d></></></>"},
        {"a skipped element hides its inside and its end",
         "<a><b q='1'><c/><b><d/></b></b><e/></a>", {"b"}, "<a><b q=1><e></></>"},
        {"a skipped empty element", "<a><b/><e/></a>", {"b"}, "<a><b><e></></>"},
        {"skipping the first element", "<a><b/></a>", {"a"}, "<a>"},
        {"references and normalised white space",
         "<a v='&lt;&amp;&gt;&quot;&apos;' w='&#x4E2D;&#25991;' s='x\ty\r\nz'/>", {},
         "<a v=<&>\"' w=\xE4\xB8\xAD\xE6\x96\x87 s=x y z></>"},
        {"an entity of the document's own", "<!DOCTYPE a [<!ENTITY e 'ok'>]><a v='&e;!'/>", {},
         "<a v=ok!></>"},
        {"a default from the document's own declarations",
         "<!DOCTYPE a [<!ATTLIST a d CDATA 'dv'>]><a v='1'/>", {}, "<a v=1 d=dv></>"},
        {"comments, processing instructions and a byte order mark",
         "\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8'?><!-- c --><a><?pi x?><![CDATA[<b/>]]></a> ",
         {}, "<a></>"},
        {"ISO-8859-1 becomes UTF-8", "<?xml version='1.0' encoding='ISO-8859-1'?><a v='\xE9'/>", {},
         "<a v=\xC3\xA9></>"},
        {"UTF-16 becomes UTF-8",
         std::string(kUtf16, sizeof kUtf16 - 1), {},
         "<a v=\xE4\xB8\xAD></>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder recorder(c.skipped);
        EXPECT_TRUE(ReadXmlElements(c.document, recorder));
        EXPECT_EQ(recorder.log, c.log);
    }
}

TEST(XmlElementsTest, RefusesDocumentsThatAreNotWellFormed) {
    // Ten levels of ten references each: a thousand million letters if nothing stopped it.
    std::string laughs = "<!DOCTYPE a [<!ENTITY l0 'lol'>";
    for (int i = 1; i <= 10; ++i) {
        laughs += "<!ENTITY l" + std::to_string(i) + " '";
        for (int k = 0; k < 10; ++k) laughs += "&l" + std::to_string(i - 1) + ";";
        laughs += "'>";
    }
    laughs += "]><a v='&l10;'/>";

    const std::string refused[] = {
        "",
        "   ",
        "not xml",
        "<a>",
        "<a><b></a></b>",
        "<a/><b/>",  // a second root
        "<a/>text after the root",
        std::string("<a/>\0", 5),
        "<a v='&undeclared;'/>",
        "<a>&undeclared;</a>",
        "<a v='1' v='2'/>",
        "<a v='x&#0;'/>",
        "<a v='<'/>",
        "<a v='\xFF'/>",                                      // not UTF-8
        "<a v='\xC0\xAF'/>",                                  // an overlong form
        "<?xml version='1.0' encoding='GBK'?><a/>",           // an encoding expat does not know
        "<?xml version='1.0' encoding='UTF-16'?><a/>",        // declared, but the bytes are not
        "<a/><?xml version='1.0'?>",
        "<!DOCTYPE a [<!ENTITY e SYSTEM 'x.xml'>]><a v='&e;'/>",  // an outside file in a value
        laughs,
    };
    for (const std::string& document : refused) {
        SCOPED_TRACE(document.substr(0, 60));
        Recorder recorder;
        EXPECT_FALSE(ReadXmlElements(document, recorder));
    }
}

// Files beside the test that a parser loading outside entities or DTDs would take in: an element
// and an attribute default. Neither may appear.
TEST(XmlElementsTest, ReadsNothingOutsideTheDocument) {
    const tarvik::testing::TempFolder temp("tarvik_xml_elements_test");
    const std::filesystem::path& folder = temp.path();
    const std::filesystem::path entity = folder / "entity.xml", dtd = folder / "outside.dtd";
    std::ofstream(entity) << "<injected/>";
    std::ofstream(dtd) << "<!ATTLIST a injected CDATA 'yes'><!ENTITY e2 '<injected/>'>";
    // file:///tmp/... on Linux, file:///C:/... on Windows.
    const auto uri = [](const std::filesystem::path& file) {
        std::string path = file.generic_string();
        if (!path.empty() && path.front() == '/') path.erase(0, 1);
        return "file:///" + path;
    };
    const std::string entityUri = uri(entity), dtdUri = uri(dtd);

    const std::string documents[] = {
        "<!DOCTYPE a [<!ENTITY e SYSTEM '" + entity.generic_string() + "'>]><a>&e;</a>",
        "<!DOCTYPE a [<!ENTITY e SYSTEM '" + entityUri + "'>]><a>&e;</a>",
        "<!DOCTYPE a SYSTEM '" + dtd.generic_string() + "'><a>&e2;</a>",
        "<!DOCTYPE a SYSTEM '" + dtdUri + "'><a>&e2;</a>",
        "<!DOCTYPE a [<!ENTITY % p SYSTEM '" + dtd.generic_string() + "'> %p;]><a>&e2;</a>",
    };
    for (const std::string& document : documents) {
        SCOPED_TRACE(document);
        Recorder recorder;
        // An unread outside declaration leaves the reference unknown, which is not a fault.
        EXPECT_TRUE(ReadXmlElements(document, recorder));
        EXPECT_EQ(recorder.log, "<a></>");
    }
    std::filesystem::remove_all(folder);
}

TEST(XmlElementsTest, AnExceptionFromTheHandlerStopsTheReadingAndComesOut) {
    Recorder recorder;
    EXPECT_THROW(ReadXmlElements("<a><b/><throw/><c/></a>", recorder), std::runtime_error);
    EXPECT_EQ(recorder.log, "<a><b></>");
    // The same handler reads the next document from the start.
    recorder.log.clear();
    EXPECT_TRUE(ReadXmlElements("<a><c/></a>", recorder));
    EXPECT_EQ(recorder.log, "<a><c></></>");
}

TEST(XmlElementsTest, FindAttribute) {
    const XmlAttribute attributes[] = {{"name", "x"}, {"empty", ""}, {"name", "second"}};
    EXPECT_EQ(FindAttribute(attributes, "name"), std::optional<std::string_view>("x"));
    EXPECT_EQ(FindAttribute(attributes, "empty"), std::optional<std::string_view>(""));
    EXPECT_EQ(FindAttribute(attributes, "Name"), std::nullopt);
    EXPECT_EQ(FindAttribute({}, "name"), std::nullopt);
}

}  // namespace
}  // namespace tarvik::kit
