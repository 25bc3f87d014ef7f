/*
 * Judges decoded descriptors against USB rules and appends a finding for each breach. One pass
 * over the top-level blocks checks device, configuration and string descriptors on the spot, and
 * collects string indexes, announced report lengths and captured report lengths on the way. What
 * depends on several blocks is compared after that pass, because the block that answers a
 * reference may come later in the capture. The blocks themselves are only read, which keeps the
 * stored pointers to them valid; at the end the findings are sorted together with those already
 * present.
 */
#include "inspect/checks.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "inspect/counted.h"
#include "inspect/usb_descriptors.h"

namespace tarvik::inspect {
namespace {

// The result points into the block and is null when no field has the name, so a caller that
// dereferences it directly relies on the decoder having produced that field.
const Field* FieldNamed(const Block& block, const char* name) {
    for (const Field& field : block.fields) {
        if (field.name == name) return &field;
    }
    return nullptr;
}

// An absent field reads as 0, the same as a field that holds 0; use FieldNamed where the two must
// be told apart.
std::uint32_t ValueOf(const Block& block, const char* name) {
    const Field* field = FieldNamed(block, name);
    return field != nullptr ? field->value : 0;
}

std::string Hex2(std::uint32_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(value & 0xFF));
    return text;
}

// Serves one inspection and one call of run(): the counters, sets and pointers are never reset.
class Checker {
  public:
    Checker(std::span<const std::uint8_t> file, Inspection* inspection)
        : file_(file), inspection_(inspection) {}

    void run() {
        for (const Block& block : inspection_->enumerationData) {
            switch (block.kind) {
                case BlockKind::Device:
                    device(block);
                    break;
                case BlockKind::Configuration:
                case BlockKind::OtherSpeedConfiguration:
                    configuration(block);
                    break;
                case BlockKind::String:
                    string(block);
                    break;
                case BlockKind::Bos:
                    sawBos_ = true;
                    break;
                case BlockKind::ReportDescriptor:
                    reportLengths_.insert(block.length);
                    break;
                default:
                    break;
            }
        }
        // Both need the totals of the whole loop; run earlier, they would report strings and
        // report descriptors that simply come later in the capture.
        strings();
        announcedReports();
        if (usbRelease_ >= 0x0201 && !sawBos_ && firstDevice_ != nullptr) {
            const Field* field = FieldNamed(*firstDevice_, "bcdUSB");
            add(Severity::Note, "bos-missing", field->offset, 2,
                "bcdUSB " + field->shown + " but no BOS descriptor captured (hosts ask for one)");
        }
    }

  private:
    void add(Severity severity, const char* check, std::size_t offset, std::size_t length,
             std::string message) {
        inspection_->findings.push_back(
            Finding{severity, check, offset, length, std::move(message)});
    }

    void device(const Block& block) {
        // Leaving here also keeps a partial block from becoming firstDevice_, which run() and
        // strings() use to place their findings.
        if (block.fields.size() < 14) return;  // its first 8 bytes only
        if (firstDevice_ == nullptr) firstDevice_ = &block;
        usbRelease_ = ValueOf(block, "bcdUSB");
        const Field* packet = FieldNamed(block, "bMaxPacketSize0");
        // From USB 3.0 on the field is an exponent, 2^9 = 512. Below that it is the size in bytes
        // (8, 16, 32 or 64), so 9 fits only the newer meaning.
        if (usbRelease_ >= 0x0300 && packet->value != 9) {
            add(Severity::Error, "device-max-packet-size0", packet->offset, 1,
                "bMaxPacketSize0 " + packet->shown + " on a USB " +
                    FieldNamed(block, "bcdUSB")->shown + " device: SuperSpeed needs 9 (512)");
        } else if (usbRelease_ < 0x0300 && packet->value == 9) {
            add(Severity::Error, "device-max-packet-size0", packet->offset, 1,
                "bMaxPacketSize0 9 is valid at SuperSpeed only");
        }
        // Index 0 means that the device has no such string, so it must not count as a reference.
        for (const char* name : {"iManufacturer", "iProduct", "iSerialNumber"}) {
            if (const std::uint32_t index = ValueOf(block, name); index != 0) {
                stringIndexes_.insert(index);
            }
        }
        if (ValueOf(block, "bNumConfigurations") > 1) {
            const Field* field = FieldNamed(block, "bNumConfigurations");
            add(Severity::Note, "device-configurations", field->offset, 1,
                "device has " + field->shown + " configurations; hosts use the first");
        }
    }

