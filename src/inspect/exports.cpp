/*
 * Turns the enumeration descriptors of an inspected report into one of three export formats, built
 * whole in a string. Export picks the writer; each writer selects blocks from the inspection and
 * copies their raw bytes out of `file` by offset and length, so the two arguments must belong
 * together. The capture writer first turns blocks into Transfer records, then writes each one as a
 * submission and a completion. The other two write lines of text and explain through `why` when
 * the block they need is absent. Nothing is kept between calls.
 */
#include "inspect/exports.h"

#include <cstdio>
#include <set>
#include <vector>

#include "inspect/summary.h"
#include "inspect/usb_descriptors.h"

namespace tarvik::inspect {
namespace {

// What a host asked for to get each descriptor captured: one GET_DESCRIPTOR control transfer.
struct Transfer {
    std::uint8_t requestType = 0x80;  // device to host, standard, to the device
    std::uint16_t value = 0;          // descriptor type and index
    std::uint16_t index = 0;          // language ID for strings, interface for report descriptors
    // Where the descriptor's bytes lie in the file; the length is also written as the length the
    // host asked for.
    std::size_t offset = 0;
    std::size_t length = 0;
};

// Takes the first field of that name and gives 0 when there is none. A string index of 0 means "no
// string" in USB, so the code that collects indexes treats a missing field and an unused one
// alike.
std::uint32_t FieldValue(const Block& block, const char* name) {
    for (const Field& field : block.fields) {
        if (field.name == name) return field.value;
    }
    return 0;
}

// The transfers in the order of the capture. Strings are numbered by the indexes the
// descriptors refer to, in ascending order, as a host reads them; those beyond get the next
// numbers.
std::vector<Transfer> Transfers(const Inspection& inspection, std::span<const std::uint8_t> file) {
    // A set both sorts the indexes and drops repeats, so a string that two descriptors refer to is
    // numbered once.
    std::set<std::uint32_t> referenced;
    // US English, used when the capture holds no language table. All blocks are scanned before any
    // string gets its transfer, so the place of the table in the capture does not matter; with
    // several tables the last one counts.
    std::uint16_t language = 0x0409;
    for (const Block& block : inspection.enumerationData) {
        if (block.kind == BlockKind::Device) {
            for (const char* name : {"iManufacturer", "iProduct", "iSerialNumber"}) {
                if (const auto i = FieldValue(block, name)) referenced.insert(i);
            }
        }
        if (block.kind == BlockKind::Configuration) {
            if (const auto i = FieldValue(block, "iConfiguration")) referenced.insert(i);
            for (const Block& part : block.children) {
                if (part.kind == BlockKind::Interface) {
                    if (const auto i = FieldValue(part, "iInterface")) referenced.insert(i);
                }
            }
        }
        if (block.kind == BlockKind::String && !block.languages.empty()) {
            language = block.languages.front();
        }
    }
    std::vector<std::uint32_t> indexes(referenced.begin(), referenced.end());
    std::size_t nextString = 0;

    // Report descriptors go to the interface whose HID descriptor announced their length.
    const Summary summary = Summarize(inspection, file);

    std::vector<Transfer> transfers;
    for (const Block& block : inspection.enumerationData) {
        Transfer t;
        t.offset = block.offset;
        t.length = block.length;
        switch (block.kind) {
            case BlockKind::Device:
                // The high byte of the value is the descriptor type and the low byte its index, so
                // 0x0100 asks for device descriptor 0.
                t.value = 0x0100;
                break;
            case BlockKind::DeviceQualifier:
                t.value = 0x0600;
                break;
            case BlockKind::Configuration:
                t.value = 0x0200;
                break;
            case BlockKind::OtherSpeedConfiguration:
                t.value = 0x0700;
                break;
            case BlockKind::Bos:
                t.value = 0x0F00;
                break;
            case BlockKind::String:
                if (!block.languages.empty()) {
                    // The language table is string 0 and is asked for with language 0, so it uses
                    // up none of the collected indexes.
                    t.value = 0x0300;
                } else {
                    // With indexes 1, 2 and 5 and five strings, the first three get 1, 2 and 5,
                    // the fourth gets 5 + (3 - 3 + 1) = 6 and the fifth 7. With no indexes the
                    // first string gets 0 + (0 - 0 + 1) = 1.
                    const std::uint32_t index = nextString < indexes.size()
                                                    ? indexes[nextString]
                                                    : (indexes.empty() ? 0 : indexes.back()) +
                                                          (nextString - indexes.size() + 1);
                    ++nextString;
                    // The mask keeps a large index from changing the type byte above it.
                    t.value = static_cast<std::uint16_t>(0x0300 | (index & 0xFF));
                    t.index = language;
                }
                break;
            case BlockKind::ReportDescriptor: {
                t.requestType = 0x81;  // to an interface
                t.value = 0x2200;
                for (const InterfaceSummary& interface : summary.interfaces) {
                    // Matched by address, not by content: the summary has to point into this same
                    // inspection, and the loop has to hold the block by reference. Without a match
                    // the index stays 0.
                    if (interface.reportDescriptor == &block) {
                        t.index = static_cast<std::uint16_t>(interface.number);
                    }
                }
                break;
            }
            default:
                // Goes on with the next block of the loop, so kinds not listed above add no
                // transfer.
                continue;
        }
        transfers.push_back(t);
    }
    return transfers;
}

// Writes the low byte first whatever the byte order of the machine, and drops the bits above 16:
// 0x1234 becomes 34 12.
void Put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

// The low half goes first, so 0x1A2B3C4D becomes 4D 3C 2B 1A; from these bytes a pcapng reader
// learns the byte order of the section.
void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

void Put64(std::string& out, std::uint64_t v) {
    Put32(out, static_cast<std::uint32_t>(v));
    Put32(out, static_cast<std::uint32_t>(v >> 32));
}

// A pcapng block: type, total length, body padded to 4 bytes, total length again.
void Block32(std::string& out, std::uint32_t type, const std::string& body) {
    // A body of 5 bytes is padded to 8 and gives a total of 12 + 8 = 20, where 12 covers the type
    // and the two length words.
    std::string padded = body;
    while (padded.size() % 4 != 0) padded += '\0';
    const auto total = static_cast<std::uint32_t>(12 + padded.size());
    Put32(out, type);
    Put32(out, total);
    out += padded;
    Put32(out, total);
}

// The 64-byte usbmon header (Documentation/usb/usbmon.rst, the binary "mmapped" form) of a
// control transfer on endpoint 0 of device 1 on bus 1.
std::string UsbmonPacket(std::uint64_t id, bool submission, const Transfer& t,
                         std::span<const std::uint8_t> data, std::uint32_t seconds) {
    std::string p;
    // The order and width of the fields are fixed: 40 bytes up to the captured length, 8 of setup
    // packet and 16 more make 64, and the data follows directly.
    Put64(p, id);
    p += submission ? 'S' : 'C';
    p += static_cast<char>(2);     // control
    p += static_cast<char>(0x80);  // endpoint 0, IN
    p += static_cast<char>(1);     // device address
    Put16(p, 1);                   // bus
    p += submission ? '\0' : '-';  // setup packet present on the submission only
    p += submission ? '<' : '\0';  // data: to come on the submission, present on completion
    Put64(p, seconds);
    Put32(p, 0);  // microseconds
    Put32(p, submission ? static_cast<std::uint32_t>(-115) : 0);  // -EINPROGRESS, then done
    // This length is what was asked for on the submission and what arrived on the completion. The
    // next one counts the data bytes behind this header, so it is 0 on the submission.
    Put32(p, static_cast<std::uint32_t>(submission ? t.length : data.size()));
    Put32(p, static_cast<std::uint32_t>(submission ? 0 : data.size()));
    if (submission) {
        p += static_cast<char>(t.requestType);
        p += static_cast<char>(0x06);  // GET_DESCRIPTOR
        Put16(p, t.value);
        Put16(p, t.index);
        Put16(p, static_cast<std::uint32_t>(t.length));
    } else {
        // Zeros hold the place of the setup packet, so that the fields behind it keep their
        // offsets.
        p.append(8, '\0');
    }
    Put32(p, 0);  // interval
    Put32(p, 0);  // start frame
    Put32(p, 0);  // transfer flags
    Put32(p, 0);  // iso descriptors
    if (!submission) p.append(reinterpret_cast<const char*>(data.data()), data.size());
    return p;
}

// Writes the section header and the interface description, which a reader needs before any packet,
// then two packets per transfer. Without transfers the result still holds those two leading
// blocks.
std::string Pcapng(const Inspection& inspection, std::span<const std::uint8_t> file) {
    std::string out;
    std::string shb;
    Put32(shb, 0x1A2B3C4D);  // byte-order magic
    Put16(shb, 1);
    Put16(shb, 0);
    Put64(shb, ~std::uint64_t{0});  // section length not given
    Block32(out, 0x0A0D0D0A, shb);
    std::string idb;
    Put16(idb, 220);  // LINKTYPE_USB_LINUX_MMAPPED
    Put16(idb, 0);
    Put32(idb, 0);  // no snapshot length limit
    Block32(out, 0x00000001, idb);

    std::uint64_t id = 1;
    std::uint32_t seconds = 1;
    for (const Transfer& t : Transfers(inspection, file)) {
        // subspan does not check its arguments, so the offset and length of a block have to lie
        // inside the file.
        const auto data = file.subspan(t.offset, t.length);
        // Both packets carry the same id, by which a reader pairs the completion with its
        // submission.
        for (bool submission : {true, false}) {
            const std::string packet = UsbmonPacket(id, submission, t, data, seconds);
            std::string epb;
            Put32(epb, 0);  // interface
            // Microseconds, the default unit of pcapng: the first transfer is submitted at 1000000
            // and completed at 1001000, the second submitted at 2000000. The format wants the high
            // word before the low one, so Put64 would not do here.
            const std::uint64_t micro = std::uint64_t{seconds} * 1000000 + (submission ? 0 : 1000);
            Put32(epb, static_cast<std::uint32_t>(micro >> 32));
            Put32(epb, static_cast<std::uint32_t>(micro));
            // Captured and original length are equal because no packet is cut. They leave out the
            // padding Block32 adds, which is how a reader tells the packet from its padding.
            Put32(epb, static_cast<std::uint32_t>(packet.size()));
            Put32(epb, static_cast<std::uint32_t>(packet.size()));
            epb += packet;
            Block32(out, 0x00000006, epb);
        }
        ++id;
        ++seconds;
    }
    return out;
}

// The separator goes between bytes only, so no bytes give an empty string.
std::string Hex(std::span<const std::uint8_t> bytes, const char* separator) {
    std::string out;
    char two[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) out += separator;
        std::snprintf(two, sizeof two, "%02x", bytes[i]);
        out += two;
    }
    return out;
}

// Text for a one-line attribute: what is not printable ASCII becomes '?'.
std::string Printable(const std::string& text) {
    std::string out;
    for (char c : text) out += (c >= 0x20 && c < 0x7F) ? c : '?';
    return out;
}

std::string Umockdev(const Inspection& inspection, std::span<const std::uint8_t> file,
                     std::string* why) {
    const Block* device = nullptr;
    const Block* configuration = nullptr;
    std::vector<std::string> strings;
    for (const Block& block : inspection.enumerationData) {
        // A complete device descriptor has 14 fields; a block with fewer is passed over, and the
        // first complete one is kept.
        if (block.kind == BlockKind::Device && block.fields.size() >= 14 && device == nullptr) {
            device = &block;
        }
        if (block.kind == BlockKind::Configuration && configuration == nullptr &&
            !block.children.empty()) {
            configuration = &block;
        }
        // The language table is left out, so that strings[0] is the first real text.
        if (block.kind == BlockKind::String && block.languages.empty()) {
            strings.push_back(block.text);
        }
    }
    if (device == nullptr) {
        *why = "it holds no whole device descriptor";
        return {};
    }
    char text[160];
    std::string out;
    const unsigned vendor = FieldValue(*device, "idVendor");
    const unsigned product = FieldValue(*device, "idProduct");
    const unsigned release = FieldValue(*device, "bcdDevice");
    // The sysfs of a device on port 1 of bus 1, address 2, as udev reports it.
    out += "P: /devices/pci0000:00/0000:00:14.0/usb1/1-1\n";
    out += "N: bus/usb/001/002\n";
    out += "E: DEVNAME=/dev/bus/usb/001/002\n";
    out += "E: DEVTYPE=usb_device\n";
    out += "E: DRIVER=usb\n";
    // This line has no leading zeros while idVendor below has four digits: 0x0123 is written 123
    // here and 0123 there.
    std::snprintf(text, sizeof text, "E: PRODUCT=%x/%x/%x\n", vendor, product, release);
    out += text;
    std::snprintf(text, sizeof text, "E: TYPE=%u/%u/%u\n", FieldValue(*device, "bDeviceClass"),
                  FieldValue(*device, "bDeviceSubClass"), FieldValue(*device, "bDeviceProtocol"));
    out += text;
    // 189 is the major number of USB device nodes on Linux, and the minor follows from bus and
    // address: (1 - 1) * 128 + (2 - 1) = 1.
    out += "E: BUSNUM=001\nE: DEVNUM=002\nE: MAJOR=189\nE: MINOR=1\nE: SUBSYSTEM=usb\n";
    std::snprintf(text, sizeof text, "A: bDeviceClass=%02x\nA: bDeviceSubClass=%02x\n"
                  "A: bDeviceProtocol=%02x\n", FieldValue(*device, "bDeviceClass"),
                  FieldValue(*device, "bDeviceSubClass"), FieldValue(*device, "bDeviceProtocol"));
    out += text;
    std::snprintf(text, sizeof text, "A: idVendor=%04x\nA: idProduct=%04x\nA: bcdDevice=%04x\n",
                  vendor, product, release);
    out += text;
    std::snprintf(text, sizeof text, "A: bMaxPacketSize0=%u\nA: bNumConfigurations=%u\n",
                  FieldValue(*device, "bMaxPacketSize0"), FieldValue(*device, "bNumConfigurations"));
    out += text;
    if (configuration != nullptr) {
        // The power field is doubled because USB 2.0 counts it in units of 2 mA: 50 is written as
        // 100mA.
        std::snprintf(text, sizeof text,
                      "A: bConfigurationValue=%u\nA: bNumInterfaces=%2u\nA: bmAttributes=%02x\n"
                      "A: bMaxPower=%umA\n",
                      FieldValue(*configuration, "bConfigurationValue"),
                      FieldValue(*configuration, "bNumInterfaces"),
                      FieldValue(*configuration, "bmAttributes"),
                      2 * FieldValue(*configuration, "bMaxPower"));
        out += text;
    }
    const unsigned bcd = FieldValue(*device, "bcdUSB");
    // The version is binary-coded decimal, so printing it in hex gives its usual form: 0x0210
    // becomes " 2.10", with a space in front as padding.
    std::snprintf(text, sizeof text, "A: version=%2x.%02x\n", bcd >> 8, bcd & 0xFF);
    out += text;
    out += "A: busnum=1\nA: devnum=2\nA: devpath=1\n";
    // The speed is derived from the USB version the device states: 0x0210 gives 480 and 0x0110
    // gives 12.
    out += std::string("A: speed=") + (bcd >= 0x0300 ? "5000" : bcd >= 0x0200 ? "480" : "12") +
           "\n";
    // Names, where the strings in the capture are those the device descriptor refers to.
    if (!strings.empty() && FieldValue(*device, "iManufacturer") != 0) {
        out += "A: manufacturer=" + Printable(strings[0]) + "\n";
    }
    if (strings.size() > 1 && FieldValue(*device, "iProduct") != 0) {
        out += "A: product=" + Printable(strings[1]) + "\n";
    }
    // The kernel's descriptors file: the device descriptor and then the configurations.
    std::string descriptors = Hex(file.subspan(device->offset, device->length), "");
    if (configuration != nullptr) {
        descriptors += Hex(file.subspan(configuration->offset, configuration->length), "");
    }
    out += "H: descriptors=" + descriptors + "\n";
    return out;
}

std::string HidRecorder(const Inspection& inspection, std::span<const std::uint8_t> file,
                        std::string* why) {
    const Summary summary = Summarize(inspection, file);
    std::vector<const InterfaceSummary*> hid;
    for (const InterfaceSummary& interface : summary.interfaces) {
        if (interface.reportDescriptor != nullptr) hid.push_back(&interface);
    }
    // Report descriptors no HID descriptor claims are recorded too, as devices of their own.
    std::vector<const Block*> unclaimed;
    for (const Block& block : inspection.enumerationData) {
        if (block.kind != BlockKind::ReportDescriptor) continue;
        bool claimed = false;
        // Compared by address: a block counts as claimed only when an interface points at this
        // very one.
        for (const InterfaceSummary* interface : hid) claimed |= interface->reportDescriptor == &block;
        if (!claimed) unclaimed.push_back(&block);
    }
    if (hid.empty() && unclaimed.empty()) {
        *why = "it holds no HID report descriptor";
        return {};
    }
    std::string name = summary.productName.empty() ? "USB HID device" : summary.productName;
    // Captured strings go before the summary's product name: the second one when there are
    // several, otherwise the only one.
    if (!summary.strings.empty()) name = summary.strings.size() > 1 ? summary.strings[1] : summary.strings[0];
    std::string out = "# Recorded from a Tarvik test report: the report descriptors of its HID\n"
                      "# interfaces, without events.\n";
    int number = 0;
    const std::size_t total = hid.size() + unclaimed.size();
    // Appends one device to `out`. The D line, which numbers the devices from 0, is written only
    // when there is more than one.
    auto device = [&](const Block& report, unsigned interface) {
        char text[96];
        if (total > 1) out += "D: " + std::to_string(number) + "\n";
        ++number;
        out += "N: " + Printable(name) + "\n";
        std::snprintf(text, sizeof text, "P: usb-tarvik-report-1/input%u\n", interface);
        out += text;
        // 3 is the number of the USB bus type in Linux input.
        std::snprintf(text, sizeof text, "I: 3 %04x %04x\n", summary.vendorId, summary.productId);
        out += text;
        out += "R: " + std::to_string(report.length) + " " +
               Hex(file.subspan(report.offset, report.length), " ") + "\n";
    };
    for (const InterfaceSummary* interface : hid) device(*interface->reportDescriptor, interface->number);
    // No interface is known for these, so they are written as input0.
    for (const Block* report : unclaimed) device(*report, 0);
    return out;
}

}  // namespace

// The comparison is exact, case included.
std::optional<ExportFormat> ExportFormatNamed(std::string_view name) {
    if (name == "pcapng") return ExportFormat::Pcapng;
    if (name == "umockdev") return ExportFormat::Umockdev;
    if (name == "hid-recorder") return ExportFormat::HidRecorder;
    return std::nullopt;
}

// The umockdev and hid-recorder writers set `*why` without testing the pointer, so it must not be
// null for them. The pcapng writer does not receive it and leaves its content as it was.
std::string Export(ExportFormat format, const Inspection& inspection,
                   std::span<const std::uint8_t> file, std::string* why) {
    switch (format) {
        case ExportFormat::Pcapng:
            return Pcapng(inspection, file);
        case ExportFormat::Umockdev:
            return Umockdev(inspection, file, why);
        case ExportFormat::HidRecorder:
            return HidRecorder(inspection, file, why);
    }
    return {};
}

}  // namespace tarvik::inspect
