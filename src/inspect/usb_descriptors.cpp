/*
 * Turns the bytes at a given offset into Blocks of named, explained fields for the USB descriptors
 * found there. The readers first test length, type byte and plausible values, and return nullopt
 * for bytes that do not fit; then they build the Block with Start, AddHeader and AddField, while
 * KeepRest marks bytes left undecoded. Inside a configuration, ConfigurationPartAt picks the
 * reader by type byte and needs the current interface's class, subclass and protocol from its
 * caller. Moving from one descriptor to the next is the caller's work too, except in BosAt, which
 * walks its own capabilities. Nothing but constant tables lives between calls, yet the order of
 * the fields matters, because some steps find them by position.
 */
#include "inspect/usb_descriptors.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "inspect/usb_names.h"

namespace tarvik::inspect {
namespace {

// Descriptor types (USB 2.0 table 9-5 and later additions).
enum DescriptorType : std::uint8_t {
    kDevice = 0x01,
    kConfiguration = 0x02,
    kString = 0x03,
    kInterface = 0x04,
    kEndpoint = 0x05,
    kDeviceQualifier = 0x06,
    kOtherSpeedConfiguration = 0x07,
    kInterfaceAssociation = 0x0B,
    kBos = 0x0F,
    kDeviceCapability = 0x10,
    // From 0x21 on the number alone does not settle the meaning: these values belong to a class,
    // and ConfigurationPartAt checks the shape of a 0x21 descriptor before it takes it for a HID
    // one.
    kHid = 0x21,
    kReport = 0x22,
};

// How a value is printed. It affects the shown text alone; Field::value keeps the plain number
// whatever the style.
enum class Style { Decimal, Hex, Bcd };

// Reads a little-endian number, lowest byte first: 09 04 gives 0x0409. There is no bounds check,
// so the caller must have made sure that p + size lies inside the bytes, and size may be at most
// 4, the width of the result.
std::uint32_t Read(Bytes bytes, std::size_t p, std::size_t size) {
    std::uint32_t value = 0;
    // The byte is widened to 32 unsigned bits before the shift; as a plain int, a top byte of 0x80
    // or more shifted by 24 would run into the sign bit.
    for (std::size_t i = 0; i < size; ++i) value |= std::uint32_t{bytes[p + i]} << (8 * i);
    return value;
}

// The size sets the number of hex digits, two for each byte, so that leading zeros show the
// field's width: value 3 is 0x03 in one byte and 0x0003 in two.
std::string Shown(std::uint32_t value, std::size_t size, Style style) {
    char text[24];
    switch (style) {
        case Style::Decimal:
            std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
            break;
        case Style::Hex:
            std::snprintf(text, sizeof text, "0x%0*X", static_cast<int>(size * 2),
                          static_cast<unsigned>(value));
            break;
        case Style::Bcd: {
            // A release number in binary-coded decimal, JJ.MN; anything else is shown as it is.
            bool bcd = true;
            // Looks at the four digits of a 16-bit value; one nibble above 9 is enough to fall
            // back to hex. So 0x0210 is shown as 2.10, and 0x0A00 as 0x0A00.
            for (int shift = 0; shift < 16; shift += 4) bcd = bcd && ((value >> shift) & 0xF) <= 9;
            if (bcd) {
                // Printing with %x gives the decimal digits directly, since each nibble holds one
                // digit. The minor part is padded to two, so 0x0200 becomes 2.00 and not 2.0.
                std::snprintf(text, sizeof text, "%x.%02x", static_cast<unsigned>(value >> 8),
                              static_cast<unsigned>(value & 0xFF));
            } else {
                std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
            }
            break;
        }
    }
    return text;
}

// Adds the field at `p` to `block` and returns its value.
std::uint32_t AddField(Block& block, Bytes bytes, std::size_t p, std::size_t size, const char* name,
                       Style style, std::string meaning = {}) {
    // Fields are appended in call order, and that order is relied on: SetMeaning changes the last
    // one, AddClassTriple the last two, and AnnouncedReportLengths pairs neighbours. As in Read,
    // the caller must have checked that the bytes are there.
    Field field;
    field.name = name;
    field.offset = p;
    field.size = size;
    field.value = Read(bytes, p, size);
    field.shown = Shown(field.value, size, style);
    field.meaning = std::move(meaning);
    block.fields.push_back(std::move(field));
    // The local field has been moved from, so the value is read from the stored copy.
    return block.fields.back().value;
}

// Explains the field added last, for a meaning that is known only after the field is in place. At
// least one field must have been added before.
void SetMeaning(Block& block, std::string meaning) {
    block.fields.back().meaning = std::move(meaning);
}

// Sets the range a block covers in the file but adds no fields. The length may be larger than what
// gets decoded, and KeepRest later works out the remainder from it.
Block Start(BlockKind kind, const char* title, std::size_t p, std::size_t length) {
    Block block;
    block.kind = kind;
    block.title = title;
    block.offset = p;
    block.length = length;
    return block;
}

// Adds the two bytes every descriptor begins with, so at least two bytes must exist at p. The
// length field shows the byte as sent, which can differ from the block's length: a device
// descriptor cut to 8 bytes still says 18.
void AddHeader(Block& block, Bytes bytes, std::size_t p) {
    AddField(block, bytes, p, 1, "bLength", Style::Decimal);
    AddField(block, bytes, p + 1, 1, "bDescriptorType", Style::Decimal,
             DescriptorTypeName(bytes[p + 1]));
}

// Bytes of a descriptor beyond the fields decoded, kept as they are.
void KeepRest(Block& block, std::size_t decoded) {
    // Also prevents the unsigned subtraction below from wrapping. For a 12-byte interface
    // descriptor with 9 bytes decoded, the raw part is the 3 bytes from offset + 9.
    if (block.length <= decoded) return;
    block.rawOffset = block.offset + decoded;
    block.rawLength = block.length - decoded;
}

// Index 0 is how a descriptor says it has no such string. Another index gets no meaning here,
// since its text is in a separate string descriptor.
std::string StringIndexMeaning(std::uint32_t index) {
    return index == 0 ? "no string" : "";
}

// A fixed list instead of a range, so that bytes which merely happen to look like the start of a
// descriptor are turned down. A release missing from it makes DeviceDescriptorAt and
// DeviceQualifierAt reject the whole descriptor.
bool PlausibleUsbRelease(std::uint16_t bcd) {
    static constexpr std::uint16_t kReleases[] = {0x0100, 0x0101, 0x0110, 0x0200, 0x0201, 0x0210,
                                                  0x0220, 0x0250, 0x0300, 0x0310, 0x0320};
    return std::find(std::begin(kReleases), std::end(kReleases), bcd) != std::end(kReleases);
}

// 8 to 64 bytes for endpoint 0; 9 stands for 2^9 = 512 at SuperSpeed.
bool PlausibleEndpointZeroSize(std::uint8_t size) {
    return size == 8 || size == 16 || size == 32 || size == 64 || size == 9;
}

// Adds class, subclass and protocol from three consecutive bytes under the names the caller gives,
// since device, interface and association descriptors name them differently. Subclass and protocol
// are explained only for class 0x03, HID.
void AddClassTriple(Block& block, Bytes bytes, std::size_t p, const char* classField,
                    const char* subclassField, const char* protocolField) {
    const auto classCode = static_cast<std::uint8_t>(
        AddField(block, bytes, p, 1, classField, Style::Hex, ClassName(bytes[p])));
    const auto subclass =
        static_cast<std::uint8_t>(AddField(block, bytes, p + 1, 1, subclassField, Style::Hex));
    AddField(block, bytes, p + 2, 1, protocolField, Style::Hex);
    if (classCode == 0x03) {
        // The protocol was added last, so the subclass is the field before it. Adding another
        // field between these lines and the three calls above would put the meanings on the wrong
        // fields.
        block.fields[block.fields.size() - 2].meaning = HidSubclassName(subclass);
        SetMeaning(block, HidProtocolName(subclass, bytes[p + 2]));
    }
}

// Bit 6 tells self from bus power and bit 5 tells remote wakeup: 0xA0 gives "bus powered, remote
// wakeup". Bit 7 is not described here; ConfigurationHeaderAt requires it to be set.
std::string ConfigurationAttributes(std::uint8_t attributes) {
    std::string text = (attributes & 0x40) ? "self powered" : "bus powered";
    if (attributes & 0x20) text += ", remote wakeup";
    if (attributes & 0x1F) text += ", reserved bits set";
    return text;
}

// The low four bits are the endpoint number and bit 7 is the direction as the host sees it: 0x81
// is EP 1 IN, 0x02 is EP 2 OUT.
std::string EndpointAddress(std::uint8_t address) {
    char text[32];
    std::snprintf(text, sizeof text, "EP %u %s", address & 0x0Fu, (address & 0x80) ? "IN" : "OUT");
    return text;
}

// Bits 0 and 1 choose the transfer type. The bits above have a meaning only for isochronous
// endpoints, so they are left out for the others: 0x05 gives "Isochronous, Asynchronous, Data",
// 0x03 just "Interrupt".
std::string EndpointAttributes(std::uint8_t attributes) {
    static constexpr const char* kTypes[] = {"Control", "Isochronous", "Bulk", "Interrupt"};
    std::string text = kTypes[attributes & 3];
    if ((attributes & 3) == 1) {
        static constexpr const char* kSync[] = {"No Synchronization", "Asynchronous", "Adaptive",
                                                "Synchronous"};
        static constexpr const char* kUsage[] = {"Data", "Feedback", "Implicit feedback Data",
                                                 "Reserved usage"};
        // Masking with 3 keeps both indexes inside their four-entry tables, whatever the byte
        // holds.
        text +=
            std::string(", ") + kSync[(attributes >> 2) & 3] + ", " + kUsage[(attributes >> 4) & 3];
    }
    return text;
}

// Bits 0 to 10 are the size, bits 11 and 12 the extra transactions in a microframe. 0x1400
// therefore reads as 1024 bytes with 2 extra transactions, not as 5120 bytes.
std::string MaxPacketSize(std::uint16_t value) {
    char text[64];
    const unsigned extra = (value >> 11) & 3;
    if (extra == 0) {
        std::snprintf(text, sizeof text, "%u bytes", value & 0x7FFu);
    } else {
        std::snprintf(text, sizeof text, "%u bytes, %u extra transactions per microframe",
                      value & 0x7FFu, extra);
    }
    return text;
}

// Reads the 9 standard bytes. A shorter length is refused, and ConfigurationPartAt passes that
// nullopt on without falling back to raw bytes; a longer one is accepted and the excess kept raw.
std::optional<Block> InterfaceAt(Bytes bytes, std::size_t p, std::size_t length) {
    if (length < 9) return std::nullopt;
    Block block = Start(BlockKind::Interface, "Interface descriptor", p, length);
    AddHeader(block, bytes, p);
    AddField(block, bytes, p + 2, 1, "bInterfaceNumber", Style::Decimal);
    AddField(block, bytes, p + 3, 1, "bAlternateSetting", Style::Decimal);
    AddField(block, bytes, p + 4, 1, "bNumEndpoints", Style::Decimal);
    AddClassTriple(block, bytes, p + 5, "bInterfaceClass", "bInterfaceSubClass",
                   "bInterfaceProtocol");
    AddField(block, bytes, p + 8, 1, "iInterface", Style::Decimal,
             StringIndexMeaning(bytes[p + 8]));
    KeepRest(block, 9);
    return block;
}

// Groups several consecutive interfaces into one function, for example 2 interfaces from number 1
// on. Its class triple describes the function as a whole and sits one byte earlier than in an
// interface descriptor, at offset 4.
std::optional<Block> InterfaceAssociationAt(Bytes bytes, std::size_t p, std::size_t length) {
    if (length < 8) return std::nullopt;
    Block block =
        Start(BlockKind::InterfaceAssociation, "Interface association descriptor", p, length);
    AddHeader(block, bytes, p);
    AddField(block, bytes, p + 2, 1, "bFirstInterface", Style::Decimal);
    AddField(block, bytes, p + 3, 1, "bInterfaceCount", Style::Decimal);
    AddClassTriple(block, bytes, p + 4, "bFunctionClass", "bFunctionSubClass", "bFunctionProtocol");
    AddField(block, bytes, p + 7, 1, "iFunction", Style::Decimal, StringIndexMeaning(bytes[p + 7]));
    KeepRest(block, 8);
    return block;
}

std::optional<Block> EndpointAt(Bytes bytes, std::size_t p, std::size_t length) {
    const std::uint8_t address = bytes[p + 2];
    // Endpoint 0 has no descriptor, and bits 4 to 6 of the address are reserved: decoded all the
    // same, and found at fault by the checks.
    if (length < 7) return std::nullopt;
    Block block = Start(BlockKind::Endpoint, "Endpoint descriptor", p, length);
    AddHeader(block, bytes, p);
    AddField(block, bytes, p + 2, 1, "bEndpointAddress", Style::Hex, EndpointAddress(address));
    AddField(block, bytes, p + 3, 1, "bmAttributes", Style::Hex, EndpointAttributes(bytes[p + 3]));
    const auto packet = static_cast<std::uint16_t>(Read(bytes, p + 4, 2));
    AddField(block, bytes, p + 4, 2, "wMaxPacketSize", Style::Hex, MaxPacketSize(packet));
    AddField(block, bytes, p + 6, 1, "bInterval", Style::Decimal);
    // Tracks how far the fields reach, for KeepRest. A length of 8 has room for only one of the
    // two audio bytes, so it stays at 7 and the eighth byte is kept raw.
    std::size_t decoded = 7;
    // Audio 1.0 endpoints carry two more fields.
    if (length >= 9) {
        AddField(block, bytes, p + 7, 1, "bRefresh", Style::Decimal);
        AddField(block, bytes, p + 8, 1, "bSynchAddress", Style::Hex);
        decoded = 9;
    }
    KeepRest(block, decoded);
    return block;
}

// Recognizes a HID descriptor by its shape, because type 0x21 is used by others as well. A nullopt
// here makes ConfigurationPartAt keep the bytes under a vendor-specific title.
std::optional<Block> HidAt(Bytes bytes, std::size_t p, std::size_t length) {
    if (length < 9) return std::nullopt;
    // The count must be known before the length can be checked: one listed descriptor needs 9
    // bytes, two need 12. The test for 9 above already covers this byte and the first type at
    // offset 6.
    const std::size_t count = bytes[p + 5];
    // bLength is 6 plus 3 bytes for each class descriptor it lists; the first is the report
    // descriptor.
    if (count == 0 || length < 6 + 3 * count || bytes[p + 6] != kReport) return std::nullopt;
    Block block = Start(BlockKind::Hid, "HID descriptor", p, length);
    AddHeader(block, bytes, p);
    AddField(block, bytes, p + 2, 2, "bcdHID", Style::Bcd);
    AddField(block, bytes, p + 4, 1, "bCountryCode", Style::Decimal, HidCountryName(bytes[p + 4]));
    AddField(block, bytes, p + 5, 1, "bNumDescriptors", Style::Decimal);
    // Each round adds a type and then its length. AnnouncedReportLengths depends on these two
    // being neighbours and on their exact names.
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = p + 6 + 3 * i;
        AddField(block, bytes, at, 1, "bDescriptorType", Style::Hex, DescriptorTypeName(bytes[at]));
        AddField(block, bytes, at + 1, 2, "wDescriptorLength", Style::Decimal);
    }
    KeepRest(block, 6 + 3 * count);
    return block;
}

// Audio class descriptors (USB Audio 1.0 and 2.0): the fields of each subtype in order, as
// lsusb lists them. A size of 0 ends the fixed part; what follows is kept as bytes unless the
// subtype's own reader goes on.
struct AudioField {
    const char* name;
    std::size_t size;
    Style style;
};

// The fields start right after length, type and subtype, so the first one is at offset 3. Their
// sizes add up both to the minimum length and to the offsets, so a wrong size shifts every field
// after it.
struct AudioLayout {
    std::uint8_t subtype;
    const char* title;
    std::vector<AudioField> fields;
};

// Layouts for the control interface. The two audio versions share subtype numbers but not fields:
// an input terminal takes at least 12 bytes in 1.0 and 17 in 2.0, so picking the wrong version
// would misread the bytes. The tables are built on the first call and live until the program ends,
// so the returned reference stays valid.
const std::vector<AudioLayout>& AudioControl(bool version2) {
    static const std::vector<AudioLayout> kOne = {
        {0x01, "Audio control interface header",
         {{"bcdADC", 2, Style::Bcd}, {"wTotalLength", 2, Style::Decimal},
          {"bInCollection", 1, Style::Decimal}}},
        {0x02, "Audio input terminal",
         {{"bTerminalID", 1, Style::Decimal}, {"wTerminalType", 2, Style::Hex},
          {"bAssocTerminal", 1, Style::Decimal}, {"bNrChannels", 1, Style::Decimal},
          {"wChannelConfig", 2, Style::Hex}, {"iChannelNames", 1, Style::Decimal},
          {"iTerminal", 1, Style::Decimal}}},
        {0x03, "Audio output terminal",
         {{"bTerminalID", 1, Style::Decimal}, {"wTerminalType", 2, Style::Hex},
          {"bAssocTerminal", 1, Style::Decimal}, {"bSourceID", 1, Style::Decimal},
          {"iTerminal", 1, Style::Decimal}}},
        {0x04, "Audio mixer unit", {{"bUnitID", 1, Style::Decimal}, {"bNrInPins", 1, Style::Decimal}}},
        {0x05, "Audio selector unit",
         {{"bUnitID", 1, Style::Decimal}, {"bNrInPins", 1, Style::Decimal}}},
        {0x06, "Audio feature unit",
         {{"bUnitID", 1, Style::Decimal}, {"bSourceID", 1, Style::Decimal},
          {"bControlSize", 1, Style::Decimal}}},
    };
    // Clock sources, subtype 0x0A, are laid out only for 2.0. A subtype absent from the table in
    // use makes AudioAt return nullopt, and its bytes are then kept undecoded.
    static const std::vector<AudioLayout> kTwo = {
        {0x01, "Audio control interface header",
         {{"bcdADC", 2, Style::Bcd}, {"bCategory", 1, Style::Hex},
          {"wTotalLength", 2, Style::Decimal}, {"bmControls", 1, Style::Hex}}},
        {0x02, "Audio input terminal",
         {{"bTerminalID", 1, Style::Decimal}, {"wTerminalType", 2, Style::Hex},
          {"bAssocTerminal", 1, Style::Decimal}, {"bCSourceID", 1, Style::Decimal},
          {"bNrChannels", 1, Style::Decimal}, {"bmChannelConfig", 4, Style::Hex},
          {"iChannelNames", 1, Style::Decimal}, {"bmControls", 2, Style::Hex},
          {"iTerminal", 1, Style::Decimal}}},
        {0x03, "Audio output terminal",
         {{"bTerminalID", 1, Style::Decimal}, {"wTerminalType", 2, Style::Hex},
          {"bAssocTerminal", 1, Style::Decimal}, {"bSourceID", 1, Style::Decimal},
          {"bCSourceID", 1, Style::Decimal}, {"bmControls", 2, Style::Hex},
          {"iTerminal", 1, Style::Decimal}}},
        {0x04, "Audio mixer unit", {{"bUnitID", 1, Style::Decimal}, {"bNrInPins", 1, Style::Decimal}}},
        {0x05, "Audio selector unit",
         {{"bUnitID", 1, Style::Decimal}, {"bNrInPins", 1, Style::Decimal}}},
        {0x06, "Audio feature unit",
         {{"bUnitID", 1, Style::Decimal}, {"bSourceID", 1, Style::Decimal}}},
        {0x0A, "Audio clock source",
         {{"bClockID", 1, Style::Decimal}, {"bmAttributes", 1, Style::Hex},
          {"bmControls", 1, Style::Hex}, {"bAssocTerminal", 1, Style::Decimal},
          {"iClockSource", 1, Style::Decimal}}},
    };
    return version2 ? kTwo : kOne;
}

// Layouts for streaming interfaces. The subtypes are numbered separately from those of the control
// interface: 0x02 is a format type here and an input terminal there. That is why AudioAt chooses
// the table by subclass before it looks at the subtype.
const std::vector<AudioLayout>& AudioStreaming(bool version2) {
    static const std::vector<AudioLayout> kOne = {
        {0x01, "Audio streaming interface",
         {{"bTerminalLink", 1, Style::Decimal}, {"bDelay", 1, Style::Decimal},
          {"wFormatTag", 2, Style::Hex}}},
        {0x02, "Audio format type",
         {{"bFormatType", 1, Style::Decimal}, {"bNrChannels", 1, Style::Decimal},
          {"bSubframeSize", 1, Style::Decimal}, {"bBitResolution", 1, Style::Decimal},
          {"bSamFreqType", 1, Style::Decimal}}},
    };
    // The 2.0 format type has no sample rates in it, so its layout ends at the bit resolution and
    // AudioAt reads rates for 1.0 alone.
    static const std::vector<AudioLayout> kTwo = {
        {0x01, "Audio streaming interface",
         {{"bTerminalLink", 1, Style::Decimal}, {"bmControls", 1, Style::Hex},
          {"bFormatType", 1, Style::Decimal}, {"bmFormats", 4, Style::Hex},
          {"bNrChannels", 1, Style::Decimal}, {"bmChannelConfig", 4, Style::Hex},
          {"iChannelNames", 1, Style::Decimal}}},
        {0x02, "Audio format type",
         {{"bFormatType", 1, Style::Decimal}, {"bSubslotSize", 1, Style::Decimal},
          {"bBitResolution", 1, Style::Decimal}}},
    };
    return version2 ? kTwo : kOne;
}

// Layouts for the class-specific descriptor of an audio endpoint. Version 2.0 puts bmControls in
// second place, which moves the lock delay fields on by one byte.
const std::vector<AudioLayout>& AudioEndpoint(bool version2) {
    static const std::vector<AudioLayout> kOne = {
        {0x01, "Audio data endpoint",
         {{"bmAttributes", 1, Style::Hex}, {"bLockDelayUnits", 1, Style::Decimal},
          {"wLockDelay", 2, Style::Decimal}}},
    };
    static const std::vector<AudioLayout> kTwo = {
        {0x01, "Audio data endpoint",
         {{"bmAttributes", 1, Style::Hex}, {"bmControls", 1, Style::Hex},
          {"bLockDelayUnits", 1, Style::Decimal}, {"wLockDelay", 2, Style::Decimal}}},
    };
    return version2 ? kTwo : kOne;
}

// A class-specific descriptor of an audio interface, or nothing for one not laid out above.
std::optional<Block> AudioAt(Bytes bytes, std::size_t p, std::size_t length, std::uint8_t subclass,
                             std::uint8_t protocol) {
    if (length < 3) return std::nullopt;
    // The interface protocol carries the audio version: 0x20 selects 2.0, and any other value is
    // read as 1.0.
    const bool version2 = protocol == 0x20;
    // Type 0x25 belongs to an endpoint, and its table is chosen without regard to the subclass.
    // For type 0x24 the subclass decides, and one other than control (0x01) or streaming (0x02)
    // has no layout.
    const bool endpoint = bytes[p + 1] == 0x25;
    const std::vector<AudioLayout>* layouts = nullptr;
    if (endpoint) {
        layouts = &AudioEndpoint(version2);
    } else if (subclass == 0x01) {
        layouts = &AudioControl(version2);
    } else if (subclass == 0x02) {
        layouts = &AudioStreaming(version2);
    } else {
        return std::nullopt;
    }
    const std::uint8_t subtype = bytes[p + 2];
    for (const AudioLayout& layout : *layouts) {
        if (layout.subtype != subtype) continue;
        // Begins with the three bytes common to these descriptors and adds the fixed fields. For a
        // 1.0 format type that is 3 + 5 = 8. Checking the sum first means the loop below can read
        // every field without running past the length.
        std::size_t need = 3;
        for (const AudioField& field : layout.fields) need += field.size;
        if (length < need) return std::nullopt;
        Block block = Start(BlockKind::OtherDescriptor,
                            (std::string(layout.title) + (version2 ? " (Audio 2.0)" : " (Audio 1.0)")).c_str(),
                            p, length);
        AddHeader(block, bytes, p);
        AddField(block, bytes, p + 2, 1, "bDescriptorSubtype", Style::Hex);
        // Follows the end of what has been decoded. The rate loop goes on from it, and KeepRest
        // takes q - p as the decoded length.
        std::size_t q = p + 3;
        for (const AudioField& field : layout.fields) {
            AddField(block, bytes, q, field.size, field.name, field.style);
            q += field.size;
        }
        // A 1.0 format type I lists its sample rates, three bytes each.
        if (!endpoint && !version2 && subclass == 0x02 && subtype == 0x02 &&
            bytes[p + 3] == 1) {
            // A count of 0 means a continuous range, given as two entries, the lowest and the
            // highest rate. Otherwise the byte is the number of discrete rates.
            const std::size_t rates = bytes[p + 7] == 0 ? 2 : bytes[p + 7];
            // The second condition ends the list at the descriptor's end if it announces more
            // rates than it holds. With length 14 and two rates, q goes from 8 to 11 to 14 past p.
            // The bytes 80 BB 00 read as 48000.
            for (std::size_t i = 0; i < rates && q + 3 <= p + length; ++i, q += 3) {
                AddField(block, bytes, q, 3, "tSamFreq", Style::Decimal, "Hz");
            }
        }
        KeepRest(block, q - p);
        return block;
    }
    return std::nullopt;
}

// Names types that are recognized but not decoded further. An unlisted type shows its number, such
// as "Descriptor of type 0x41", so that it can still be told apart.
std::string OtherTitle(std::uint8_t type) {
    switch (type) {
        case 0x24:
            return "Class-specific interface descriptor";
        case 0x25:
            return "Class-specific endpoint descriptor";
        case 0x30:
            return "SuperSpeed endpoint companion descriptor";
        case 0x23:
            return "HID physical descriptor";
        default: {
            char text[48];
            std::snprintf(text, sizeof text, "Descriptor of type 0x%02X", type);
            return text;
        }
    }
}

// The fallback for a descriptor without a layout: two header fields, the rest raw. The caller must
// have made sure of two bytes, as ConfigurationPartAt does. An empty title means one is chosen
// from the type byte.
Block OtherAt(Bytes bytes, std::size_t p, std::size_t length, std::string title = {}) {
    Block block = Start(BlockKind::OtherDescriptor, "", p, length);
    block.title = title.empty() ? OtherTitle(bytes[p + 1]) : std::move(title);
    AddHeader(block, bytes, p);
    KeepRest(block, 2);
    return block;
}

// UTF-16LE text to UTF-8. False for text no device would send as a name: control characters,
// unpaired surrogates and noncharacters.
bool Utf16ToUtf8(Bytes bytes, std::size_t p, std::size_t units, std::string* out,
                 std::size_t* characters, bool* asciiOnly) {
    *characters = 0;
    *asciiOnly = true;
    // Text is appended to *out as it is decoded, so after a false return it may hold the beginning
    // of the string; StringDescriptorAt then drops the whole block.
    for (std::size_t i = 0; i < units; ++i) {
        std::uint32_t c = Read(bytes, p + 2 * i, 2);
        // A low surrogate is reached here only when no high one came before it, since a valid pair
        // is consumed together below.
        if (c >= 0xDC00 && c <= 0xDFFF) return false;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= units) return false;
            const std::uint32_t low = Read(bytes, p + 2 * (i + 1), 2);
            if (low < 0xDC00 || low > 0xDFFF) return false;
            // Each half carries 10 bits: D83D DE00 becomes 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. The extra step of i skips the second half, so the pair counts as one
            // character.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        }
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
        // The mask catches the last two code points of every plane, such as U+FFFE, U+FFFF and
        // U+1FFFE, in one test.
        if ((c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE) return false;
        if (c > 0x7E) *asciiOnly = false;
        // Picks the UTF-8 length by size, one to four bytes. For example U+00E9 takes the two-byte
        // branch and becomes C3 A9.
        if (c < 0x80) {
            *out += static_cast<char>(c);
        } else if (c < 0x800) {
            *out += static_cast<char>(0xC0 | (c >> 6));
            *out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *out += static_cast<char>(0xE0 | (c >> 12));
            *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *out += static_cast<char>(0xF0 | (c >> 18));
            *out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *out += static_cast<char>(0x80 | (c & 0x3F));
        }
        ++*characters;
    }
    return true;
}

// The script of a character beyond ASCII that device names are written in, or 0 for one they
// are not: Latin, Greek and Cyrillic, CJK with kana and full-width forms, Hangul.
int Script(std::uint32_t c) {
    // The numbers returned only serve to compare characters with each other in OneScript. General
    // punctuation counts with Latin, and Greek shares its number with Cyrillic.
    if ((c >= 0xA0 && c <= 0x24F) || (c >= 0x2000 && c <= 0x206F)) return 1;
    if (c >= 0x370 && c <= 0x4FF) return 2;
    if ((c >= 0x3000 && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FFF) ||
        (c >= 0xFF00 && c <= 0xFFEF)) {
        return 3;
    }
    if (c >= 0xAC00 && c <= 0xD7A3) return 4;
    return 0;
}

// Whether the text beyond ASCII keeps to one script; counts the ASCII letters and digits.
bool OneScript(Bytes bytes, std::size_t p, std::size_t units, std::size_t* asciiAlphanumerics) {
    // -1 means that no character beyond ASCII has been seen yet. It must differ from 0, which
    // Script returns for a character outside its ranges.
    int script = -1;
    *asciiAlphanumerics = 0;
    for (std::size_t i = 0; i < units; ++i) {
        // Works on single 16-bit units, not on whole characters. A surrogate half is in none of
        // the ranges of Script, so text with a character beyond U+FFFF gives false.
        const std::uint32_t c = Read(bytes, p + 2 * i, 2);
        if (c < 0x80) {
            if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
                ++*asciiAlphanumerics;
            }
            // ASCII goes with any script, so "USB" beside Hangul or kana does not count as a
            // mixture.
            continue;
        }
        const int s = Script(c);
        if (s == 0 || (script != -1 && s != script)) return false;
        script = s;
    }
    return true;
}

