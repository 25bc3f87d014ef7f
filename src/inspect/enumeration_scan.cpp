// Walks the enumeration data of a test report and recognises what a device said while it
// enumerated. The adapter's capture has no framing of its own that the tool knows, so the walk
// tries each position in turn: a descriptor recognised there is decoded and skipped whole; a byte
// that starts nothing is added to the current unrecognised run.

#include <algorithm>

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

    // Walks the descriptors a configuration header at `p` announces and attaches them to it.
    // Whole: they fill wTotalLength exactly; CutByTheEnd: the data ends before wTotalLength and
    // everything up to its end is well-formed; Broken: anything else.
    Walk walkConfiguration(Block& header, std::size_t p) const {
        const std::size_t total = header.fields[2].value;
        const std::size_t interfaces = header.fields[3].value;
        const std::size_t end = p + total;
        const std::size_t n = bytes_.size();
        std::size_t q = p + 9;
        while (q < std::min(end, n)) {
            if (q + 2 > n) break;
            const std::size_t length = bytes_[q];
            if (length < 2 || q + length > end) return Walk::Broken;
            if (q + length > n) break;
            auto part = ConfigurationPartAt(bytes_, q, length);
            if (!part || (header.children.empty() && !CanOpenConfiguration(*part))) {
                return Walk::Broken;
            }
            header.children.push_back(std::move(*part));
            q += length;
        }
        // bNumInterfaces counts the interfaces, each with one descriptor of alternate setting 0.
        const std::size_t found = InterfacesIn(header.children);
        if (q == end) {
            if (found != interfaces) return Walk::Broken;
            header.length = total;
            return Walk::Whole;
        }
        if (found > interfaces) return Walk::Broken;
        header.length = n - p;
        header.note = "the data ends " + Counted(end - n, "byte") +
                      " before the configuration's wTotalLength";
        if (q < n) {
            header.children.push_back(Unrecognised(q, n - q, "cut short by the end of the data"));
        }
        return Walk::CutByTheEnd;
    }

    // A configuration with the descriptors inside it. A host asks for the 9-byte header alone
    // first, to learn wTotalLength, and then for the whole configuration: a header stands alone
    // only when the same header follows it with everything it announces.
    std::optional<Block> configurationAt(std::size_t p) {
        auto header = ConfigurationHeaderAt(bytes_, p);
        if (!header) return std::nullopt;
        Block whole = *header;
        if (walkConfiguration(whole, p) != Walk::Broken) {
            noteAnnouncedReports(whole);
            return whole;
        }
        if (p + 18 > bytes_.size() ||
            !std::equal(bytes_.begin() + p, bytes_.begin() + p + 9, bytes_.begin() + p + 9)) {
            return std::nullopt;
        }
        Block next = *header;
        if (walkConfiguration(next, p + 9) == Walk::Broken) return std::nullopt;
        header->note = "header only: the other " + Counted(header->fields[2].value - 9, "byte") +
                       " of this configuration follow in the next one";
        return header;
    }

    void noteAnnouncedReports(const Block& configuration) {
        for (const Block& part : configuration.children) {
            if (part.kind != BlockKind::Hid) continue;
            for (std::size_t length : AnnouncedReportLengths(part)) {
                if (std::find(announced_.begin(), announced_.end(), length) == announced_.end()) {
                    announced_.push_back(length);
                }
            }
        }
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
        block.items = ReportDescriptorItems(bytes_, p, length);
        if (announcedLength) block.note = "of the length a HID descriptor announced";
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
    std::optional<std::size_t> unrecognisedFrom_;
    std::vector<std::size_t> announced_;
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
        inspection.enumerationData = Scanner(file, kInformationBlockSize).run();
    }
    return inspection;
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
