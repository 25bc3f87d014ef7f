/*
 * Assembles report files from descriptor bytes, passes them to InspectReport and checks what comes
 * back: the decoded blocks, the findings with their offsets, and the text listing and JSON made
 * from both. Offsets count from the start of the file, whose first 64 bytes come before the
 * enumeration data, so changing the length of one descriptor moves the expected offsets of those
 * behind it. The tests share no state; each builds its own file, mostly from common descriptor
 * sets with a few bytes replaced.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "descriptor_sets.h"
#include "inspect/inspection.h"
#include "inspect/inspection_output.h"

// Real devices' descriptors that the strict recognition used to refuse, and defects derived
// from common devices, each producing its finding at the byte it concerns.
namespace tarvik::inspect {
namespace {

using testing::Bytes;
using testing::Join;
using testing::Report;

// Searches the block's own fields, not those of its children, and takes the first match. A missing
// field gives "(none)", so the comparison fails with a readable text.
std::string Shown(const Block& block, const char* name) {
    for (const Field& field : block.fields) {
        if (field.name == name) return field.shown;
    }
    return "(none)";
}

// Turns each finding into one string, such as "config-max-power@90", so that a check and its place
// are compared together and a failure can print the whole list.
std::vector<std::string> Checks(const Inspection& inspection) {
    std::vector<std::string> checks;
    for (const Finding& finding : inspection.findings) {
        checks.push_back(finding.check + "@" + std::to_string(finding.offset));
    }
    return checks;
}

TEST(RealDevices, XInputStyleControllerKeepsItsVendorDescriptorsAndDecodesTheRest) {
    const Bytes file = Report(Join({testing::kXInputDevice, testing::kXInputConfiguration}));
    const Inspection inspection = InspectReport(file);
    ASSERT_EQ(inspection.enumerationData.size(), 2u);
    const Block& configuration = inspection.enumerationData[1];
    EXPECT_EQ(configuration.kind, BlockKind::Configuration);
    EXPECT_EQ(configuration.length, 153u);
    // lsusb lists 16 descriptors: the configuration and 15 inside it.
    ASSERT_EQ(configuration.children.size(), 15u);
    // The children are a flat list in file order: endpoints stand beside their interface, not
    // inside it. Indexes 0, 4, 10 and 13 are the four interfaces, which is why 12 below is the
    // only endpoint of the third one.
    const std::vector<BlockKind> kinds = {
        BlockKind::Interface, BlockKind::OtherDescriptor, BlockKind::Endpoint, BlockKind::Endpoint,
        BlockKind::Interface, BlockKind::OtherDescriptor, BlockKind::Endpoint, BlockKind::Endpoint,
        BlockKind::Endpoint,  BlockKind::Endpoint,        BlockKind::Interface, BlockKind::OtherDescriptor,
        BlockKind::Endpoint,  BlockKind::Interface,       BlockKind::OtherDescriptor};
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(configuration.children[i].kind, kinds[i]) << i;
    }
    // 0x21 is also the type number of a HID descriptor, so the number alone cannot decide. Here
    // the descriptor follows a vendor-specific interface and lacks the HID shape, so its bytes are
    // kept raw instead of being read as HID fields.
    const Block& vendor = configuration.children[1];
    EXPECT_EQ(vendor.title,
              "Descriptor of type 0x21, not shaped like a HID descriptor (vendor-specific)");
    EXPECT_EQ(vendor.rawLength, 15u);
    EXPECT_EQ(Shown(configuration.children[2], "bEndpointAddress"), "0x81");
    EXPECT_EQ(Shown(configuration.children[12], "bEndpointAddress"), "0x84");
    EXPECT_EQ(Shown(configuration.children[13], "bInterfaceProtocol"), "0x13");
    EXPECT_EQ(Shown(inspection.enumerationData[0], "idVendor"), "0x045E");
    // Nothing in it is at fault but the strings it does not hold.
    for (const Finding& finding : inspection.findings) {
        // Accepts any number of missing-string findings, but a finding of another kind fails,
        // whatever its severity.
        EXPECT_EQ(finding.check, "string-missing") << finding.message;
    }
}

TEST(RealDevices, AudioHeadsetClassDescriptorsAreDecoded) {
    const Bytes file = Report(Join({testing::kDevice, testing::kHeadsetConfiguration}));
    const Inspection inspection = InspectReport(file);
    ASSERT_EQ(inspection.enumerationData.size(), 2u);
    // The ten parts are again flat and in file order, so the part numbers in the table below are
    // positions in the configuration and not interface numbers.
    const auto& parts = inspection.enumerationData[1].children;
    ASSERT_EQ(parts.size(), 10u);
    struct Case {
        std::size_t part;
        const char* title;
        const char* field;
        const char* shown;
    };
    // The fields differ in width and in how they are shown: bcdADC as a version, tSamFreq as a
    // three-byte number (48000), wTerminalType and wFormatTag as hex. bSynchAddress exists only in
    // the longer, nine-byte endpoint descriptor of Audio 1.0, so finding it shows that the extra
    // bytes were read.
    const Case cases[] = {
        {1, "Audio control interface header (Audio 1.0)", "bcdADC", "1.00"},
        {1, "Audio control interface header (Audio 1.0)", "wTotalLength", "30"},
        {2, "Audio input terminal (Audio 1.0)", "wTerminalType", "0x0201"},
        {3, "Audio output terminal (Audio 1.0)", "bSourceID", "1"},
        {6, "Audio streaming interface (Audio 1.0)", "wFormatTag", "0x0001"},
        {7, "Audio format type (Audio 1.0)", "bBitResolution", "16"},
        {7, "Audio format type (Audio 1.0)", "tSamFreq", "48000"},
        {8, "Endpoint descriptor", "bmAttributes", "0x01"},
        {8, "Endpoint descriptor", "bSynchAddress", "0x00"},
        {9, "Audio data endpoint (Audio 1.0)", "wLockDelay", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " " + c.field);
        EXPECT_EQ(parts[c.part].title, c.title);
        EXPECT_EQ(Shown(parts[c.part], c.field), c.shown);
    }
    // Notes and other lesser findings may occur here; only an error would mean that valid audio
    // descriptors were misread.
    for (const Finding& finding : inspection.findings) {
        EXPECT_NE(finding.severity, Severity::Error) << finding.message;
    }
}

// The descriptor as a keyboard's only report descriptor: the device (offset 64), the keyboard
// configuration announcing its length (82), then the report descriptor (116).
Bytes WithReport(const Bytes& report) {
    Bytes configuration = testing::kKeyboardConfiguration;
    // Index 25 is the low byte of wDescriptorLength: 9 bytes of configuration, 9 of interface,
    // then 7 into the HID descriptor. Without the update it would still announce the original
    // keyboard's 63 bytes. A report of 300 bytes is stored as 0x2C, 0x01.
    configuration[25] = static_cast<std::uint8_t>(report.size());
    configuration[26] = static_cast<std::uint8_t>(report.size() >> 8);
    return Report(Join({testing::kDevice, configuration, report}));
}

TEST(ReportDescriptors, MaximaAreSignedOnlyWhenTheirMinimumIsNegative) {
    struct Case {
        Bytes extent;  // the Logical Minimum and Maximum items
        std::string shown;
    };
    // The same bytes mean different numbers depending on the minimum. 0xFF after a minimum of 0 is
    // 255, but after a minimum of 0xFF, which is -1, it is -1 as well. In the last case 0x68 0x81
    // is 0x8168, so 33128; read as signed it would be -32408. The Physical pair follows its own
    // minimum in the same way.
    const Case cases[] = {
        {{0x15, 0x00, 0x26, 0xFF, 0xFF}, "65535, unsigned: Logical Minimum is not negative"},
        {{0x15, 0x00, 0x25, 0xFF}, "255, unsigned: Logical Minimum is not negative"},
        {{0x15, 0x81, 0x25, 0x7F}, "127"},
        {{0x15, 0xFF, 0x25, 0xFF}, "-1, signed: Logical Minimum is negative"},
        {{0x35, 0x00, 0x46, 0x68, 0x81}, "33128, unsigned: Physical Minimum is not negative"},
    };
    for (const Case& c : cases) {
        const Bytes report = Join({{0x05, 0x01, 0x09, 0x04, 0xA1, 0x01}, c.extent,
                                   {0x75, 0x10, 0x95, 0x01, 0x09, 0x30, 0x81, 0x02, 0xC0}});
        const Inspection inspection = InspectReport(WithReport(report));
        ASSERT_EQ(inspection.enumerationData.size(), 3u);
        const Block& block = inspection.enumerationData[2];
        ASSERT_EQ(block.kind, BlockKind::ReportDescriptor);
        // The prefix holds three items (Usage Page, Usage, Collection) and the extent two, so the
        // maximum is always the fifth. A case with more or fewer items before its maximum would
        // check the wrong one.
        const HidItem& maximum = block.items[4];
        // The meaning is filled only where the plain number needs an explanation; for 127 after
        // -127 it is empty and the shown value counts.
        EXPECT_EQ(maximum.meaning.empty() ? maximum.shown : maximum.meaning, c.shown);
        // 0xFF after a minimum of 0 is a valid range, not one below its minimum.
        for (const Finding& finding : inspection.findings) {
            EXPECT_NE(finding.check, "logical-range") << finding.message;
        }
    }
}

TEST(ReportDescriptors, AnAnnouncedDescriptorAtFaultIsDecodedUpToTheFault) {
    // Cut short by the end of the data: 40 of the keyboard's 63 bytes.
    const Bytes cut(testing::kKeyboardReport.begin(), testing::kKeyboardReport.begin() + 40);
    const Inspection shortened = InspectReport(
        Report(Join({testing::kDevice, testing::kKeyboardConfiguration, cut})));
    ASSERT_EQ(shortened.enumerationData.size(), 3u);
    const Block& partial = shortened.enumerationData[2];
    EXPECT_EQ(partial.kind, BlockKind::ReportDescriptor);
    // The first 40 bytes are items of two bytes each, one prefix and one data byte, which gives 20
    // items. The cut falls between two items, so the last one is complete.
    EXPECT_EQ(partial.items.size(), 20u);
    EXPECT_EQ(partial.items.back().tag, "Output");

    // An unknown tag stops the decoding; the bytes after it are kept as hex.
    const Inspection unknown =
        InspectReport(WithReport({0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0xF4, 0x75, 0x08, 0xC0}));
    ASSERT_EQ(unknown.enumerationData.size(), 3u);
    const Block& stopped = unknown.enumerationData[2];
    EXPECT_EQ(stopped.items.size(), 3u);
    // Three items of two bytes fill 116 to 121, so 0xF4 stands at 122. The raw part begins with
    // the faulty byte itself and runs to the end: F4 75 08 C0, four bytes. The later bytes could
    // be decoded as items but are not.
    EXPECT_EQ(stopped.rawOffset, 122u);
    EXPECT_EQ(stopped.rawLength, 4u);
    EXPECT_NE(stopped.note.find("unknown global item tag 15"), std::string::npos) << stopped.note;
}

// Each defect, made from a common device, and the finding it must produce.
TEST(Findings, EachDefectAtItsOffset) {
    // Replaces one byte of the configuration. The index counts from the start of the
    // configuration, so its file offset is 82 + at: keyboard(4, 2) changes offset 86. Lengths stay
    // as they are, and so do the places of all other bytes.
    auto keyboard = [](std::size_t at, std::uint8_t value) {
        Bytes configuration = testing::kKeyboardConfiguration;
        configuration[at] = value;
        return Report(Join({testing::kDevice, configuration, testing::kKeyboardReport}));
    };
    // The same for the device descriptor, which starts at 64: device(17, 2) changes offset 81.
    auto device = [](std::size_t at, std::uint8_t value) {
        Bytes device = testing::kDevice;
        device[at] = value;
        return Report(Join({device, testing::kKeyboardConfiguration, testing::kKeyboardReport}));
    };
    // The surplus End Collection makes 64 bytes, so WithReport announces 64 and the extra item at
    // 116 + 63 = 179 belongs to the descriptor.
    Bytes longReport = testing::kKeyboardReport;
    longReport.push_back(0xC0);
    // Pop is one byte long like the End Collection it replaces, so the length stays 63. The one
    // change gives two findings, each with a row below: the collection opened at 120 stays open,
    // and the Pop at 178 has no Push.
    Bytes noEnd = testing::kKeyboardReport;
    noEnd.back() = 0xB4;  // a Pop where the End Collection was
    // The second interface starts at index 34, so composite(36, 0) numbers it 0 like the first.
    // That finding points to the byte after the changed one, the alternate setting at 82 + 37 =
    // 119.
    auto composite = [](std::size_t at, std::uint8_t value) {
        Bytes configuration = testing::kCompositeConfiguration;
        configuration[at] = value;
        return Report(Join({testing::kDevice, configuration, testing::kKeyboardReport,
                            testing::kMouseReport}));
    };
    // A length of 5 leaves three bytes after the two of the header, which is one and a half UTF-16
    // units.
    const Bytes oddString = {0x05, 0x03, 'A', 0, 'B'};
    // Holds 30 of the 34 bytes, while the length field inside still says 34.
    const Bytes cutConfiguration(testing::kKeyboardConfiguration.begin(),
                                 testing::kKeyboardConfiguration.begin() + 30);
    struct Case {
        const char* check;
        std::size_t offset;
        Bytes file;
    };
    // In most WithReport rows three valid items fill 116 to 121, so the fault starts at 122. A
    // finding need not sit on the changed byte. Report Size 0 at 126 is reported at 132, on the
    // Input that uses it; device(3, 0x03) raises bcdUSB to 3.10 and is reported at 71, where a
    // packet size of 8 no longer fits. A reversed logical range is reported on its maximum (124),
    // a reversed usage range on its minimum (122). 0xFB in bMaxPower counts units of 2 mA, so 502
    // mA.
    const Case cases[] = {
        {"config-total-length", 84, keyboard(2, 35)},
        {"config-total-length", 84, keyboard(2, 33)},
        {"config-interface-count", 86, keyboard(4, 2)},
        {"config-truncated", 82, Report(Join({testing::kDevice, cutConfiguration}))},
        {"config-max-power", 90, keyboard(8, 0xFB)},
        {"interface-endpoint-count", 95, keyboard(13, 2)},
        {"interface-number", 93, keyboard(11, 1)},
        {"endpoint-address", 111, keyboard(29, 0x80)},
        {"endpoint-max-packet-zero", 113, keyboard(31, 0)},
        {"endpoint-interval", 115, keyboard(33, 0)},
        {"report-length", 107, Report(Join({testing::kDevice, testing::kKeyboardConfiguration}))},
        {"device-max-packet-size0", 71, device(3, 0x03)},
        {"bos-missing", 66, device(2, 0x01) /* bcdUSB 1.01 stays quiet */},
        {"report-truncated", 116,
         Report(Join({testing::kDevice, testing::kKeyboardConfiguration,
                      Bytes(testing::kKeyboardReport.begin(), testing::kKeyboardReport.end() - 20)}))},
        {"collection-open", 120, WithReport(noEnd)},
        {"pop-without-push", 178, WithReport(noEnd)},
        {"collection-unbalanced", 179, WithReport(longReport)},
        {"push-without-pop", 122, WithReport({0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0xA4, 0xC0})},
        {"logical-range", 124,
         WithReport({0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x15, 0x0A, 0x25, 0x05, 0x75, 0x08,
                     0x95, 0x01, 0x09, 0x30, 0x81, 0x02, 0xC0})},
        {"report-size-zero", 132,
         WithReport({0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x15, 0x00, 0x25, 0x01, 0x75, 0x00,
                     0x95, 0x01, 0x09, 0x30, 0x81, 0x02, 0xC0})},
        {"report-count-zero", 132,
         WithReport({0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x15, 0x00, 0x25, 0x01, 0x75, 0x01,
                     0x95, 0x00, 0x09, 0x30, 0x81, 0x02, 0xC0})},
        {"end-collection-data", 134,
         WithReport({0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x15, 0x00, 0x25, 0x01, 0x75, 0x01,
                     0x95, 0x08, 0x09, 0x30, 0x81, 0x02, 0xC1, 0x00})},
        {"report-id-invalid", 122,
         WithReport({0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x85, 0x00, 0x75, 0x08, 0x95, 0x01,
                     0x09, 0x30, 0x81, 0x02, 0xC0})},
        {"usage-range", 122,
         WithReport({0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x19, 0x05, 0x29, 0x01, 0x75, 0x01,
                     0x95, 0x05, 0x81, 0x02, 0xC0})},
        {"item-truncated", 123, WithReport({0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0xC0, 0x26, 0xFF})},
        {"item-unknown-tag", 122,
         WithReport({0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0xF4, 0x75, 0x08, 0xC0})},
        {"item-reserved-type", 122, WithReport({0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x0D, 0x00, 0xC0})},
        {"delimiter-open", 122,
         WithReport({0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0xA9, 0x01, 0x09, 0x30, 0xC0})},
        {"long-item", 122, WithReport({0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0xFE, 0x00, 0x10, 0xC0})},
        {"main-outside-collection", 127,
         WithReport({0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0xC0, 0x75, 0x08, 0x95, 0x01, 0x81, 0x01})},
        {"report-id-missing", 128,
         WithReport({0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x75, 0x08, 0x95, 0x01, 0x81, 0x01,
                     0x85, 0x01, 0x81, 0x01, 0xC0})},
        {"main-without-usage", 126,
         WithReport({0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02, 0xC0})},
        {"usage-page-zero", 116, WithReport({0x05, 0x00, 0x09, 0x06, 0xA1, 0x01, 0xC0})},
        {"report-size-large", 122,
         WithReport({0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x76, 0x01, 0x01, 0x95, 0x01, 0x09,
                     0x30, 0x81, 0x02, 0xC0})},
        {"report-count-large", 122,
         WithReport({0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x96, 0x01, 0x40, 0x75, 0x01, 0x09,
                     0x30, 0x81, 0x02, 0xC0})},
        {"device-configurations", 81, device(17, 2)},
        {"interface-altsetting-zero", 82, keyboard(12, 1)},
        {"endpoint-max-packet-reserved", 113, keyboard(32, 0x20)},
        {"interface-duplicate", 119, composite(36, 0)},
        {"endpoint-duplicate", 136, composite(54, 0x81)},
        {"string-odd-length", 120,
         Report(Join({testing::kDevice, testing::kKeyboardConfiguration, testing::kLanguages,
                      oddString, testing::kKeyboardReport}))},
        {"string-zero-missing", 116,
         Report(Join({testing::kDevice, testing::kKeyboardConfiguration, testing::kProductName,
                      testing::kKeyboardReport}))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.check);
        const Inspection inspection = InspectReport(c.file);
        const auto checks = Checks(inspection);
        const std::string wanted = std::string(c.check) + "@" + std::to_string(c.offset);
        // The bos-missing row is turned round: its finding must be absent, because bcdUSB 1.01 is
        // below the versions that call for a BOS descriptor. A further row with that check name
        // would be turned round too.
        const bool expected = std::string(c.check) != "bos-missing";
        // Only the wanted pair has to be there. One defect may cause other findings as well, and
        // those do not fail the row.
        EXPECT_EQ(std::find(checks.begin(), checks.end(), wanted) != checks.end(), expected)
            << ::testing::PrintToString(checks);
    }
    // bcdUSB 2.01 without a BOS descriptor is a note.
    const Inspection bos = InspectReport(
        Report(Join({Bytes{0x12, 0x01, 0x01, 0x02, 0x00, 0x00, 0x00, 0x40, 0x34, 0x12, 0x78,
                           0x56, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01},
                     testing::kKeyboardConfiguration, testing::kKeyboardReport})));
    // Stops the test before findings[0] is read from an empty list. The note has to come first;
    // its offset 66 is 64 + 2, the low byte of bcdUSB, since the missing descriptor has no bytes
    // to point at.
    ASSERT_FALSE(bos.findings.empty());
    EXPECT_EQ(bos.findings[0].check, "bos-missing");
    EXPECT_EQ(bos.findings[0].severity, Severity::Note);
    EXPECT_EQ(bos.findings[0].offset, 66u);
}