// Adds the capability's type and keeps its data raw. It does not compare the length with the size
// of the bytes; BosAt has done that before calling.
std::optional<Block> DeviceCapabilityAt(Bytes bytes, std::size_t p, std::size_t length) {
    if (length < 3 || bytes[p + 1] != kDeviceCapability) return std::nullopt;
    Block block = Start(BlockKind::DeviceCapability, "Device capability descriptor", p, length);
    AddHeader(block, bytes, p);
    AddField(block, bytes, p + 2, 1, "bDevCapabilityType", Style::Hex,
             DeviceCapabilityName(bytes[p + 2]));
    KeepRest(block, 3);
    return block;
}

}  // namespace

// Decodes a device descriptor, whole or only its first 8 bytes. The checks go beyond length and
// type so that chance bytes 18, 1 are not enough to pass as one.
std::optional<Block> DeviceDescriptorAt(Bytes bytes, std::size_t p, bool firstEightOnly) {
    const std::size_t length = firstEightOnly ? 8 : 18;
    // The length byte must be 18 in the short form too, because it states the full descriptor's
    // size, not how much of it was transferred.
    if (p + length > bytes.size() || bytes[p] != 18 || bytes[p + 1] != kDevice) return std::nullopt;
    const auto release = static_cast<std::uint16_t>(Read(bytes, p + 2, 2));
    if (!PlausibleUsbRelease(release) || !PlausibleEndpointZeroSize(bytes[p + 7])) {
        return std::nullopt;
    }
    // A device has at least one configuration. The byte is at offset 17, so this can be tested
    // only when the whole descriptor is there.
    if (!firstEightOnly && bytes[p + 17] == 0) return std::nullopt;

    Block block = Start(BlockKind::Device, "Device descriptor", p, length);
    if (firstEightOnly) block.note = "its first 8 bytes only, as a host first asks for them";
    AddHeader(block, bytes, p);
    AddField(block, bytes, p + 2, 2, "bcdUSB", Style::Bcd);
    AddClassTriple(block, bytes, p + 4, "bDeviceClass", "bDeviceSubClass", "bDeviceProtocol");
    AddField(block, bytes, p + 7, 1, "bMaxPacketSize0", Style::Decimal,
             bytes[p + 7] == 9 ? "512 bytes (2^9)" : "");
    // Everything from the vendor ID on lies past the first 8 bytes, so a short block ends with
    // bMaxPacketSize0.
    if (firstEightOnly) return block;
    const auto vendor = static_cast<std::uint16_t>(Read(bytes, p + 8, 2));
    AddField(block, bytes, p + 8, 2, "idVendor", Style::Hex, VendorName(vendor));
    AddField(block, bytes, p + 10, 2, "idProduct", Style::Hex,
             ProductName(vendor, static_cast<std::uint16_t>(Read(bytes, p + 10, 2))));
    AddField(block, bytes, p + 12, 2, "bcdDevice", Style::Bcd);
    AddField(block, bytes, p + 14, 1, "iManufacturer", Style::Decimal,
             StringIndexMeaning(bytes[p + 14]));
    AddField(block, bytes, p + 15, 1, "iProduct", Style::Decimal,
             StringIndexMeaning(bytes[p + 15]));
    AddField(block, bytes, p + 16, 1, "iSerialNumber", Style::Decimal,
             StringIndexMeaning(bytes[p + 16]));
    AddField(block, bytes, p + 17, 1, "bNumConfigurations", Style::Decimal);
    return block;
}

