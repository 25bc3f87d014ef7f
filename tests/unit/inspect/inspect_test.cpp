/*
 * Checks how a USB capture is decoded: bytes go through InspectReport, and the resulting tree of
 * blocks is compared with expected offsets, lengths, field texts and notes. Each test builds its
 * input from descriptor bytes, with Report placing them after a 64-byte information block, so
 * enumeration offsets start at 64. Small helpers flatten blocks, fields and report items into
 * strings, so that a whole structure is compared at once and a mismatch prints readably. A
 * recursive check confirms that blocks leave no gap or overlap. Other tests cover damaged,
 * truncated, random and missing data, and the text listing and JSON made from the same result.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "descriptor_sets.h"
#include "inspect/inspection.h"
#include "inspect/inspection_output.h"

namespace tarvik::inspect {
namespace {

using testing::Bytes;
using testing::Report;

// Blocks at the top level as "kind offset length".
std::vector<std::string> Outline(const std::vector<Block>& blocks) {
    // Does not descend into children; tests that care about a configuration's parts call it again
    // on that block's children.
    std::vector<std::string> lines;
    for (const Block& block : blocks) {
        lines.push_back(std::string(KindKey(block.kind)) + " " + std::to_string(block.offset) +
                        " " + std::to_string(block.length));
    }
    return lines;
}

// A report descriptor's items as "depth tag (value)", the way the listing shows them.
std::vector<std::string> Items(const Block& block) {
    std::vector<std::string> lines;
    for (const HidItem& item : block.items) {
        std::string line = std::to_string(item.depth) + " " + item.tag;
        // The decoded meaning wins over the plain value. An item with neither, such as End
        // Collection, gets no parentheses at all.
        const std::string& value = item.meaning.empty() ? item.shown : item.meaning;
        if (!value.empty()) line += " (" + value + ")";
        lines.push_back(line);
    }
    return lines;
}

// A descriptor's fields as "name shown meaning".
std::vector<std::string> Fields(const Block& block) {
    std::vector<std::string> lines;
    for (const Field& field : block.fields) {
        // Unlike Items, this keeps both the shown value and the meaning, so a raw number and its
        // interpretation are checked together, as in "bMaxPower 50 100 mA".
        std::string line = field.name + " " + field.shown;
        if (!field.meaning.empty()) line += " " + field.meaning;
        lines.push_back(line);
    }
    return lines;
}

// The blocks tile the enumeration data: each begins where the one before ended, the last ends at
// the end of the file, and a configuration's parts tile it in the same way.
void ExpectTiled(const std::vector<Block>& blocks, std::size_t from, std::size_t to) {
    // The offset where the next block has to begin. With an empty list it stays at from, so the
    // final check passes only if from equals to.
    std::size_t at = from;
    for (const Block& block : blocks) {
        EXPECT_EQ(block.offset, at) << KindKey(block.kind);
        if (!block.children.empty()) {
            // Children start after the parent's own header, which is 5 bytes for a BOS descriptor
            // and 9 for a configuration. A configuration at 82 with length 34 therefore has its
            // parts checked from 91 to 116.
            const std::size_t header = block.kind == BlockKind::Bos ? 5 : 9;
            ExpectTiled(block.children, block.offset + header, block.offset + block.length);
        }
        // Taken from the block itself rather than by adding to the old position, so one misplaced
        // block does not make every later one fail as well.
        at = block.offset + block.length;
    }
    EXPECT_EQ(at, to);
}

// A Collection is listed at the depth outside it, its contents one deeper, and its End Collection
// back at the outer depth. The Input items add up to 8x1 + 1x8 + 6x8 = 64 bits, which agrees with
// the 8-byte packet size the keyboard test expects. The list is shared with the composite test, so
// a change here affects both.
const std::vector<std::string> kKeyboardItems = {
    "0 Usage Page (Generic Desktop Controls)",
    "0 Usage (Keyboard)",
    "0 Collection (Application)",
    "1 Usage Page (Keyboard)",
    "1 Usage Minimum (Control Left)",
    "1 Usage Maximum (GUI Right)",
    "1 Logical Minimum (0)",
    "1 Logical Maximum (1)",
    "1 Report Size (1)",
    "1 Report Count (8)",
    "1 Input (Data, Variable, Absolute)",
    "1 Report Count (1)",
    "1 Report Size (8)",
    "1 Input (Constant, Array, Absolute)",
    "1 Report Count (5)",
    "1 Report Size (1)",
    "1 Usage Page (LEDs)",
    "1 Usage Minimum (NumLock)",
    "1 Usage Maximum (Kana)",
    "1 Output (Data, Variable, Absolute)",
    "1 Report Count (1)",
    "1 Report Size (3)",
    "1 Output (Constant, Array, Absolute)",
    "1 Report Count (6)",
    "1 Report Size (8)",
    "1 Logical Minimum (0)",
    "1 Logical Maximum (101)",
    "1 Usage Page (Keyboard)",
    "1 Usage Minimum (No Event)",
    "1 Usage Maximum (Keyboard Application (Windows Key for Win95 or Compose))",
    "1 Input (Data, Array, Absolute)",
    "0 End Collection",
};

// Two nested collections take the depth to 2, and the two End Collection lines step back through 1
// to 0. The -127 requires item data to be read as signed, because the same byte read as unsigned
// would be 129. This list too is used again for the composite device.
const std::vector<std::string> kMouseItems = {
    "0 Usage Page (Generic Desktop Controls)",
    "0 Usage (Mouse)",
    "0 Collection (Application)",
    "1 Usage (Pointer)",
    "1 Collection (Physical)",
    "2 Usage Page (Buttons)",
    "2 Usage Minimum (Button 1 (Primary))",
    "2 Usage Maximum (Button 3 (Tertiary))",
    "2 Logical Minimum (0)",
    "2 Logical Maximum (1)",
    "2 Report Count (3)",
    "2 Report Size (1)",
    "2 Input (Data, Variable, Absolute)",
    "2 Report Count (1)",
    "2 Report Size (5)",
    "2 Input (Constant, Array, Absolute)",
    "2 Usage Page (Generic Desktop Controls)",
    "2 Usage (Direction-X)",
    "2 Usage (Direction-Y)",
    "2 Logical Minimum (-127)",
    "2 Logical Maximum (127)",
    "2 Report Size (8)",
    "2 Report Count (2)",
    "2 Input (Data, Variable, Relative)",
    "1 End Collection",
    "0 End Collection",
};

// The physical collection closes before the padding and buttons, so the depth falls from 2 to 1 in
// mid-list. The report is 2x2 + 4 bits for the axes and padding, then 6 + 2 for the buttons and
// padding, 16 bits in all, matching the 2-byte packet size expected below.
const std::vector<std::string> kGamePadItems = {
    "0 Usage Page (Generic Desktop Controls)",
    "0 Usage (Gamepad)",
    "0 Collection (Application)",
    "1 Usage (Pointer)",
    "1 Collection (Physical)",
    "2 Usage (Direction-X)",
    "2 Usage (Direction-Y)",
    "2 Logical Minimum (-1)",
    "2 Logical Maximum (1)",
    "2 Report Size (2)",
    "2 Report Count (2)",
    "2 Input (Data, Variable, Absolute)",
    "1 End Collection",
    "1 Report Size (4)",
    "1 Report Count (1)",
    "1 Input (Constant, Variable, Absolute)",
    "1 Usage Page (Buttons)",
    "1 Usage Minimum (Button 1 (Primary))",
    "1 Usage Maximum (Button 6)",
    "1 Logical Minimum (0)",
    "1 Logical Maximum (1)",
    "1 Report Count (6)",
    "1 Report Size (1)",
    "1 Input (Data, Variable, Absolute)",
    "1 Report Size (2)",
    "1 Report Count (1)",
    "1 Input (Constant, Variable, Absolute)",
    "0 End Collection",
};

// Follows one simple device all the way down. The offsets chain: 64 + 18 = 82, 82 + 34 = 116, and
// the report descriptor's 63 bytes end the file at 179.
TEST(InspectReport, KeyboardDecodesFieldByFieldAndItemByItem) {
    const Bytes file = Report(testing::KeyboardEnumeration());
    const Inspection inspection = InspectReport(file);
    ASSERT_TRUE(inspection.complete);
    EXPECT_EQ(Outline(inspection.enumerationData),
              (std::vector<std::string>{"device 64 18", "configuration 82 34",
                                        "hid_report_descriptor 116 63"}));
    ExpectTiled(inspection.enumerationData, 64, file.size());

    // A string index other than 0 is shown as a bare number, while index 0 gains the words "no
    // string", as iConfiguration does below. The bcd fields are read as binary-coded decimal and
    // keep two decimals, hence 1.10 and 1.00.
    EXPECT_EQ(Fields(inspection.enumerationData[0]),
              (std::vector<std::string>{
                  "bLength 18", "bDescriptorType 1 DEVICE", "bcdUSB 1.10",
                  "bDeviceClass 0x00 (Defined at Interface level)", "bDeviceSubClass 0x00",
                  "bDeviceProtocol 0x00", "bMaxPacketSize0 8", "idVendor 0x1234 Brain Actuated Technologies",
                  "idProduct 0x5678", "bcdDevice 1.00", "iManufacturer 4", "iProduct 14",
                  "iSerialNumber 48", "bNumConfigurations 1"}));

    const Block& configuration = inspection.enumerationData[1];
    // In bmAttributes 0xA0, bit 6 is clear, meaning bus powered, and bit 5 is set, meaning remote
    // wakeup. bMaxPower counts in units of 2 mA, so 50 is shown as 100 mA.
    EXPECT_EQ(Fields(configuration),
              (std::vector<std::string>{"bLength 9", "bDescriptorType 2 CONFIGURATION",
                                        "wTotalLength 34", "bNumInterfaces 1",
                                        "bConfigurationValue 1", "iConfiguration 0 no string",
                                        "bmAttributes 0xA0 bus powered, remote wakeup",
                                        "bMaxPower 50 100 mA"}));
    EXPECT_EQ(Outline(configuration.children),
              (std::vector<std::string>{"interface 91 9", "hid 100 9", "endpoint 109 7"}));
    EXPECT_EQ(Fields(configuration.children[0]),
              (std::vector<std::string>{"bLength 9", "bDescriptorType 4 INTERFACE",
                                        "bInterfaceNumber 0", "bAlternateSetting 0",
                                        "bNumEndpoints 1", "bInterfaceClass 0x03 Human Interface Device",
                                        "bInterfaceSubClass 0x01 Boot Interface Subclass",
                                        "bInterfaceProtocol 0x01 Keyboard", "iInterface 0 no string"}));
    // bDescriptorType appears twice: first for the HID descriptor itself, then for the descriptor
    // it announces. The announced length of 63 is the length of the report descriptor block that
    // follows the configuration.
    EXPECT_EQ(Fields(configuration.children[1]),
              (std::vector<std::string>{"bLength 9", "bDescriptorType 33 HID", "bcdHID 1.01",
                                        "bCountryCode 0 Not supported", "bNumDescriptors 1",
                                        "bDescriptorType 0x22 REPORT", "wDescriptorLength 63"}));
    // In 0x81 the top bit gives the direction, IN, and the low four bits give the endpoint number,
    // 1.
    EXPECT_EQ(Fields(configuration.children[2]),
              (std::vector<std::string>{"bLength 7", "bDescriptorType 5 ENDPOINT",
                                        "bEndpointAddress 0x81 EP 1 IN",
                                        "bmAttributes 0x03 Interrupt",
                                        "wMaxPacketSize 0x0008 8 bytes", "bInterval 10"}));

    const Block& report = inspection.enumerationData[2];
    EXPECT_EQ(Items(report), kKeyboardItems);
    EXPECT_EQ(report.note, "of the length a HID descriptor announced");
    // Offsets are the file's: the Input item after the modifier bits stands at 116 + 20.
    EXPECT_EQ(report.items[10].offset, 136u);
    // Only bit 1 is set, which means Variable; clear bits 0 and 2 mean Data and Absolute, the
    // three words listed for this item.
    EXPECT_EQ(report.items[10].data, 0x02u);
}

TEST(InspectReport, MouseAndGamePadReportDescriptors) {
    struct Case {
        const char* what;
        Bytes enumeration;
        std::size_t reportLength;
        // A reference to one of the lists above, which live for the whole program, so no copy is
        // made and the reference stays valid.
        const std::vector<std::string>& items;
        // In order: the interface protocol, the endpoint address and the packet size. The loop
        // below relies on these positions.
        std::vector<std::string> interfaceAndEndpoint;
    };
    const Case cases[] = {
        {"mouse", testing::MouseEnumeration(), 50, kMouseItems,
         {"bInterfaceProtocol 0x02 Mouse", "bEndpointAddress 0x81 EP 1 IN",
          "wMaxPacketSize 0x0004 4 bytes"}},
        {"game pad", testing::GamePadEnumeration(), 54, kGamePadItems,
         {"bInterfaceProtocol 0x00 None", "bEndpointAddress 0x81 EP 1 IN",
          "wMaxPacketSize 0x0002 2 bytes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = Report(c.enumeration);
        const Inspection inspection = InspectReport(file);
        // Has to be fatal, because the lines below index blocks 1 and 2; going on with fewer would
        // read past the end of the vector.
        ASSERT_EQ(inspection.enumerationData.size(), 3u);
        ExpectTiled(inspection.enumerationData, 64, file.size());
        const Block& report = inspection.enumerationData[2];
        EXPECT_EQ(report.kind, BlockKind::ReportDescriptor);
        EXPECT_EQ(report.length, c.reportLength);
        EXPECT_EQ(Items(report), c.items);

        const auto& parts = inspection.enumerationData[1].children;
        ASSERT_EQ(parts.size(), 3u);
        const auto interfaceFields = Fields(parts[0]);
        const auto endpointFields = Fields(parts[2]);
        // Field positions follow the descriptor layout: index 7 of an interface is
        // bInterfaceProtocol, and indexes 2 and 4 of an endpoint are its address and packet size.
        EXPECT_EQ(interfaceFields[7], c.interfaceAndEndpoint[0]);
        EXPECT_EQ(endpointFields[2], c.interfaceAndEndpoint[1]);
        EXPECT_EQ(endpointFields[4], c.interfaceAndEndpoint[2]);
    }
    // The temporary file is destroyed at the end of this statement while the result is still read
    // below, so an Inspection must not point into the bytes it was made from.
    const Inspection pad = InspectReport(Report(testing::GamePadEnumeration()));
    EXPECT_EQ(Fields(pad.enumerationData[0])[2], "bcdUSB 2.00");
    EXPECT_EQ(Fields(pad.enumerationData[1])[6], "bmAttributes 0x80 bus powered");
    // Again 2 mA units: 250 gives 500 mA.
    EXPECT_EQ(Fields(pad.enumerationData[1])[7], "bMaxPower 250 500 mA");
    EXPECT_EQ(Fields(pad.enumerationData[1].children[1])[3], "bCountryCode 33 US");
}

// The same descriptor may appear twice, since a host first asks for a short piece and then for the
// whole. Both copies must be kept as separate blocks, at 64 and 72 for the device and at 90 and 99
// for the configuration, or the tiling would break.
TEST(InspectReport, CompositeDeviceAsAHostMeetsIt) {
    const Bytes file = Report(testing::CompositeEnumeration());
    const Inspection inspection = InspectReport(file);
    EXPECT_EQ(Outline(inspection.enumerationData),
              (std::vector<std::string>{
                  "device 64 8", "device 72 18", "configuration 90 9", "configuration 99 59",
                  "string 158 4", "string 162 20", "hid_report_descriptor 182 63",
                  "hid_report_descriptor 245 50"}));
    ExpectTiled(inspection.enumerationData, 64, file.size());
    const auto& blocks = inspection.enumerationData;

    // bcdUSB takes two of the 8 bytes and the other six fields one each, so the piece ends exactly
    // after bMaxPacketSize0.
    EXPECT_EQ(blocks[0].fields.size(), 7u) << "the first 8 bytes hold 7 fields";
    EXPECT_EQ(blocks[0].note, "its first 8 bytes only, as a host first asks for them");
    // The full configuration is 59 bytes long; less the 9-byte header, that leaves the 50 named in
    // the note. With no children, the tiling check does not descend into this block.
    EXPECT_EQ(blocks[2].note, "header only: the other 50 bytes of this configuration follow in the next one");
    EXPECT_TRUE(blocks[2].children.empty());

    // Two interfaces of 9 + 9 + 7 = 25 bytes each fill the 50 bytes after the header, from 108 to
    // 158.
    EXPECT_EQ(Outline(blocks[3].children),
              (std::vector<std::string>{"interface 108 9", "hid 117 9", "endpoint 126 7",
                                        "interface 133 9", "hid 142 9", "endpoint 151 7"}));
    EXPECT_EQ(Fields(blocks[3].children[3])[2], "bInterfaceNumber 1");
    EXPECT_EQ(Fields(blocks[3].children[5])[2], "bEndpointAddress 0x82 EP 2 IN");

    // A 4-byte language list is a 2-byte header and one 16-bit language ID. The text descriptor
    // after it is 2 + 9x2 = 20 bytes for nine UTF-16 characters.
    EXPECT_EQ(blocks[4].languages, std::vector<std::uint16_t>{0x0409});
    EXPECT_EQ(Fields(blocks[4])[2], "wLANGID 0x0409 English (US)");
    EXPECT_EQ(blocks[5].text, "Kbd+Mouse");
    // The report descriptors follow in the order of the interfaces that announce them: 63 bytes
    // for the keyboard, then 50 for the mouse.
    EXPECT_EQ(Items(blocks[6]), kKeyboardItems);
    EXPECT_EQ(Items(blocks[7]), kMouseItems);
}

TEST(InspectReport, WhatIsNotRecognisedIsKeptAsBytesWithItsOffset) {
    // Bytes before, between and after descriptors; a configuration holding a class-specific
    // descriptor; a configuration the data ends in.
    const Bytes noise = {0xDE, 0xAD, 0xBE, 0xEF, 0x00};
    // The total length 0x19 is 9 + 9 + 7, so the class-specific descriptor lies inside the
    // configuration and must become its child, not a block of its own.
    const Bytes withClassSpecific = {
        0x09, 0x02, 0x19, 0x00, 0x01, 0x01, 0x00, 0x80, 0x32,  // 25 bytes, one interface
        0x09, 0x04, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00,  // vendor interface
        0x07, 0x24, 0x01, 0x02, 0x03, 0x04, 0x05,              // class-specific, 7 bytes
    };
    // 30 of the 34 bytes keep the header, interface and HID descriptor whole, 27 bytes together,
    // and leave 3 of the endpoint's 7.
    const Bytes cut(testing::kKeyboardConfiguration.begin(),
                    testing::kKeyboardConfiguration.begin() + 30);
    const Bytes file = Report(testing::Join({noise, withClassSpecific, noise, testing::kDevice,
                                             Bytes{0x01}, cut}));
    const Inspection inspection = InspectReport(file);
    EXPECT_EQ(Outline(inspection.enumerationData),
              (std::vector<std::string>{"unrecognised 64 5", "configuration 69 25",
                                        "unrecognised 94 5", "device 99 18",
                                        "unrecognised 117 1", "configuration 118 30"}));
    ExpectTiled(inspection.enumerationData, 64, file.size());
    const auto& blocks = inspection.enumerationData;
    // For an unrecognised block the raw range is the whole block, since none of its bytes are
    // decoded into fields.
    EXPECT_EQ(blocks[0].rawOffset, 64u);
    EXPECT_EQ(blocks[0].rawLength, 5u);

    const Block& other = blocks[1].children[1];
    EXPECT_EQ(other.kind, BlockKind::OtherDescriptor);
    EXPECT_EQ(other.title, "Class-specific interface descriptor");
    // The configuration starts at 69; 18 skips its header and the interface, and 2 skips the
    // length and type bytes of this descriptor. Only the 5 bytes after those count as raw.
    EXPECT_EQ(other.rawOffset, 69u + 18 + 2);
    EXPECT_EQ(other.rawLength, 5u);
    EXPECT_EQ(Fields(blocks[1].children[0])[5], "bInterfaceClass 0xFF Vendor Specific Class");

    const Block& last = blocks[5];
    EXPECT_EQ(last.note, "the data ends 4 bytes before the configuration's wTotalLength");
    // The incomplete endpoint is kept as a 3-byte unrecognised child, so the parts still reach the
    // configuration's end at 148.
    EXPECT_EQ(Outline(last.children),
              (std::vector<std::string>{"interface 127 9", "hid 136 9", "unrecognised 145 3"}));
    EXPECT_EQ(last.children[2].note, "cut short by the end of the data");

    // The listing shows the unrecognised bytes as hex at their offsets.
    const std::string listing = ListInspection(inspection, file, "r.txt");
    EXPECT_NE(listing.find("0x0040  Not recognised  5 bytes\n"
                           "        0x0040  DE AD BE EF 00"),
              std::string::npos)
        << listing;
    const auto json = InspectionJson(inspection, file, "r.txt");
    EXPECT_EQ(json["enumeration_data"]["blocks"][0]["hex"], "DEADBEEF00");
    // The hex covers only the raw range, so the 07 24 that begins this descriptor is absent.
    EXPECT_EQ(json["enumeration_data"]["blocks"][1]["children"][1]["hex"], "0102030405");
}

TEST(InspectReport, AReportDescriptorIsFoundByItsAnnouncedLengthWhateverItBeginsWith) {
    // A report ID before the usage page: only the length the HID descriptor announced finds it.
    const Bytes report = {0x85, 0x01, 0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x0A, 0xE9, 0x00,
                          0x0A, 0xEA, 0x00, 0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x02,
                          0x81, 0x02, 0x95, 0x06, 0x81, 0x03, 0xC0};
    Bytes configuration = testing::kKeyboardConfiguration;
    // Index 25 is the low byte of wDescriptorLength: 9 bytes of configuration header, 9 of
    // interface, then 7 into the HID descriptor. It must equal the 29 bytes of the report, or the
    // announced length would not match what follows. The high byte can stay, as both lengths are
    // below 256.
    configuration[25] = static_cast<std::uint8_t>(report.size());
    const Inspection with = InspectReport(Report(testing::Join({configuration, report})));
    ASSERT_EQ(with.enumerationData.size(), 2u);
    EXPECT_EQ(with.enumerationData[1].kind, BlockKind::ReportDescriptor);
    EXPECT_EQ(Items(with.enumerationData[1])[0], "0 Report ID (1)");
    // This usage is stored in two data bytes, 0A E9 00, so the item also checks that values wider
    // than one byte are read low byte first.
    EXPECT_EQ(Items(with.enumerationData[1])[4], "1 Usage (Volume Increment)");

    // Without it, the walk finds the descriptor only from its Usage Page on; the Report ID
    // before it stays bytes.
    const Inspection without = InspectReport(Report(report));
    // The two Report ID bytes are split off, leaving 29 - 2 = 27 bytes that start at 66 with the
    // Usage Page.
    EXPECT_EQ(Outline(without.enumerationData),
              (std::vector<std::string>{"unrecognised 64 2", "hid_report_descriptor 66 27"}));
}

TEST(InspectReport, BrokenReportDescriptorsAreNotTakenForOnes) {
    const Bytes& good = testing::kMouseReport;
    // Changes one byte in a copy, so every case starts from the same valid mouse descriptor and
    // differs in a single place.
    auto with = [&](std::size_t at, std::uint8_t value) {
        Bytes bytes = good;
        bytes[at] = value;
        return bytes;
    };
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // Index 5 holds the data of the first Collection item, where 0x00 means physical. Index 6 is
    // the prefix of the next item: bits 2-3 of 0x0D give the reserved type 3, and 0x69 is a local
    // item with tag 6. The first case drops the final End Collection, so the outer collection is
    // never closed.
    const Case cases[] = {
        {"an End Collection missing", Bytes(good.begin(), good.end() - 1)},
        {"the top-level collection is physical", with(5, 0x00)},
        {"an item with a reserved type", with(6, 0x0D)},
        {"a reserved local tag", with(6, 0x69)},
        {"an input item before any collection", Bytes{0x05, 0x01, 0x09, 0x02, 0x81, 0x02, 0xA1,
                                                      0x01, 0x09, 0x01, 0x81, 0x02, 0xC0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Inspection inspection = InspectReport(Report(c.bytes));
        // Looks at every block, because a walk that resumes partway through the bytes could still
        // take a later part for a report descriptor.
        for (const Block& block : inspection.enumerationData) {
            EXPECT_NE(block.kind, BlockKind::ReportDescriptor) << block.offset;
        }
    }
}

TEST(InspectReport, StringsAndTheirText) {
    // The length byte counts the 2-byte header and two bytes per UTF-16 unit: 0x0A is 2 + 4x2, and
    // the mixed string's 0x0E is 2 + 6x2. Units are low byte first, so 2E 95 is U+952E.
    const Bytes cjk = {0x0A, 0x03, 0x2E, 0x95, 0xD8, 0x76, 0xBE, 0x8B, 0x07, 0x59};  // 键盘设备
    const Bytes mixed = {0x0E, 0x03, 'U', 0, 'S', 0, 'B', 0, ' ', 0,
                         0x2E, 0x95, 0xD8, 0x76};  // USB 键盘
    struct Case {
        const char* what;
        Bytes bytes;
        std::string text;  // empty: not a string descriptor
    };
    // The same kind of bytes may pass or fail depending on what precedes them: a language list
    // lets Chinese alone or a single character count as text, while without it both stay bytes.
    // Control characters, a lone surrogate and Hangul mixed with Chinese are refused even after
    // the list. Expected text is UTF-8, three bytes for each Chinese character.
    const Case cases[] = {
        {"Chinese after the language list", testing::Join({testing::kLanguages, cjk}),
         "\xE9\x94\xAE\xE7\x9B\x98\xE8\xAE\xBE\xE5\xA4\x87"},
        {"Chinese and ASCII on its own", mixed, "USB \xE9\x94\xAE\xE7\x9B\x98"},
        {"Chinese alone, after nothing recognised", testing::Join({Bytes{0xFF}, cjk}), ""},
        {"a control character", testing::Join({testing::kLanguages, {0x06, 0x03, 'A', 0, 0x07, 0}}), ""},
        {"an unpaired surrogate", testing::Join({testing::kLanguages, {0x08, 0x03, 'A', 0, 0x00, 0xD8, 'B', 0}}), ""},
        {"Hangul amid Chinese", testing::Join({testing::kLanguages, {0x08, 0x03, 0x2E, 0x95, 0x00, 0xAC, 0xD8, 0x76}}), ""},
        {"one character, after nothing recognised", {0x04, 0x03, 'g', 0}, ""},
        {"one character after the language list", testing::Join({testing::kLanguages, {0x04, 0x03, 0x20, 0x00}}), " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Inspection inspection = InspectReport(Report(c.bytes));
        // The candidate string is at the end of each input, so the last block shows the verdict
        // whatever came before it.
        const Block& last = inspection.enumerationData.back();
        if (c.text.empty()) {
            EXPECT_EQ(last.kind, BlockKind::Unrecognised);
        } else {
            EXPECT_EQ(last.kind, BlockKind::String);
            EXPECT_EQ(last.text, c.text);
        }
    }
}

TEST(InspectReport, ShortFilesAndTheInformationBlock) {
    const Bytes shortFile(40, 0xAB);
    const Inspection cut = InspectReport(shortFile);
    EXPECT_FALSE(cut.complete);
    EXPECT_EQ(cut.informationBlock.length, 40u);
    EXPECT_EQ(cut.informationBlock.note,
              "the file ends 24 bytes before the end of the 64-byte information block");
    EXPECT_TRUE(cut.enumerationData.empty());

    // Exactly 64 bytes: the information block is whole, yet the result is still not complete,
    // because enumeration data is required too.
    const Inspection blockOnly = InspectReport(Report({}));
    EXPECT_FALSE(blockOnly.complete);
    EXPECT_EQ(blockOnly.informationBlock.note, "no enumeration data follows it");
    const auto json = InspectionJson(blockOnly, Report({}), "r");
    // Missing enumeration data is an explicit null, which a reader of the JSON can tell apart from
    // an empty list of blocks.
    EXPECT_TRUE(json["enumeration_data"].is_null());
    EXPECT_EQ(json["information_block"]["hex"].get<std::string>().substr(0, 8), "00010203");

    const std::string listing = ListInspection(blockOnly, Report({}), "r");
    // The last 16-byte row of the block, from 0x30 to 0x3F. Its byte values equal their offsets
    // and are printable ASCII, so the hex column and the text column can both be checked.
    EXPECT_NE(listing.find("        0x0030  30 31 32 33 34 35 36 37 38 39 3A 3B 3C 3D 3E 3F  "
                           "0123456789:;<=>?\n"),
              std::string::npos)
        << listing;
}

// Arbitrary bytes are shown as bytes: nothing in them is taken for a descriptor.
TEST(InspectReport, RandomBytesStayUnrecognised) {
    // A fixed seed makes every run use the same bytes, since the standard defines this generator's
    // sequence. It is created outside the loop so that each round gets different data.
    std::mt19937 random(20240516);
    for (int round = 0; round < 40; ++round) {
        // Any given pair of bytes turns up about once per round, with 65534 positions and 65536
        // possible pairs. Accepting a descriptor on its length and type bytes alone would
        // therefore soon fail here.
        Bytes data(65535);
        for (auto& b : data) b = static_cast<std::uint8_t>(random());
        const Bytes file = Report(data);
        const Inspection inspection = InspectReport(file);
        // One block over all 65535 bytes is expected, so neither a false descriptor nor a run of
        // bytes split in two would pass. The first failing round ends the test and its number is
        // printed.
        ASSERT_EQ(Outline(inspection.enumerationData),
                  (std::vector<std::string>{"unrecognised 64 65535"}))
            << "round " << round;
    }
}

}  // namespace
}  // namespace tarvik::inspect