TEST(Findings, KernelStyleMessagesInTheListingAndTheData) {
    Bytes configuration = testing::kCompositeConfiguration;
    configuration[4] = 1;  // bNumInterfaces says 1 of the 2
    const Bytes file = Report(Join({testing::kDevice, configuration, testing::kLanguages,
                                    testing::kKeyboardReport, testing::kMouseReport}));
    const Inspection inspection = InspectReport(file);
    // The configuration and both report descriptors stay decoded.
    ASSERT_EQ(inspection.enumerationData.size(), 5u);
    // Two interfaces with an interface, a HID and an endpoint descriptor each make six. The second
    // one is kept although the count in the header says 1, so the mouse report can still be
    // matched with its interface.
    EXPECT_EQ(inspection.enumerationData[1].children.size(), 6u);
    EXPECT_EQ(inspection.enumerationData[3].length, 63u);
    EXPECT_EQ(inspection.enumerationData[4].length, 50u);

    // Points into inspection.findings, which lives to the end of the test. It stays null when the
    // check is absent, and the assertion below stops the test before it is used.
    const Finding* count = nullptr;
    for (const Finding& finding : inspection.findings) {
        if (finding.check == "config-interface-count") count = &finding;
    }
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->message, "config 1 has 2 interfaces, descriptor says 1");
    EXPECT_EQ(count->offset, 86u);
    EXPECT_EQ(count->length, 1u);

    const std::string listing = ListInspection(inspection, file, "r");
    // The message count sits above the data, so a reader meets it first. The single error is the
    // interface count; the other findings of this file must be less severe.
    const auto top = listing.find("Findings  1 error");
    const auto enumeration = listing.find("Enumeration data");
    EXPECT_NE(top, std::string::npos) << listing;
    EXPECT_LT(top, enumeration);
    // The caret line has to follow directly after the field it concerns. Searching for both lines
    // as one string checks that, where two separate searches would not.
    EXPECT_NE(listing.find("bNumInterfaces                1\n"
                           "          ^ error [config-interface-count]: config 1 has 2 "
                           "interfaces, descriptor says 1\n"),
              std::string::npos)
        << listing;

    const auto json = InspectionJson(inspection, file, "r");
    ASSERT_TRUE(json["findings"].is_array());
    // Without this flag the loop would pass when the JSON holds no such finding, since its checks
    // would never run.
    bool found = false;
    for (const auto& f : json["findings"]) {
        if (f["check"] != "config-interface-count") continue;
        found = true;
        EXPECT_EQ(f["severity"], "error");
        EXPECT_EQ(f["offset"], 86);
        EXPECT_EQ(f["length"], 1);
        EXPECT_EQ(f["message"], "config 1 has 2 interfaces, descriptor says 1");
    }
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace tarvik::inspect

