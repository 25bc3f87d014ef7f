/*
 * Condenses an inspection into the device's identity, its strings and its interfaces, with the
 * size of each report and the number of buttons, axes and other usages. Summarize walks the blocks
 * twice, first collecting the device data and report descriptors, then pairing those descriptors
 * with the HID interfaces of one configuration. For each pair, ReadReportContents goes through the
 * raw descriptor bytes again, keeping the parser state that the decoded items do not hold.
 * ListSummary and SummaryJson only format the resulting Summary.
 */
#include "inspect/summary.h"

#include <algorithm>
#include <cstdio>

#include "hid/hid_items.h"
#include "inspect/counted.h"
#include "inspect/usb_descriptors.h"
#include "inspect/usb_names.h"

namespace tarvik::inspect {
namespace {

using hid::ItemType;

// Returns the first field of exactly this name. A missing field gives 0 and cannot be told from
// one that holds 0, so callers that care must check the block first.
std::uint32_t ValueOf(const Block& block, const char* name) {
    for (const Field& field : block.fields) {
        if (field.name == name) return field.value;
    }
    return 0;
}

// Gives the formatted form where the number would not read well, such as "1.10" for a version.
std::string ShownOf(const Block& block, const char* name) {
    for (const Field& field : block.fields) {
        if (field.name == name) return field.shown;
    }
    return {};
}

// The range ends before the hat switch (0x39), which therefore counts among the other usages.
bool IsAxis(std::uint32_t page, std::uint32_t usage) {
    // Generic Desktop X, Y, Z, Rx, Ry, Rz, Slider, Dial, Wheel; Simulation Controls' all.
    return (page == 0x01 && usage >= 0x30 && usage <= 0x38) || page == 0x02;
}

std::string Bits(std::uint32_t bits) {
    // Rounds up to whole bytes: 12 bits give (12 + 7) / 8 = 2. The sum is done in size_t so that,
    // where that is 64 bits wide, a total near the 32-bit limit does not wrap.
    return Counted(bits, "bit") + " (" + Counted((std::size_t{bits} + 7) / 8, "byte") + ")";
}

std::string Hex4(std::uint32_t value) {
    char text[12];
    std::snprintf(text, sizeof text, "0x%04X", value & 0xFFFF);
    return text;
}

}  // namespace

// Replays the items as a host's parser would: globals stay in force until changed, usages gather
// until the next main item, and each Input, Output or Feature adds to the report with the current
// ID. For example, Usage Page 0x09, usages 1 to 8, size 1, count 8 and a variable data Input add 8
// input bits and 8 buttons.
ReportContents ReadReportContents(std::span<const std::uint8_t> bytes, std::size_t offset,
                                  std::size_t length) {
    ReportContents contents;
    struct Globals {
        std::uint32_t page = 0;
        std::uint32_t size = 0;
        std::uint32_t count = 0;
        std::uint32_t id = 0;
    } globals;
    std::vector<Globals> stack;
    std::vector<std::uint32_t> usages;  // page << 16 | id
    std::uint32_t rangeMinimum = 0;
    const std::size_t end = offset + length;
    for (std::size_t q = offset; q < end;) {
        hid::Item item;
        // Reading ends at the first item that cannot be read or has the reserved type. What was
        // counted up to there is still returned.
        if (!hid::ReadItem(bytes, q, end, &item) || item.type == ItemType::Reserved) break;
        q += item.size;
        // A four-byte usage brings its own page in the upper half. A shorter one gets the current
        // page: usage 0x30 on page 0x01 becomes 0x00010030.
        auto full = [&](std::uint32_t data) {
            return item.dataSize == 4 ? data : (globals.page << 16) | (data & 0xFFFF);
        };
        if (item.type == ItemType::Global) {
            switch (item.tag) {
                case hid::global_tag::kUsagePage:
                    globals.page = item.data & 0xFFFF;
                    break;
                case hid::global_tag::kReportSize:
                    globals.size = item.data;
                    break;
                case hid::global_tag::kReportCount:
                    globals.count = item.data;
                    break;
                case hid::global_tag::kReportId:
                    globals.id = item.data;
                    break;
                case hid::global_tag::kPush:
                    stack.push_back(globals);
                    break;
                case hid::global_tag::kPop:
                    // A Pop without a matching Push leaves the globals as they are.
                    if (!stack.empty()) {
                        globals = stack.back();
                        stack.pop_back();
                    }
                    break;
                default:
                    break;
            }
        } else if (item.type == ItemType::Local) {
            if (item.tag == hid::local_tag::kUsage) usages.push_back(full(item.data));
            if (item.tag == hid::local_tag::kUsageMinimum) rangeMinimum = full(item.data);
            if (item.tag == hid::local_tag::kUsageMaximum) {
                const std::uint32_t maximum = full(item.data);
                // A range longer than any report could use is counted as far as the report goes.
                for (std::uint32_t u = rangeMinimum; u <= maximum && usages.size() < 4096; ++u) {
                    usages.push_back(u);
                    // At the highest value ++u would wrap to 0, still not above the maximum, and
                    // the loop would go on adding usages from the bottom up to the cap.
                    if (u == 0xFFFFFFFF) break;
                }
            }
        } else if (item.type == ItemType::Main) {
            const bool data = item.tag == hid::main_tag::kInput ||
                              item.tag == hid::main_tag::kOutput ||
                              item.tag == hid::main_tag::kFeature;
            if (data) {
                // Both factors can be full 32-bit values from the descriptor. In 32 bits, 0x10000
                // * 0x10000 would come out as 0.
                const std::uint64_t bits = std::uint64_t{globals.size} * globals.count;
                // ID 0 collects the fields that come with no Report ID in force, which ListSummary
                // shows as "(no ID)".
                ReportSize& size = contents.reports[globals.id];
                std::uint32_t& total = item.tag == hid::main_tag::kInput    ? size.inputBits
                                       : item.tag == hid::main_tag::kOutput ? size.outputBits
                                                                            : size.featureBits;
                // The total stops at the 32-bit maximum and does not wrap. The sum itself fits in
                // 64 bits even for the largest size and count.
                total = static_cast<std::uint32_t>(std::min<std::uint64_t>(total + bits, 0xFFFFFFFF));
                const bool constant = (item.data & 1) != 0;
                const bool variable = (item.data & 2) != 0;
                // Constant fields are padding: they add to the size but are no controls. Three
                // one-bit buttons and five constant bits make 8 bits and 3 buttons.
                if (!constant && !usages.empty()) {
                    if (variable) {
                        // Each value takes the next usage; the last one repeats.
                        const std::size_t n = std::min<std::size_t>(globals.count, 4096);
                        for (std::size_t i = 0; i < n; ++i) {
                            // With a count of 8 and a single usage, all 8 values count under that
                            // usage. With more usages than values, the surplus is not counted.
                            const std::uint32_t u = usages[std::min(i, usages.size() - 1)];
                            const std::uint32_t page = u >> 16;
                            if (page == 0x09) {
                                ++contents.buttons;
                            } else if (IsAxis(page, u & 0xFFFF)) {
                                ++contents.axes;
                            } else {
                                ++contents.others;
                            }
                        }
                    } else {
                        // In an array each value selects one of the listed usages, so the usages
                        // are counted and not the values. A keyboard's six key slots with usages 0
                        // to 101 add 102, and button usages land here too.
                        contents.others += usages.size();
                    }
                }
            }
            // Local items apply to one main item only. Clearing after collections as well keeps
            // the usage that names a collection from being counted as a control of the first field
            // in it.
            usages.clear();
        }
    }
    return contents;
}

// The result points into the blocks of `inspection` through reportDescriptor, so the inspection
// must outlive it and stay unchanged.
Summary Summarize(const Inspection& inspection, std::span<const std::uint8_t> file) {
    Summary summary;
    std::vector<const Block*> reports;
    for (const Block& block : inspection.enumerationData) {
        // A whole device descriptor has 14 fields. One that was cut short is passed over, so a
        // complete one later in the data is used; after that, further ones are ignored.
        if (block.kind == BlockKind::Device && block.fields.size() >= 14 && !summary.hasDevice) {
            summary.hasDevice = true;
            summary.vendorId = static_cast<std::uint16_t>(ValueOf(block, "idVendor"));
            summary.productId = static_cast<std::uint16_t>(ValueOf(block, "idProduct"));
            summary.vendorName = VendorName(summary.vendorId);
            summary.productName = ProductName(summary.vendorId, summary.productId);
            summary.usbVersion = ShownOf(block, "bcdUSB");
            summary.maxPacketSize0 = ValueOf(block, "bMaxPacketSize0");
        }
        // The string descriptor that lists language IDs carries no text and is left out.
        if (block.kind == BlockKind::String && block.languages.empty()) {
            summary.strings.push_back(block.text);
        }
        if (block.kind == BlockKind::ReportDescriptor) reports.push_back(&block);
    }
    // Interfaces from the first whole configuration; each HID interface takes the report
    // descriptor of the length its HID descriptor announces, in order.
    std::vector<bool> used(reports.size(), false);
    for (const Block& block : inspection.enumerationData) {
        if (block.kind != BlockKind::Configuration || block.children.empty()) continue;
        InterfaceSummary* current = nullptr;
        for (const Block& part : block.children) {
            if (part.kind == BlockKind::Interface) {
                InterfaceSummary interface;
                interface.number = ValueOf(part, "bInterfaceNumber");
                interface.alternate = ValueOf(part, "bAlternateSetting");
                interface.classCode = static_cast<std::uint8_t>(ValueOf(part, "bInterfaceClass"));
                interface.subclass = static_cast<std::uint8_t>(ValueOf(part, "bInterfaceSubClass"));
                interface.protocol = static_cast<std::uint8_t>(ValueOf(part, "bInterfaceProtocol"));
                interface.className = interface.classCode == 0xFF
                                          ? "vendor-specific (the host needs the vendor's "
                                            "protocol; not HID)"
                                          : ClassName(interface.classCode);
                if (interface.className.empty()) interface.className = "unknown class";
                summary.interfaces.push_back(std::move(interface));
                // Set again after each push_back, so that no pointer from before the container
                // grew is used. The HID descriptors that follow belong to this interface.
                current = &summary.interfaces.back();
            } else if (part.kind == BlockKind::Hid && current != nullptr &&
                       current->reportDescriptor == nullptr) {
                // The announced lengths are tried in order until one matches a free descriptor. If
                // none does, reportDescriptor stays null and the contents stay unfilled.
                for (std::size_t length : AnnouncedReportLengths(part)) {
                    for (std::size_t i = 0; i < reports.size(); ++i) {
                        if (used[i] || reports[i]->length != length) continue;
                        used[i] = true;
                        current->reportDescriptor = reports[i];
                        current->contents =
                            ReadReportContents(file, reports[i]->offset, reports[i]->length);
                        break;
                    }
                    if (current->reportDescriptor != nullptr) break;
                }
            }
        }
        // One configuration is enough: a device's data may hold the same one several times, and
        // going on would list its interfaces again.
        break;
    }
    return summary;
}

std::string ListSummary(const Summary& summary) {
    std::string out = "Summary\n";
    if (summary.hasDevice) {
        // The second number loses its "0x", giving the form 0x1234:5678.
        out += "  device       " + Hex4(summary.vendorId) + ":" + Hex4(summary.productId).substr(2) +
               ", USB " + summary.usbVersion + ", bMaxPacketSize0 " +
               std::to_string(summary.maxPacketSize0) + "\n";
        if (!summary.vendorName.empty()) out += "  vendor       " + summary.vendorName + "\n";
        if (!summary.productName.empty()) out += "  product      " + summary.productName + "\n";
    } else {
        out += "  device       no device descriptor found\n";
    }
    for (const std::string& text : summary.strings) out += "  string       \"" + text + "\"\n";
    for (const InterfaceSummary& interface : summary.interfaces) {
        char line[96];
        // An alternate setting is named only when it is not 0, as in "interface 1 alt 2". The
        // temporary string behind c_str() lives until the snprintf call has finished.
        std::snprintf(line, sizeof line, "  interface %u%s  class 0x%02X ", interface.number,
                      interface.alternate ? (" alt " + std::to_string(interface.alternate)).c_str() : "",
                      interface.classCode);
        out += line + interface.className + "\n";
        // Only HID interfaces (class 0x03) have reports to list.
        if (interface.classCode != 0x03) continue;
        if (interface.reportDescriptor == nullptr) {
            out += "      no report descriptor captured\n";
            continue;
        }
        for (const auto& [id, size] : interface.contents.reports) {
            out += "      report " + (id == 0 ? std::string("(no ID)") : "ID " + std::to_string(id)) + ":";
            if (size.inputBits) out += " input " + Bits(size.inputBits);
            // The comma depends on what was already written for this report, so a report with only
            // output bits starts without one.
            if (size.outputBits) out += (size.inputBits ? ", output " : " output ") + Bits(size.outputBits);
            if (size.featureBits) {
                out += (size.inputBits || size.outputBits ? ", feature " : " feature ") +
                       Bits(size.featureBits);
            }
            out += "\n";
        }
        out += "      " + Counted(interface.contents.buttons, "button") + ", " +
               (interface.contents.axes == 1 ? std::string("1 axis")
                                             : std::to_string(interface.contents.axes) + " axes") + ", " +
               Counted(interface.contents.others, "other usage") + "\n";
    }
    return out;
}

// Without a device descriptor a single null "device" stands in place of the six device keys, so a
// reader should test for that first.
nlohmann::ordered_json SummaryJson(const Summary& summary) {
    nlohmann::ordered_json json;
    if (summary.hasDevice) {
        json["vendor_id"] = Hex4(summary.vendorId);
        json["product_id"] = Hex4(summary.productId);
        json["vendor_name"] = summary.vendorName;
        json["product_name"] = summary.productName;
        json["usb_version"] = summary.usbVersion;
        json["max_packet_size0"] = summary.maxPacketSize0;
    } else {
        json["device"] = nullptr;
    }
    json["strings"] = summary.strings;
    auto& interfaces = json["interfaces"] = nlohmann::ordered_json::array();
    for (const InterfaceSummary& interface : summary.interfaces) {
        nlohmann::ordered_json i;
        i["number"] = interface.number;
        i["alternate"] = interface.alternate;
        i["class"] = interface.classCode;
        i["class_name"] = interface.className;
        // These keys are missing when no report descriptor was matched, which keeps "not captured"
        // apart from a descriptor with zero controls.
        if (interface.classCode == 0x03 && interface.reportDescriptor != nullptr) {
            // Filled completely before "buttons" is added to `i`, because a new key may move the
            // array this reference names.
            auto& reports = i["reports"] = nlohmann::ordered_json::array();
            for (const auto& [id, size] : interface.contents.reports) {
                nlohmann::ordered_json r;
                r["id"] = id;
                r["input_bits"] = size.inputBits;
                r["output_bits"] = size.outputBits;
                r["feature_bits"] = size.featureBits;
                reports.push_back(std::move(r));
            }
            i["buttons"] = interface.contents.buttons;
            i["axes"] = interface.contents.axes;
            i["other_usages"] = interface.contents.others;
        }
        interfaces.push_back(std::move(i));
    }
    return json;
}

}  // namespace tarvik::inspect