// Describes how the device would work at its other speed. It resembles a device descriptor up to
// offset 7 but has no IDs or string indexes, so the number of configurations follows at offset 8.
std::optional<Block> DeviceQualifierAt(Bytes bytes, std::size_t p) {
    if (p + 10 > bytes.size() || bytes[p] != 10 || bytes[p + 1] != kDeviceQualifier) {
        return std::nullopt;
    }
    const auto release = static_cast<std::uint16_t>(Read(bytes, p + 2, 2));
    // Only high-speed capable devices have one; the last byte is reserved and zero.
    if (release < 0x0200 || !PlausibleUsbRelease(release) ||
        !PlausibleEndpointZeroSize(bytes[p + 7]) || bytes[p + 8] == 0 || bytes[p + 9] != 0) {
        return std::nullopt;
    }
    Block block = Start(BlockKind::DeviceQualifier, "Device qualifier descriptor", p, 10);
    AddHeader(block, bytes, p);
    AddField(block, bytes, p + 2, 2, "bcdUSB", Style::Bcd);
    AddClassTriple(block, bytes, p + 4, "bDeviceClass", "bDeviceSubClass", "bDeviceProtocol");
    AddField(block, bytes, p + 7, 1, "bMaxPacketSize0", Style::Decimal);
    AddField(block, bytes, p + 8, 1, "bNumConfigurations", Style::Decimal);
    AddField(block, bytes, p + 9, 1, "bReserved", Style::Decimal);
    return block;
}