namespace tarvik::inspect {
namespace {

TEST(Summary, WhatEachDeviceIsAtAGlance) {
    struct Case {
        const char* what;
        Bytes enumeration;
        std::vector<std::string> lines;  // each must be in the summary
    };
    // Lines with a closing newline are matched to their end; the last XInput-style line has none,
    // so the text may go on after "vendor-specific". Spaces at the start are part of the match and
    // check the indentation.
    const Case cases[] = {
        {"boot keyboard", testing::KeyboardEnumeration(),
         {"  device       0x1234:5678, USB 1.10, bMaxPacketSize0 8\n",
          "  interface 0  class 0x03 Human Interface Device\n",
          "      report (no ID): input 64 bits (8 bytes), output 8 bits (1 byte)\n",
          "      0 buttons, 0 axes, 115 other usages\n"}},
        {"boot mouse", testing::MouseEnumeration(),
         {"      report (no ID): input 24 bits (3 bytes)\n", "      3 buttons, 2 axes, 0 other usages\n"}},
        {"game pad", testing::GamePadEnumeration(),
         {"  device       0x1234:0001, USB 2.00, bMaxPacketSize0 64\n",
          "      report (no ID): input 16 bits (2 bytes)\n", "      6 buttons, 2 axes, 0 other usages\n"}},
        {"composite", testing::CompositeEnumeration(),
         {"  string       \"Kbd+Mouse\"\n", "  interface 1  class 0x03 Human Interface Device\n",
          "      3 buttons, 2 axes, 0 other usages\n"}},
        {"XInput-style", Join({testing::kXInputDevice, testing::kXInputConfiguration}),
         {"  vendor       Microsoft Corp.\n", "  product      Xbox360 Controller\n",
          "  interface 0  class 0xFF vendor-specific (the host needs the vendor's protocol; not HID)\n",
          "  interface 3  class 0xFF vendor-specific"}},
        {"headset", Join({testing::kDevice, testing::kHeadsetConfiguration}),
         {"  interface 1 alt 1  class 0x01 Audio\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = Report(c.enumeration);
        const std::string listing = ListInspection(InspectReport(file), file, "r");
        const auto summary = listing.find("Summary\n");
        ASSERT_NE(summary, std::string::npos);
        // Cuts the summary out of the listing, so that a matching line further down, in the
        // findings or the decoded data, cannot satisfy the search.
        const std::string top = listing.substr(summary, listing.find("Findings") - summary);
        for (const std::string& line : c.lines) {
            EXPECT_NE(top.find(line), std::string::npos) << line << "\n" << top;
        }
    }

    // The same as data, with reports by ID.
    const Bytes report = {0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x02, 0x0A, 0xE9, 0x00,
                          0x0A, 0xEA, 0x00, 0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x02,
                          0x81, 0x02, 0x95, 0x06, 0x81, 0x03, 0x85, 0x03, 0x75, 0x08, 0x95,
                          0x04, 0x09, 0x01, 0xB1, 0x02, 0xC0};
    // Report 2 has two one-bit usages and six constant bits as padding: 2 + 6 = 8 input bits.
    // Report 3 has four fields of eight bits: 32 feature bits. The ID bytes are not counted. The
    // padding adds no usages, and the single usage of report 3 counts once for each of its four
    // fields, so other_usages is 2 + 4 = 6.
    const Bytes file = WithReport(report);
    const auto json = InspectionJson(InspectReport(file), file, "r");
    const auto& interface = json["summary"]["interfaces"][0];
    EXPECT_EQ(json["summary"]["vendor_id"], "0x1234");
    ASSERT_EQ(interface["reports"].size(), 2u);
    EXPECT_EQ(interface["reports"][0]["id"], 2);
    EXPECT_EQ(interface["reports"][0]["input_bits"], 8);
    EXPECT_EQ(interface["reports"][1]["id"], 3);
    EXPECT_EQ(interface["reports"][1]["feature_bits"], 32);
    EXPECT_EQ(interface["other_usages"], 6);
}

}  // namespace
}  // namespace tarvik::inspect

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace tarvik::inspect {
namespace {

// The demo scenario's adapter holds a game controller's enumeration, so that `make demo` and
// then inspect show everything the inspector decodes.
TEST(DemoScenario, HoldsAGameControllerDecodedWhole) {
    // A file that cannot be opened leaves the text empty; json::parse then throws, and the test
    // fails instead of checking nothing.
    std::ifstream in(TARVIK_DEMO_SCENARIO);
    std::stringstream text;
    text << in.rdbuf();
    const auto scenario = nlohmann::json::parse(text.str());
    auto bytesOf = [](const std::string& hex) {
        Bytes bytes;
        // Takes two digits at a time. The bound i + 1 leaves out a lone last digit, so "0A1" gives
        // the single byte 0x0A; a pair that does not start with a hex digit makes std::stoul
        // throw.
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
            bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
        }
        return bytes;
    };
    Bytes file = bytesOf(scenario["info_block"].get<std::string>());
    // Pads with zeros or cuts, so that the enumeration data starts at offset 64 whatever the
    // length of info_block. The inspector expects it there, as in the files of the other tests.
    file.resize(64);
    const Bytes enumeration = bytesOf(scenario["enum_data"].get<std::string>());
    file.insert(file.end(), enumeration.begin(), enumeration.end());

    const Inspection inspection = InspectReport(file);
    std::vector<std::string> kinds;
    for (const Block& block : inspection.enumerationData) kinds.emplace_back(KindKey(block.kind));
    // The device and the configuration each appear twice, as separate blocks in stored order;
    // repeats are not merged. The report descriptor comes last.
    EXPECT_EQ(kinds, (std::vector<std::string>{"device", "device", "configuration",
                                               "configuration", "string", "string", "string",
                                               "string", "hid_report_descriptor"}));
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(inspection.findings.empty()) << inspection.findings.front().message;
    const std::string listing = ListInspection(inspection, file, "demo");
    for (const char* line : {"  string       \"Demo Game Controller\"\n",
                             "      report ID 1: input 72 bits (9 bytes)\n",
                             "      report ID 2: output 16 bits (2 bytes)\n",
                             "      16 buttons, 6 axes, 3 other usages\n",
                             "Physical Maximum (315)", "Usage (Hat Switch)",
                             "Unit (English Rotation: deg)"}) {
        EXPECT_NE(listing.find(line), std::string::npos) << line << "\n" << listing;
    }
}

}  // namespace
}  // namespace tarvik::inspect

namespace tarvik::inspect {
namespace {

// Report descriptors of real kinds of device: each decoded item by item, the items that matter
// (names, signedness, units) as the HID rules read them, and the reports summed as the kernel
// sizes them.
TEST(RealDevices, ReportDescriptorsAsTheHidRulesReadThem) {
    struct Case {
        const char* what;
        // A reference, so the descriptor is not copied into the table. It must name an object that
        // outlives the loop, as the shared constants do; a temporary would not be suitable for
        // reuse here without care for its lifetime.
        const Bytes& report;
        std::size_t items;
        std::vector<std::string> shown;  // "tag (meaning or value)" of items, in their order
        std::vector<std::string> summary;
    };
    const Case cases[] = {
        {"NKRO keyboard", testing::kNkroKeyboardReport, 24,
         {"Report ID (1)", "Usage Minimum (No Event)", "Input (Data, Variable, Absolute)",
          "Usage Page (LEDs)"},
         {"report ID 1: input 128 bits (16 bytes), output 8 bits (1 byte)",
          "0 buttons, 0 axes, 133 other usages"}},
        {"mouse with wheel and pan", testing::kWheelPanMouseReport, 36,
         {"Logical Minimum (-32767)", "Logical Maximum (32767)",
          "Usage (Wheel)", "Logical Minimum (-127)", "Usage Page (Consumer)",
          "Usage (AC Pan)", "Input (Data, Variable, Relative)"},
         {"report (no ID): input 56 bits (7 bytes)", "5 buttons, 3 axes, 1 other usage"}},
        {"Switch-style pad", testing::kSwitchStyleReport, 43,
         {"Physical Maximum (315)", "Unit (English Rotation: deg)",
          "Usage (Hat Switch)", "Input (Data, Variable, Absolute, Null State)",
          "Logical Maximum (255)", "Physical Maximum (255)",
          "Usage Page (Vendor-defined)"},
         {"report (no ID): input 64 bits (8 bytes), output 64 bits (8 bytes)",
          "14 buttons, 4 axes, 10 other usages"}},
        {"PlayStation-style pad", testing::kPlayStationStyleReport, 55,
         {"Report ID (1)", "Logical Maximum (255)", "Usage (Rotate-X)",
          "Report ID (5)", "Output (Data, Variable, Absolute)"},
         {"report ID 1: input 504 bits (63 bytes)", "report ID 5: output 248 bits (31 bytes)",
          "14 buttons, 6 axes, 87 other usages"}},
        {"pen tablet", testing::kTabletReport, 39,
         {"Usage (Stylus)", "Usage (Tip Switch)", "Usage (Direction-X)",
          "Logical Maximum (32767)", "Physical Maximum (10000)",
          "Unit (SI Linear: cm)", "Unit Exponent (10^-3)", "Usage (Tip Pressure)",
          "Logical Maximum (4095)"},
         {"report ID 2: input 56 bits (7 bytes)", "0 buttons, 2 axes, 5 other usages"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All the descriptors are placed under the same keyboard configuration. Only the announced
        // length differs, so the report is the third block each time and starts at 116.
        const Bytes file = WithReport(c.report);
        const Inspection inspection = InspectReport(file);
        ASSERT_EQ(inspection.enumerationData.size(), 3u);
        const Block& block = inspection.enumerationData[2];
        ASSERT_EQ(block.kind, BlockKind::ReportDescriptor);
        EXPECT_EQ(block.length, c.report.size());
        EXPECT_EQ(block.items.size(), c.items);
        // Each expected item, in order, among the items.
        std::size_t next = 0;
        // The position carries over from one expected item to the next, so the list has to match
        // in order, with gaps allowed. A text listed again, or one that also occurs earlier in the
        // descriptor, is found only behind the previous match.
        for (const std::string& expected : c.shown) {
            while (next < block.items.size()) {
                const HidItem& item = block.items[next++];
                const std::string shown =
                    item.tag + " (" + (item.meaning.empty() ? item.shown : item.meaning) + ")";
                if (shown == expected) break;
                // Tells a search that ran out from a match on the last item, since both have read
                // every item. With 24 items the match leaves next at 24 and passes the check
                // below; running out sets it to 25 and fails.
                if (next == block.items.size()) next = block.items.size() + 1;
            }
            EXPECT_LE(next, block.items.size()) << expected << " is not where it should be";
        }
        const std::string listing = ListInspection(inspection, file, "r");
        for (const std::string& line : c.summary) {
            // The indentation and the newline make this a match of the whole line, so "1 other
            // usage" is not satisfied by "1 other usages".
            EXPECT_NE(listing.find("      " + line + "\n"), std::string::npos) << line;
        }
        for (const Finding& finding : inspection.findings) {
            EXPECT_NE(finding.severity, Severity::Error) << finding.message;
        }
    }
}

}  // namespace
}  // namespace tarvik::inspect
