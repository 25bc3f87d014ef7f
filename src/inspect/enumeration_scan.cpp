// Walks the enumeration data of a test report and recognises what a device said while it
// enumerated. The adapter's capture has no framing of its own that the tool knows, so the walk
// tries each position in turn: a descriptor recognised there is decoded and skipped whole; a byte
// that starts nothing is added to the current unrecognised run.

#include <algorithm>

#include "inspect/checks.h"
#include "inspect/counted.h"
#include "inspect/hid_report_parser.h"
#include "inspect/inspection.h"
#include "inspect/usb_descriptors.h"

namespace tarvik::inspect {
namespace {

// Longer report descriptors are recognised only through the length a HID descriptor announces;
// the cap keeps the walk over arbitrary bytes linear.
constexpr std::size_t kLongestUnannouncedReport = 8192;
constexpr std::size_t kReportBudgetPerByte = 64;

Block Unrecognised(std::size_t offset, std::size_t length, std::string note = {}) {
    Block block;
    block.kind = BlockKind::Unrecognised;
    block.title = "Not recognised";
    block.offset = block.rawOffset = offset;
    block.length = block.rawLength = length;
    block.note = std::move(note);
    return block;
}

// What may come first inside a configuration: an interface, an interface association, or the
// OTG descriptor.
bool CanOpenConfiguration(const Block& part) {
    return part.kind == BlockKind::Interface || part.kind == BlockKind::InterfaceAssociation ||
           (part.kind == BlockKind::OtherDescriptor && part.fields[1].value == 0x09);
}

// The class of the interface whose descriptors follow, for its class-specific descriptors.
struct Interface {
    std::uint8_t classCode = 0;
    std::uint8_t subclass = 0;
    std::uint8_t protocol = 0;
};

std::size_t InterfacesIn(const std::vector<Block>& parts) {
    std::size_t count = 0;
    for (const Block& part : parts) {
        if (part.kind == BlockKind::Interface && part.fields[3].value == 0) ++count;
    }
    return count;
}

class Scanner {
  public:
    Scanner(Bytes bytes, std::size_t start)
        : bytes_(bytes), start_(start), reportBudget_(kReportBudgetPerByte * bytes.size()) {}

    std::vector<Finding> takeFindings() { return std::move(findings_); }

    std::vector<Block> run() {
        std::size_t p = start_;
        while (p < bytes_.size()) {
            if (auto block = recognise(p)) {
                flushUnrecognised(p);
                p += block->length;
                blocks_.push_back(std::move(*block));
            } else {
                if (!unrecognisedFrom_) unrecognisedFrom_ = p;
                ++p;
            }
        }
        flushUnrecognised(bytes_.size());
        return std::move(blocks_);
    }

  private:
    std::optional<Block> recognise(std::size_t p) {
        // A host often asks for the first 8 bytes of the device descriptor before the whole of it.
        if (DeviceDescriptorAt(bytes_, p, true) && DeviceDescriptorAt(bytes_, p + 8, false)) {
            return DeviceDescriptorAt(bytes_, p, true);
        }
        if (auto device = DeviceDescriptorAt(bytes_, p, false)) return device;
        if (auto firstEight = DeviceDescriptorAt(bytes_, p, true)) return firstEight;
        if (auto qualifier = DeviceQualifierAt(bytes_, p)) return qualifier;
        if (auto configuration = configurationAt(p)) return configuration;
        if (auto bos = BosAt(bytes_, p)) return bos;
        const bool afterDescriptor = p > start_ && !unrecognisedFrom_;
        if (auto text = StringDescriptorAt(bytes_, p, afterDescriptor)) return text;
        return reportDescriptorAt(p);
    }

    enum class Walk { Whole, CutByTheEnd, Broken };