// Decodes only the 9-byte header. wTotalLength counts the interfaces and endpoints after it as
// well, but it is not compared with the bytes present, and the block's length stays 9; the parts
// are read through ConfigurationPartAt.
std::optional<Block> ConfigurationHeaderAt(Bytes bytes, std::size_t p) {
    if (p + 9 > bytes.size() || bytes[p] != 9) return std::nullopt;
    const std::uint8_t type = bytes[p + 1];
    if (type != kConfiguration && type != kOtherSpeedConfiguration) return std::nullopt;
    const std::uint32_t total = Read(bytes, p + 2, 2);
    const std::uint8_t interfaces = bytes[p + 4];
    const std::uint8_t attributes = bytes[p + 7];
    // Every interface takes at least its 9-byte descriptor; bit 7 of the attributes is set and
    // bits 0 to 4 are reserved; configuration value 0 means "not configured".
    if (interfaces == 0 || total < 9u + 9u * interfaces || bytes[p + 5] == 0 ||
        (attributes & 0x80) == 0 || (attributes & 0x1F) != 0) {
        return std::nullopt;
    }
    Block block = Start(
        type == kConfiguration ? BlockKind::Configuration : BlockKind::OtherSpeedConfiguration,
        type == kConfiguration ? "Configuration descriptor"
                               : "Other-speed configuration descriptor",
        p, 9);
    AddHeader(block, bytes, p);
    AddField(block, bytes, p + 2, 2, "wTotalLength", Style::Decimal);
    AddField(block, bytes, p + 4, 1, "bNumInterfaces", Style::Decimal);
    AddField(block, bytes, p + 5, 1, "bConfigurationValue", Style::Decimal);
    AddField(block, bytes, p + 6, 1, "iConfiguration", Style::Decimal,
             StringIndexMeaning(bytes[p + 6]));
    AddField(block, bytes, p + 7, 1, "bmAttributes", Style::Hex,
             ConfigurationAttributes(attributes));
    char power[32];
    // The byte counts in steps of 2 mA, so 250 is shown as 500 mA.
    std::snprintf(power, sizeof power, "%u mA", 2u * bytes[p + 8]);
    AddField(block, bytes, p + 8, 1, "bMaxPower", Style::Decimal, power);
    return block;
}

