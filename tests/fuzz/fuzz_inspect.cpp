// Feeds arbitrary bytes to the report inspector, as a whole report file and as enumeration data
// behind a descriptor set of a real device, so that the fuzzer starts deep in configurations,
// strings and report descriptors, and the checks run on what they decode. Every inspection is also listed, exported in each format and turned into data, which
// touch every offset the inspection recorded: none may fall outside the file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "descriptor_sets.h"
#include "inspect/exports.h"
#include "inspect/inspection.h"
#include "inspect/inspection_output.h"

namespace {

using namespace tarvik::inspect;

void InspectAndShow(const std::vector<std::uint8_t>& file) {
    const Inspection inspection = InspectReport(file);
    // Every finding concerns bytes of the file, and says what it found.
    for (const Finding& finding : inspection.findings) {
        if (finding.offset + finding.length > file.size() || finding.message.empty() ||
            finding.check.empty()) {
            __builtin_trap();
        }
    }
    const std::string listing = ListInspection(inspection, file, "fuzz");
    const auto json = InspectionJson(inspection, file, "fuzz");
    // Everything the inspection names is text a JSON writer accepts.
    (void)json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::strict);
    if (listing.empty()) __builtin_trap();
    // Each export is made of what the inspection decoded; a capture always has its two header
    // blocks, and a format that has nothing to carry says why.
    if (!inspection.complete) return;
    for (ExportFormat format :
         {ExportFormat::Pcapng, ExportFormat::Umockdev, ExportFormat::HidRecorder}) {
        std::string why;
        const std::string out = Export(format, inspection, file, &why);
        if (out.empty() == why.empty()) __builtin_trap();
        if (format == ExportFormat::Pcapng && out.size() < 48) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kLargestReport) return 0;
    const std::vector<std::uint8_t> bytes(data, data + size);
    InspectAndShow(bytes);

    // The same bytes behind the start of a real device's enumeration, cut at a place the first
    // byte chooses: inside its device descriptor, its configuration or its report descriptor.
    if (size == 0) return 0;
    const testing::Bytes set = testing::CompositeEnumeration();
    const std::size_t cut = data[0] * set.size() / 256;
    testing::Bytes enumeration(set.begin(), set.begin() + static_cast<std::ptrdiff_t>(cut));
    enumeration.insert(enumeration.end(), bytes.begin() + 1, bytes.end());
    InspectAndShow(testing::Report(enumeration));
    return 0;
}