    // The children are a flat list in which an endpoint belongs to the latest interface before it.
    // The method therefore keeps one interface open, counts its endpoints, and settles the count
    // when the next interface arrives or the list ends.
    void configuration(const Block& block) {
        const std::uint32_t value = ValueOf(block, "bConfigurationValue");
        const std::uint32_t interfaces = ValueOf(block, "bNumInterfaces");
        const std::string config = "config " + std::to_string(value);
        if (const std::uint32_t index = ValueOf(block, "iConfiguration"); index != 0) {
            stringIndexes_.insert(index);
        }
        const std::uint32_t attributes = ValueOf(block, "bmAttributes");
        const Field* power = FieldNamed(block, "bMaxPower");
        // Bit 6 marks a self-powered configuration, which is exempt. The limit is in steps of 2
        // mA: 250 is exactly 500 mA and passes, 251 is reported as 502 mA.
        if ((attributes & 0x40) == 0 && power != nullptr && power->value > 250) {
            add(Severity::Warning, "config-max-power", power->offset, 1,
                config + " draws " + std::to_string(2 * power->value) +
                    " mA from the bus, more than the 500 mA it may");
        }

        std::map<std::uint32_t, std::uint32_t> endpointOwner;  // address -> interface number
        // The (interface number, alternate setting) pairs met so far; they reveal duplicates
        // during the walk and a missing alternate setting 0 after it.
        std::set<std::pair<std::uint32_t, std::uint32_t>> settings;
        const Block* interface = nullptr;
        std::size_t endpoints = 0;
        auto closeInterface = [&] {
            // Nothing is open when the first interface arrives, or at the end of a configuration
            // without interfaces.
            if (interface == nullptr) return;
            const Field* declared = FieldNamed(*interface, "bNumEndpoints");
            if (declared->value != endpoints) {
                add(Severity::Error, "interface-endpoint-count", declared->offset, 1,
                    config + " interface " + std::to_string(ValueOf(*interface, "bInterfaceNumber")) +
                        " altsetting " + std::to_string(ValueOf(*interface, "bAlternateSetting")) +
                        " has " + Counted(endpoints, "endpoint descriptor") +
                        ", different from the interface descriptor's value: " + declared->shown);
            }
            // Fifteen endpoint numbers in two directions make 30; endpoint 0 is not counted.
            if (declared->value > 30) {
                add(Severity::Error, "interface-endpoints-many", declared->offset, 1,
                    config + " interface " + std::to_string(ValueOf(*interface, "bInterfaceNumber")) +
                        " has " + declared->shown + " endpoints, more than the 30 there may be");
            }
        };
        for (const Block& part : block.children) {
            switch (part.kind) {
                case BlockKind::Interface: {
                    // Must run before the next two assignments, which overwrite the pointer and
                    // the count it compares.
                    closeInterface();
                    interface = &part;
                    endpoints = 0;
                    const std::uint32_t number = ValueOf(part, "bInterfaceNumber");
                    const std::uint32_t alternate = ValueOf(part, "bAlternateSetting");
                    if (const std::uint32_t index = ValueOf(part, "iInterface"); index != 0) {
                        stringIndexes_.insert(index);
                    }
                    // Numbers start at 0, so with bNumInterfaces 2 an interface number 2 is
                    // reported with "max is 1". The message treats 0 interfaces separately because
                    // the unsigned subtraction would wrap.
                    if (number >= interfaces) {
                        const Field* field = FieldNamed(part, "bInterfaceNumber");
                        add(Severity::Warning, "interface-number", field->offset, 1,
                            config + " has an invalid interface number: " +
                                std::to_string(number) + " but max is " +
                                std::to_string(interfaces == 0 ? 0 : interfaces - 1));
                    }
                    // Several alternate settings of one interface are normal; only a repeated pair
                    // is a duplicate.
                    if (!settings.insert({number, alternate}).second) {
                        const Field* field = FieldNamed(part, "bAlternateSetting");
                        add(Severity::Error, "interface-duplicate", field->offset, 1,
                            config + " has a duplicate interface " + std::to_string(number) +
                                " altsetting " + std::to_string(alternate));
                    }
                    if (part.length != 9) lengthFinding(part, 9);
                    break;
                }
                case BlockKind::Endpoint:
                    ++endpoints;
                    endpoint(part, config, interface, &endpointOwner);
                    break;
                case BlockKind::InterfaceAssociation: {
                    const Field* count = FieldNamed(part, "bInterfaceCount");
                    if (count->value < 2) {
                        add(Severity::Note, "iad-interface-count", count->offset, 1,
                            "interface association of " + Counted(count->value, "interface") +
                                ": one is the least that needs none");
                    }
                    break;
                }
                case BlockKind::Hid:
                    // One HID descriptor may announce several lengths. Each is kept with its
                    // descriptor so that announcedReports() can place a finding on the right
                    // field.
                    for (std::size_t length : AnnouncedReportLengths(part)) {
                        announced_.push_back({&part, length});
                    }
                    break;
                default:
                    break;
            }
        }
        // The last interface has no successor to close it, so its endpoint count is checked here.
        closeInterface();
        // Interfaces numbered 0 to bNumInterfaces - 1 each need their alternate setting 0.
        for (std::uint32_t number = 0; number < interfaces && number < 32; ++number) {
            if (settings.empty()) break;
            bool any = false;
            bool zero = false;
            for (const auto& [n, alternate] : settings) {
                if (n != number) continue;
                any = true;
                zero = zero || alternate == 0;
            }
            // A number with no interface at all is passed over here; the scan reports a wrong
            // interface count itself. With the pairs (0,0) and (1,1), interface 1 is reported.
            if (any && !zero) {
                add(Severity::Warning, "interface-altsetting-zero", block.offset, 9,
                    config + " interface " + std::to_string(number) + " has no altsetting 0");
            }
        }
    }