    // Walks the descriptors a configuration header at `p` announces and attaches them to it,
    // with what does not add up as findings. Whole: they fill the configuration, or end where
    // the next descriptor cannot stand inside one (a wTotalLength that is off); CutByTheEnd: the
    // data ends before wTotalLength; Broken: not a configuration (nothing that may open one).
    Walk walkConfiguration(Block& header, std::size_t p, std::vector<Finding>* found) const {
        const std::size_t total = header.fields[2].value;
        const std::size_t interfaces = header.fields[3].value;
        const unsigned value = header.fields[4].value;
        const std::size_t end = p + total;
        const std::size_t n = bytes_.size();
        std::size_t q = p + 9;
        bool stopped = false;  // at bytes that are no descriptor of a configuration
        Interface context;
        while (q < std::min(end, n)) {
            if (q + 2 > n) break;
            const std::size_t length = bytes_[q];
            if (q + length > n && length >= 2) break;
            auto part = length < 2 ? std::nullopt
                                   : ConfigurationPartAt(bytes_, q, length, context.classCode,
                                                         context.subclass, context.protocol);
            if (!part) {
                if (header.children.empty()) return Walk::Broken;
                stopped = true;
                break;
            }
            if (header.children.empty() && !CanOpenConfiguration(*part)) return Walk::Broken;
            if (part->kind == BlockKind::Interface) {
                context = {static_cast<std::uint8_t>(part->fields[5].value),
                           static_cast<std::uint8_t>(part->fields[6].value),
                           static_cast<std::uint8_t>(part->fields[7].value)};
            }
            header.children.push_back(std::move(*part));
            q += length;
        }
        const Walk walk = q >= end || stopped ? Walk::Whole : Walk::CutByTheEnd;
        if (walk == Walk::Whole) {
            header.length = q - p;
            if (q != end) {
                header.note = "wTotalLength says " + Counted(total, "byte") +
                              ", the descriptors in it take " + Counted(q - p, "byte");
                found->push_back(Finding{
                    Severity::Error, "config-total-length", header.fields[2].offset, 2,
                    "config " + std::to_string(value) + " wTotalLength is " +
                        std::to_string(total) + ", its descriptors take " +
                        std::to_string(q - p) + " bytes" +
                        (q < end ? " (then bytes that are no descriptor)" : "")});
            }
        } else {
            header.length = n - p;
            header.note = "the data ends " + Counted(end - n, "byte") +
                          " before the configuration's wTotalLength";
            found->push_back(Finding{Severity::Error, "config-truncated", p, n - p,
                                     "config " + std::to_string(value) +
                                         " descriptor too short (expected " +
                                         std::to_string(total) + ", got " +
                                         std::to_string(n - p) + ")"});
            if (q < n) {
                header.children.push_back(
                    Unrecognised(q, n - q, "cut short by the end of the data"));
            }
        }
        // bNumInterfaces counts the interfaces, each with one descriptor of alternate setting 0
        // (at least; a cut configuration may hold fewer).
        const std::size_t present = InterfacesIn(header.children);
        if (present > interfaces || (walk == Walk::Whole && present < interfaces)) {
            found->push_back(Finding{Severity::Error, "config-interface-count",
                                     header.fields[3].offset, 1,
                                     "config " + std::to_string(value) + " has " +
                                         Counted(present, "interface") + ", descriptor says " +
                                         std::to_string(interfaces)});
        }
        return walk;
    }

    // A configuration with the descriptors inside it. A host asks for the 9-byte header alone
    // first, to learn wTotalLength, and then for the whole configuration: a header stands alone
    // only when the same header follows it with everything it announces.
    std::optional<Block> configurationAt(std::size_t p) {
        auto header = ConfigurationHeaderAt(bytes_, p);
        if (!header) return std::nullopt;
        Block whole = *header;
        std::vector<Finding> found;
        if (p + 18 <= bytes_.size() &&
            std::equal(bytes_.begin() + p, bytes_.begin() + p + 9, bytes_.begin() + p + 9)) {
            Block next = *header;
            std::vector<Finding> ignored;
            if (walkConfiguration(next, p + 9, &ignored) != Walk::Broken) {
                header->note = "header only: the other " +
                               Counted(header->fields[2].value - 9, "byte") +
                               " of this configuration follow in the next one";
                return header;
            }
        }
        if (walkConfiguration(whole, p, &found) != Walk::Broken) {
            noteAnnouncedReports(whole);
            findings_.insert(findings_.end(), found.begin(), found.end());
            return whole;
        }
        return std::nullopt;
    }

    void noteAnnouncedReports(const Block& configuration) {
        for (const Block& part : configuration.children) {
            if (part.kind != BlockKind::Hid) continue;
            for (std::size_t length : AnnouncedReportLengths(part)) {
                if (std::find(announced_.begin(), announced_.end(), length) == announced_.end()) {
                    announced_.push_back(length);
                }
                pending_.push_back(length);
            }
        }
    }

    // A report descriptor announced but not yet found, taken as it is where one is due: right
    // after another descriptor, starting as report descriptors do. Its items are decoded up to
    // the fault that kept it from passing the strict rules.
    std::optional<Block> faultyReportAt(std::size_t p) {
        if (pending_.empty() || p == start_ || unrecognisedFrom_) return std::nullopt;
        const std::size_t n = bytes_.size();
        const std::size_t announced = pending_.front();
        if (!PlausibleReportStart(bytes_, p, std::min(announced, n - p))) return std::nullopt;
        pending_.erase(pending_.begin());
        Block block;
        block.kind = BlockKind::ReportDescriptor;
        block.title = "HID report descriptor";
        block.offset = p;
        block.length = std::min(announced, n - p);
        std::vector<Finding> found;
        ReportDecoding decoding = DecodeReportDescriptor(bytes_, p, block.length, &found);
        block.items = std::move(decoding.items);
        if (block.length < announced) {
            const std::string message =
                "report descriptor cut short: the HID descriptor announces " +
                Counted(announced, "byte") + ", the data ends after " + Counted(block.length, "byte");
            found.insert(found.begin(), Finding{Severity::Error, "report-truncated", p,
                                                block.length, message});
            block.note = message;
        } else {
            block.note = "of the length a HID descriptor announced";
        }
        if (!decoding.fault.empty()) block.note += "; decoded up to the fault: " + decoding.fault;
        if (decoding.decodedUpTo < p + block.length) {
            block.rawOffset = decoding.decodedUpTo;
            block.rawLength = p + block.length - decoding.decodedUpTo;
        }
        findings_.insert(findings_.end(), found.begin(), found.end());
        return block;
    }