// Reads one descriptor inside a configuration. The caller supplies the length and the class triple
// of the interface the descriptor belongs to; the triple is used only for types 0x24 and 0x25. A
// nullopt means that the bytes cannot be a part of a configuration, whereas an unknown type still
// gives a block.
std::optional<Block> ConfigurationPartAt(Bytes bytes, std::size_t p, std::size_t length,
                                         std::uint8_t interfaceClass,
                                         std::uint8_t interfaceSubclass,
                                         std::uint8_t interfaceProtocol) {
    // Two bytes are the least a descriptor has, and the type byte is read right after this. This
    // is also the one bounds check against the file for the part readers, which test only the
    // length.
    if (length < 2 || p + length > bytes.size()) return std::nullopt;
    switch (bytes[p + 1]) {
        case kInterface:
            return InterfaceAt(bytes, p, length);
        case kInterfaceAssociation:
            return InterfaceAssociationAt(bytes, p, length);
        case kEndpoint:
            return EndpointAt(bytes, p, length);
        case kHid:
            // Some vendors' own descriptors use type 0x21 too (the wired XInput-style
            // controllers' among them): one not shaped like a HID descriptor is kept as bytes.
            if (auto hid = HidAt(bytes, p, length)) return hid;
            return OtherAt(bytes, p, length, "Descriptor of type 0x21, not shaped like a HID "
                                             "descriptor (vendor-specific)");
        // Descriptors that a host asks for on their own never stand inside a configuration.
        case kDevice:
        case kConfiguration:
        case kString:
        case kDeviceQualifier:
        case kOtherSpeedConfiguration:
        case kBos:
        case kDeviceCapability:
        case kReport:
        case 0x00:
            return std::nullopt;
        case 0x24:
        case 0x25:
            // These types mean different things in each class, so the audio layouts apply only
            // inside an audio interface. If AudioAt finds no layout that fits, the descriptor is
            // still kept as raw bytes.
            if (interfaceClass == 0x01) {
                if (auto audio = AudioAt(bytes, p, length, interfaceSubclass, interfaceProtocol)) {
                    return audio;
                }
            }
            return OtherAt(bytes, p, length);
        default:
            return OtherAt(bytes, p, length);
    }
}