    // `interface` may be null when no interface came before the endpoint; the interface and
    // altsetting numbers then read as 0.
    void endpoint(const Block& part, const std::string& config, const Block* interface,
                  std::map<std::uint32_t, std::uint32_t>* owner) {
        const Field* address = FieldNamed(part, "bEndpointAddress");
        const Field* packet = FieldNamed(part, "wMaxPacketSize");
        const Field* interval = FieldNamed(part, "bInterval");
        const std::uint32_t number = interface ? ValueOf(*interface, "bInterfaceNumber") : 0;
        const std::string where =
            config + " interface " + std::to_string(number) + " altsetting " +
            std::to_string(interface ? ValueOf(*interface, "bAlternateSetting") : 0) +
            " endpoint " + Hex2(address->value);
        // The low four bits are the endpoint number, bits 4 to 6 are reserved and bit 7 is the
        // direction. So 0x81 passes, 0x80 is endpoint 0, and 0x91 has a reserved bit set.
        if ((address->value & 0x0F) == 0 || (address->value & 0x70) != 0) {
            add(Severity::Error, "endpoint-address", address->offset, 1,
                config + " interface " + std::to_string(number) +
                    " has an invalid endpoint with address " + Hex2(address->value) +
                    (address->value & 0x70 ? " (reserved bits set)" : " (endpoint 0)"));
        }
        // insert() keeps the first owner of an address. Alternate settings of one interface may
        // share 0x81 without a finding, but the same address in another interface is reported with
        // the first owner's number.
        const auto [it, added] = owner->insert({address->value, number});
        if (!added && it->second != number) {
            add(Severity::Warning, "endpoint-duplicate", address->offset, 1,
                config + " interface " + std::to_string(number) +
                    " has a duplicate endpoint with address " + Hex2(address->value) +
                    " (interface " + std::to_string(it->second) + " has it too)");
        }
        // Transfer types: 0 control, 1 isochronous, 2 bulk, 3 interrupt.
        const std::uint32_t type = ValueOf(part, "bmAttributes") & 3;
        // Only the low 11 bits are the size; bits 11 and 12 give extra transactions per
        // microframe. 0x1400 therefore means a size of 1024.
        const std::uint32_t size = packet->value & 0x7FF;
        if (size == 0 && type != 0) {
            add(type == 3 ? Severity::Error : Severity::Warning, "endpoint-max-packet-zero",
                packet->offset, 2, where + " has invalid wMaxPacketSize 0");
        }
        if (packet->value & 0xE000) {
            add(Severity::Warning, "endpoint-max-packet-reserved", packet->offset, 2,
                where + " has reserved bits set in wMaxPacketSize " + packet->shown);
        }
        // Interrupt and isochronous endpoints are polled periodically, so only their interval is
        // judged.
        if (type == 3 && interval->value == 0) {
            add(Severity::Error, "endpoint-interval", interval->offset, 1,
                where + " has an invalid bInterval 0");
        } else if (type == 1 && (interval->value == 0 || interval->value > 16)) {
            add(Severity::Warning, "endpoint-interval", interval->offset, 1,
                where + " has an invalid bInterval " + interval->shown + " (1 to 16 for isochronous)");
        }
        // Audio class endpoints use a 9-byte form with two more fields, so both lengths are
        // accepted.
        if (part.length != 7 && part.length != 9) lengthFinding(part, 7);
    }