    std::optional<Block> reportDescriptorAt(std::size_t p) {
        const std::size_t n = bytes_.size();
        std::size_t length = 0;
        bool announcedLength = false;
        for (std::size_t announced : announced_) {
            // Every report descriptor ends with an End Collection: a cheap test first.
            if (p + announced > n || bytes_[p + announced - 1] != 0xC0) continue;
            length =
                ReportDescriptorLength(bytes_, p, announced, ReportExtent::Exact, &reportBudget_);
            if (length != 0) {
                announcedLength = true;
                break;
            }
        }
        // Where an announced one is due, its length frames it even when it is at fault.
        if (length == 0) {
            if (auto faulty = faultyReportAt(p)) return faulty;
        }
        // Without an announced length: one that starts with its Usage Page, as they do.
        if (length == 0 && (bytes_[p] == 0x05 || bytes_[p] == 0x06)) {
            length = ReportDescriptorLength(bytes_, p, std::min(kLongestUnannouncedReport, n - p),
                                            ReportExtent::LongestWhole, &reportBudget_);
        }
        if (length == 0) return std::nullopt;
        Block block;
        block.kind = BlockKind::ReportDescriptor;
        block.title = "HID report descriptor";
        block.offset = p;
        block.length = length;
        ReportDecoding decoding = DecodeReportDescriptor(bytes_, p, length, &findings_);
        block.items = std::move(decoding.items);
        if (announcedLength) {
            block.note = "of the length a HID descriptor announced";
            const auto it = std::find(pending_.begin(), pending_.end(), length);
            if (it != pending_.end()) pending_.erase(it);
        }
        return block;
    }

    void flushUnrecognised(std::size_t upTo) {
        if (!unrecognisedFrom_) return;
        blocks_.push_back(Unrecognised(*unrecognisedFrom_, upTo - *unrecognisedFrom_));
        unrecognisedFrom_.reset();
    }

    Bytes bytes_;
    std::size_t start_;
    std::vector<Block> blocks_;
    std::vector<Finding> findings_;
    std::optional<std::size_t> unrecognisedFrom_;
    std::vector<std::size_t> announced_;
    // Report descriptor lengths announced and not yet found, in the order of their HID
    // descriptors.
    std::vector<std::size_t> pending_;
    // The bytes of items the search for report descriptors may examine in all: 64 times the
    // data, far more than any real capture needs, and a bound for bytes that would make every
    // position look like the start of one.
    std::size_t reportBudget_;
};

}  // namespace

Inspection InspectReport(std::span<const std::uint8_t> file) {
    Inspection inspection;
    inspection.fileSize = file.size();
    Block& info = inspection.informationBlock;
    info.kind = BlockKind::InformationBlock;
    info.title = "Information block";
    info.length = info.rawLength = std::min(file.size(), kInformationBlockSize);
    inspection.complete = file.size() > kInformationBlockSize;
    if (file.size() < kInformationBlockSize) {
        info.note = "the file ends " + Counted(kInformationBlockSize - file.size(), "byte") +
                    " before the end of the 64-byte information block";
    } else if (file.size() == kInformationBlockSize) {
        info.note = "no enumeration data follows it";
    }
    if (inspection.complete) {
        Scanner scanner(file, kInformationBlockSize);
        inspection.enumerationData = scanner.run();
        inspection.findings = scanner.takeFindings();
        CheckInspection(file, &inspection);
    }
    return inspection;
}

std::string_view SeverityName(Severity severity) {
    switch (severity) {
        case Severity::Error:
            return "error";
        case Severity::Warning:
            return "warning";
        case Severity::Note:
            return "note";
    }
    return "error";
}

std::string_view KindKey(BlockKind kind) {
    switch (kind) {
        case BlockKind::InformationBlock:
            return "information_block";
        case BlockKind::Device:
            return "device";
        case BlockKind::DeviceQualifier:
            return "device_qualifier";
        case BlockKind::Configuration:
            return "configuration";
        case BlockKind::OtherSpeedConfiguration:
            return "other_speed_configuration";
        case BlockKind::Interface:
            return "interface";
        case BlockKind::InterfaceAssociation:
            return "interface_association";
        case BlockKind::Endpoint:
            return "endpoint";
        case BlockKind::Hid:
            return "hid";
        case BlockKind::OtherDescriptor:
            return "descriptor";
        case BlockKind::String:
            return "string";
        case BlockKind::Bos:
            return "bos";
        case BlockKind::DeviceCapability:
            return "device_capability";
        case BlockKind::ReportDescriptor:
            return "hid_report_descriptor";
        case BlockKind::Unrecognised:
            return "unrecognised";
    }
    return "unrecognised";
}

}  // namespace tarvik::inspect