// Decodes text or a language list. Without a descriptor just before it there is less to go by, so
// short or unusual text is refused unless afterDescriptor is set.
std::optional<Block> StringDescriptorAt(Bytes bytes, std::size_t p, bool afterDescriptor) {
    if (p + 2 > bytes.size()) return std::nullopt;
    const std::size_t length = bytes[p];
    if (length < 2 || bytes[p + 1] != kString || p + length > bytes.size()) return std::nullopt;
    // Strings shorter than two characters, and odd lengths, only where a host asked for a
    // string: right after another descriptor.
    const bool odd = length % 2 != 0;
    if ((length < 4 || odd) && !afterDescriptor) return std::nullopt;
    // Whole 16-bit units after the two header bytes; the division drops an odd last byte. Length 2
    // gives none, which is an empty string and is accepted only after another descriptor.
    const std::size_t units = (length - 2) / 2;
    Block block = Start(BlockKind::String, "String descriptor", p, length);
    if (odd) block.note = "odd bLength: the last byte is half a character";

    // String descriptor 0 lists language IDs instead of text.
    bool languages = units > 0;
    // Every unit must be a language ID that LanguageName knows, and the first unknown one makes
    // the whole string text. The bytes 04 03 09 04 hold a single unit, 0x0409.
    for (std::size_t i = 0; i < units && languages; ++i) {
        languages =
            !LanguageName(static_cast<std::uint16_t>(Read(bytes, p + 2 + 2 * i, 2))).empty();
    }
    if (languages) {
        block.note = "string descriptor 0: the languages of the device's strings";
        AddHeader(block, bytes, p);
        for (std::size_t i = 0; i < units; ++i) {
            const auto id = static_cast<std::uint16_t>(Read(bytes, p + 2 + 2 * i, 2));
            block.languages.push_back(id);
            AddField(block, bytes, p + 2 + 2 * i, 2, "wLANGID", Style::Hex, LanguageName(id));
        }
        return block;
    }

    std::size_t characters = 0;
    bool ascii = true;
    if (!Utf16ToUtf8(bytes, p + 2, units, &block.text, &characters, &ascii)) return std::nullopt;
    if (ascii) {
        if (characters < 2 && !afterDescriptor) return std::nullopt;
    } else {
        std::size_t alphanumerics = 0;
        // Outside ASCII, mixed scripts are refused in either case. Without a descriptor before it,
        // the text also needs four characters, two of them ASCII letters or digits: "USB 장치" has
        // six and three and passes, while "장치" alone does not.
        if (!OneScript(bytes, p + 2, units, &alphanumerics) ||
            !(afterDescriptor || (alphanumerics >= 2 && characters >= 4))) {
            return std::nullopt;
        }
    }
    AddHeader(block, bytes, p);
    // The decoded part ends one byte short, so the odd last byte is kept raw.
    if (odd) KeepRest(block, length - 1);
    return block;
}

