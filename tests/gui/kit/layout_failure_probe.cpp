// A small program that creates one window from a skin archive it registers itself, chosen by its
// argument, and ends with exit code 0 when the window was built. A layout that cannot be built
// must end it earlier, through the kit's error box, with exit code 1.
#include <QApplication>
#include <cstdio>
#include <string>

#include "kit_test_support.h"
#include "platform/resources.h"
#include "skin/skin_resource.h"

namespace {

using tarvik::kit::test::MakeZip;
using tarvik::kit::test::ZipEntry;

class ProbeWindow : public tarvik::kit::LayoutWindow {
public:
    std::u16string layoutFile() const override { return u"probe.xml"; }
    tarvik::kit::ResourceKind resourceKind() const override {
        return tarvik::kit::ResourceKind::ZipResource;
    }
    int archiveResourceId() const override { return tarvik::kSkinArchiveResourceId; }
};

constexpr char kGood[] = "<Window size=\"20,20\"><VerticalLayout/></Window>";

std::vector<std::uint8_t> ArchiveFor(const std::string& mode) {
    if (mode == "good") return MakeZip({{"probe.xml", kGood}});
    if (mode == "missing") return MakeZip({{"other.xml", kGood}});
    if (mode == "broken") return MakeZip({{"probe.xml", "<Window><VerticalLayout>"}});
    if (mode == "no-root") return MakeZip({{"probe.xml", "<Window size=\"20,20\"/>"}});
    if (mode == "damaged") {
        std::string content(kGood);
        content += std::string(500, ' ');
        auto bytes = MakeZip({{"probe.xml", content, false}});
        // The stored data follows the local header: 30 bytes, the name and the extra field.
        const std::size_t data = 30 + (bytes[26] | (bytes[27] << 8)) + (bytes[28] | (bytes[29] << 8));
        bytes[data + 3] ^= 0x20;
        return bytes;
    }
    return {};  // "no-archive": the program carries no skin archive at all
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s good|missing|broken|no-root|damaged|no-archive\n", argv[0]);
        return 2;
    }
    static const std::vector<std::uint8_t> archive = ArchiveFor(argv[1]);
    if (!archive.empty()) tarvik::RegisterResource("ZIPRES", 116, archive.data(), archive.size());
    ProbeWindow window;
    window.create(0, u"Probe");
    return 0;
}
