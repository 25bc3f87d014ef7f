#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What the report inspector finds in a test report: the 64-byte information block, and in the
// enumeration data behind it the USB descriptors and HID report descriptors a device sends while
// it enumerates, each decoded field by field or item by item. Bytes it cannot recognise are kept
// as they are, with their offset, never guessed at. Every offset is one in the report file.
namespace tarvik::inspect {

// One field of a descriptor.
struct Field {
    std::string name;  // as the USB and HID standards name it: "bLength", "idVendor"
    std::size_t offset = 0;
    std::size_t size = 0;     // bytes
    std::uint32_t value = 0;  // little-endian
    std::string shown;        // the value as listed: "18", "0x0E3A", "1.10"
    std::string meaning;      // what the value says, or empty: "HID", "EP 1 IN"
};

// One item of a HID report descriptor.
struct HidItem {
    std::size_t offset = 0;
    std::size_t size = 0;  // the whole item, prefix included
    std::string type;      // "Main", "Global", "Local" or "Long"
    std::string tag;       // "Usage Page", "Input", "End Collection" ...
    std::size_t dataSize = 0;
    std::uint32_t data = 0;  // the data bytes, little-endian (long items: 0)
    std::string shown;       // the value as read: "1", "-127", "0x0001"; empty without data
    std::string meaning;     // "Generic Desktop", "Data, Variable, Absolute"; may be empty
    int depth = 0;           // collections around the item (an End Collection: around its pair)
};

enum class BlockKind {
    InformationBlock,
    Device,
    DeviceQualifier,
    Configuration,
    OtherSpeedConfiguration,
    Interface,
    InterfaceAssociation,
    Endpoint,
    Hid,
    OtherDescriptor,  // framed by its bLength inside a configuration, body kept as bytes
    String,
    Bos,
    DeviceCapability,
    ReportDescriptor,
    Unrecognised,
};

// A run of bytes and what it was recognised as.
struct Block {
    BlockKind kind = BlockKind::Unrecognised;
    std::size_t offset = 0;
    std::size_t length = 0;
    std::string title;  // "Device descriptor"
    std::string note;   // what is special about this one, e.g. that it is cut short
    std::vector<Field> fields;
    // String descriptors: the text (UTF-8), or the language IDs of string descriptor 0.
    std::string text;
    std::vector<std::uint16_t> languages;
    std::vector<HidItem> items;  // report descriptors
    // Bytes listed as hex: an unrecognised run, or the body of a descriptor not decoded further.
    std::size_t rawOffset = 0;
    std::size_t rawLength = 0;
    std::vector<Block> children;  // the descriptors of a configuration or BOS
};

// Something wrong or unusual in what a device sent, as the host's parsers would meet it.
enum class Severity { Error, Warning, Note };

struct Finding {
    Severity severity = Severity::Error;
    std::string check;  // a short name of the rule: "config-total-length"
    std::size_t offset = 0;
    std::size_t length = 0;  // the bytes it concerns, in the report file
    std::string message;     // "config 1 has 2 interfaces, descriptor says 1"
};

std::string_view SeverityName(Severity severity);

struct Inspection {
    std::size_t fileSize = 0;
    // The information block, or the whole file when it is shorter than one.
    Block informationBlock;
    // Whether the file holds a whole information block, and what follows it.
    bool complete = false;
    std::vector<Block> enumerationData;
    // What the checks found, in the order of their offsets.
    std::vector<Finding> findings;
};

// A test report is the information block followed by 1 to 65,535 bytes of enumeration data.
inline constexpr std::size_t kInformationBlockSize = 64;
inline constexpr std::size_t kLargestReport = kInformationBlockSize + 65535;

// Inspects the bytes of a report file. Any bytes are accepted: whatever is not recognised is kept
// as an unrecognised run.
Inspection InspectReport(std::span<const std::uint8_t> file);

// The name a block kind has in the listing's data form: "device", "configuration", ...
std::string_view KindKey(BlockKind kind);

}  // namespace tarvik::inspect