    // The finding covers one byte at the descriptor's start, because bLength is the first byte.
    void lengthFinding(const Block& part, std::size_t expected) {
        add(Severity::Warning, "descriptor-length", part.offset, 1,
            part.title + " has bLength " + std::to_string(part.length) + ", expected " +
                std::to_string(expected));
    }

    void string(const Block& block) {
        // A block with languages is string descriptor 0. It holds no text, so it must not add to
        // the text count.
        if (!block.languages.empty()) {
            sawLanguages_ = true;
            return;
        }
        ++textStrings_;
        if (firstText_ == nullptr) firstText_ = &block;
        // Two header bytes and two bytes for each UTF-16 unit always make an even length: "Hi"
        // takes 2 + 4 = 6.
        if (block.length % 2 != 0) {
            add(Severity::Warning, "string-odd-length", block.offset, 1,
                "string descriptor has odd bLength " + std::to_string(block.length));
        }
    }

    void strings() {
        if (firstText_ != nullptr && !sawLanguages_) {
            add(Severity::Warning, "string-zero-missing", firstText_->offset, firstText_->length,
                "string descriptors without string descriptor 0 (the language list)");
        }
        // A string descriptor does not carry its own index, so only the numbers can be compared:
        // indexes 1, 2 and 3 with two texts captured give "3 strings, 2 captured".
        if (firstDevice_ != nullptr && textStrings_ < stringIndexes_.size()) {
            add(Severity::Note, "string-missing", firstDevice_->offset, firstDevice_->length,
                "descriptors refer to " + Counted(stringIndexes_.size(), "string") + ", " +
                    std::to_string(textStrings_) + " captured");
        }
    }

    void announcedReports() {
        for (const auto& [hid, length] : announced_) {
            // Lengths are matched as a set, so one captured report descriptor satisfies every
            // announcement of its length.
            if (reportLengths_.count(length) != 0) continue;
            const Field* field = nullptr;
            for (const Field& f : hid->fields) {
                // Finds the field that holds this length, so that the finding points at it; if
                // several hold the same value, the last is used.
                if (f.name == "wDescriptorLength" && f.value == length) field = &f;
            }
            if (field == nullptr) continue;
            add(Severity::Warning, "report-length", field->offset, 2,
                "HID descriptor announces a report descriptor of " + Counted(length, "byte") +
                    ", none of that length captured");
        }
    }

    std::span<const std::uint8_t> file_;
    Inspection* inspection_;
    const Block* firstDevice_ = nullptr;
    // Taken from the latest full device descriptor, whereas firstDevice_ keeps the first.
    std::uint32_t usbRelease_ = 0;
    bool sawBos_ = false;
    bool sawLanguages_ = false;
    std::size_t textStrings_ = 0;
    const Block* firstText_ = nullptr;
    // A set, so that a string which several descriptors refer to counts once.
    std::set<std::uint32_t> stringIndexes_;
    std::set<std::size_t> reportLengths_;
    std::vector<std::pair<const Block*, std::size_t>> announced_;
};

}  // namespace

void CheckInspection(std::span<const std::uint8_t> file, Inspection* inspection) {
    Checker(file, inspection).run();
    // Stable, so findings at the same offset keep the order in which they were added: those of the
    // scan stay ahead of those made here.
    std::stable_sort(inspection->findings.begin(), inspection->findings.end(),
                     [](const Finding& a, const Finding& b) { return a.offset < b.offset; });
}

}  // namespace tarvik::inspect