// Reads the BOS header together with all its capabilities, which become child blocks. The block's
// length is the total, so the entire set must be present, and one bad capability rejects it as a
// whole.
std::optional<Block> BosAt(Bytes bytes, std::size_t p) {
    if (p + 5 > bytes.size() || bytes[p] != 5 || bytes[p + 1] != kBos) return std::nullopt;
    const std::size_t total = Read(bytes, p + 2, 2);
    const std::size_t count = bytes[p + 4];
    // A capability needs at least 3 bytes, so two of them require a total of 11 or more.
    if (count == 0 || total < 5 + 3 * count || p + total > bytes.size()) return std::nullopt;
    Block block = Start(BlockKind::Bos, "BOS descriptor", p, total);
    AddHeader(block, bytes, p);
    AddField(block, bytes, p + 2, 2, "wTotalLength", Style::Decimal);
    AddField(block, bytes, p + 4, 1, "bNumDeviceCaps", Style::Decimal);
    // The capabilities fill the rest exactly, as many as announced.
    std::size_t q = p + 5;
    while (q < p + total) {
        const std::size_t length = bytes[q];
        // A length of 0 would leave q in place and the loop would never end. For a total of 22
        // with capabilities of 7 and 10 bytes, q goes from 5 to 12 to 22 past p and stops exactly
        // at the end.
        if (q + 2 > p + total || length == 0 || q + length > p + total) return std::nullopt;
        auto capability = DeviceCapabilityAt(bytes, q, length);
        if (!capability) return std::nullopt;
        block.children.push_back(std::move(*capability));
        q += length;
    }
    if (block.children.size() != count) return std::nullopt;
    return block;
}

// Takes the lengths from the fields of a block made by HidAt, not from the bytes, and returns them
// in the order listed. The result is empty if no report descriptor with a length above 0 is found.
std::vector<std::size_t> AnnouncedReportLengths(const Block& hidDescriptor) {
    std::vector<std::size_t> lengths;
    const auto& fields = hidDescriptor.fields;
    // The bound leaves room for the neighbour at i + 1 and also copes with an empty list. Index 1
    // is the header's own bDescriptorType, so the search begins after it; in a block from HidAt
    // the first pair is at indexes 5 and 6.
    for (std::size_t i = 0; i + 1 < fields.size(); ++i) {
        if (fields[i].name == "bDescriptorType" && i > 1 && fields[i].value == kReport &&
            fields[i + 1].name == "wDescriptorLength" && fields[i + 1].value > 0) {
            lengths.push_back(fields[i + 1].value);
        }
    }
    return lengths;
}

}  // namespace tarvik::inspect
