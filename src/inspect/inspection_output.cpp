/*
 * Turns a finished Inspection into a text listing or into ordered JSON. The blocks mostly carry
 * offsets and lengths, so both forms fetch the raw bytes again from `file`, which must be the same
 * bytes the inspection was made from: the subspan calls do not check their range. Blocks are
 * written recursively, children after their parent's own content. Findings arrive as one flat
 * list, and the listing places them by offset under a title, a field or an item, while the JSON
 * keeps them as a separate array. Both forms end early when the inspection is not complete.
 */
#include "inspect/inspection_output.h"

#include <cstdio>

#include "inspect/counted.h"
#include "inspect/summary.h"

namespace tarvik::inspect {
namespace {

constexpr std::size_t kBytesPerLine = 16;
// Item bytes shown in a report descriptor's listing; a long item shows its first ones.
constexpr std::size_t kItemBytesShown = 5;

// Pads to at least four hex digits and grows beyond that: 64 gives "0x0040", and 65,599, the size
// of the largest report, gives "0x1003F".
std::string Offset(std::size_t offset) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%04zX", offset);
    return text;
}

// The separator goes only between bytes, so n bytes joined by one space take 3n - 1 characters.
// HexDump and ListItems compute their column widths from this.
std::string HexBytes(std::span<const std::uint8_t> bytes, const char* separator) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) text += separator;
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0xF];
    }
    return text;
}

// Bytes as hex with their offsets and, beside them, the printable ones as ASCII.
void HexDump(std::string& out, std::span<const std::uint8_t> file, std::size_t offset,
             std::size_t length, const std::string& indent) {
    for (std::size_t line = 0; line < length; line += kBytesPerLine) {
        // The last line may be short: 20 bytes give one line of 16 and one of 4.
        const std::size_t count = std::min(kBytesPerLine, length - line);
        const auto bytes = file.subspan(offset + line, count);
        std::string hex = HexBytes(bytes, " ");
        // A full line is 16 * 3 - 1 = 47 characters. Shorter ones are padded to that so that the
        // ASCII column stays aligned.
        hex.resize(kBytesPerLine * 3 - 1, ' ');
        std::string ascii;
        for (std::uint8_t b : bytes) ascii += (b >= 0x20 && b < 0x7F) ? static_cast<char>(b) : '.';
        out += indent + Offset(offset + line) + "  " + hex + "  " + ascii + "\n";
    }
}

// "error: message" for each finding that starts in [from, to), each on a line of its own; those
// about the whole of a block of that offset and length (`whole`) are left to its title.
void Beside(std::string& out, const std::vector<Finding>& findings, std::size_t from,
            std::size_t to, const std::string& indent, const Block* whole = nullptr) {
    for (const Finding& finding : findings) {
        // Only the start of a finding decides where it stands. The range is half-open, so a
        // finding on the border of two adjacent fields goes to the second one alone.
        if (finding.offset < from || finding.offset >= to) continue;
        // ListBlock has already printed these under the title, so without this they would appear
        // twice.
        if (whole != nullptr && finding.offset == whole->offset &&
            finding.length == whole->length) {
            continue;
        }
        out += indent + "  ^ " + std::string(SeverityName(finding.severity)) + " [" +
               finding.check + "]: " + finding.message + "\n";
    }
}

void ListFields(std::string& out, const Block& block, const std::vector<Finding>& findings,
                const std::string& indent) {
    for (const Field& field : block.fields) {
        char line[160];
        // snprintf cuts a name or value that would overflow the buffer. The meaning is appended
        // outside it and may have any length.
        std::snprintf(line, sizeof line, "%-20s %10s", field.name.c_str(), field.shown.c_str());
        out += indent + line;
        if (!field.meaning.empty()) out += "  " + field.meaning;
        out += "\n";
        // A field of size 0 is treated as one byte long, since an empty range would match no
        // finding.
        Beside(out, findings, field.offset, field.offset + std::max<std::size_t>(field.size, 1),
               indent, &block);
    }
}

void ListItems(std::string& out, const Block& block, std::span<const std::uint8_t> file,
               const std::vector<Finding>& findings, const std::string& indent) {
    for (const HidItem& item : block.items) {
        std::string bytes =
            HexBytes(file.subspan(item.offset, std::min(item.size, kItemBytesShown)), " ");
        if (item.size > kItemBytesShown) bytes += " ..";
        // Five bytes take 14 characters and " .." three more, so each entry is padded to 5 * 3 + 2
        // = 17 and the tags line up whether or not the item was shortened.
        bytes.resize(std::max<std::size_t>(bytes.size(), kItemBytesShown * 3 + 2), ' ');
        std::string text(2 * static_cast<std::size_t>(item.depth), ' ');
        text += item.tag;
        // The decoded meaning takes the place of the plain value. An item with neither shows its
        // tag alone.
        const std::string& value = item.meaning.empty() ? item.shown : item.meaning;
        if (!value.empty()) text += " (" + value + ")";
        out += indent + Offset(item.offset) + "  " + bytes + " " + text + "\n";
        // The range is one byte, so a finding is shown here only if it starts at the item's
        // prefix. The extra indent puts the mark beyond the offset column.
        Beside(out, findings, item.offset, item.offset + 1, indent + "      ", &block);
    }
}

// Writes the title line, the findings about the block, its fields, text, items and raw bytes, then
// its children one level deeper. The whole findings list is handed down unchanged, and each level
// picks its own by offset.
void ListBlock(std::string& out, const Block& block, std::span<const std::uint8_t> file,
               const std::vector<Finding>& findings, std::size_t depth) {
    const std::string indent(2 * depth, ' ');
    out +=
        indent + Offset(block.offset) + "  " + block.title + "  " + Counted(block.length, "byte");
    if (!block.note.empty()) out += "  (" + block.note + ")";
    out += "\n";
    // Eight spaces are the width of "0x0040" and the two spaces after it, so the content starts
    // below the title.
    const std::string inner = indent + "        ";
    // Findings about the block as a whole stand under its title: those of its offset and length,
    // and those at its offset that no field of it starts at.
    bool atField = false;
    for (const Field& field : block.fields) atField = atField || field.offset == block.offset;
    for (const Finding& finding : findings) {
        const bool whole = finding.offset == block.offset && finding.length == block.length;
        // A block whose first field or item starts at its own offset leaves such a finding to
        // ListFields or ListItems. Printing it here as well would repeat it.
        const bool unplaced = finding.offset == block.offset && !atField && block.items.empty();
        if (whole || unplaced) {
            out += inner + "  ^ " + std::string(SeverityName(finding.severity)) + " [" +
                   finding.check + "]: " + finding.message + "\n";
        }
    }
    ListFields(out, block, findings, inner);
    // A string descriptor that lists language IDs has no text line.
    if (block.kind == BlockKind::String && block.languages.empty()) {
        out += inner + "text                 \"" + block.text + "\"\n";
    }
    ListItems(out, block, file, findings, inner);
    if (block.rawLength > 0) {
        HexDump(out, file, block.rawOffset, block.rawLength, inner);
        // Covers a report descriptor whose decoding stopped partway: the finding at the first
        // undecoded byte stands under the dump. Without items, a finding at the block's offset has
        // already been handled under the title.
        if (!block.items.empty()) {
            Beside(out, findings, block.rawOffset, block.rawOffset + 1, inner);
        }
    }
    for (const Block& child : block.children) ListBlock(out, child, file, findings, depth + 1);
}

// Keys appear in the order they are assigned here. Note, fields, raw bytes and children are left
// out when empty, so a reader must not expect them.
nlohmann::ordered_json BlockJson(const Block& block, std::span<const std::uint8_t> file) {
    nlohmann::ordered_json json;
    json["kind"] = KindKey(block.kind);
    json["title"] = block.title;
    json["offset"] = block.offset;
    json["length"] = block.length;
    if (!block.note.empty()) json["note"] = block.note;
    if (!block.fields.empty()) {
        // This reference holds only until the next key is added to `json`: ordered_json keeps its
        // members in a vector, which may move them as it grows. The same goes for `items` and
        // `children` below.
        auto& fields = json["fields"] = nlohmann::ordered_json::array();
        for (const Field& field : block.fields) {
            nlohmann::ordered_json f;
            f["name"] = field.name;
            f["offset"] = field.offset;
            f["size"] = field.size;
            f["value"] = field.value;
            f["shown"] = field.shown;
            if (!field.meaning.empty()) f["meaning"] = field.meaning;
            fields.push_back(std::move(f));
        }
    }
    if (block.kind == BlockKind::String) {
        if (block.languages.empty()) {
            json["text"] = block.text;
        } else {
            json["languages"] = block.languages;
        }
    }
    if (block.kind == BlockKind::ReportDescriptor) {
        // Unlike `fields`, this array is written even when it is empty.
        auto& items = json["items"] = nlohmann::ordered_json::array();
        for (const HidItem& item : block.items) {
            nlohmann::ordered_json i;
            i["offset"] = item.offset;
            // All bytes of the item are given here, where the listing stops at five.
            i["bytes"] = HexBytes(file.subspan(item.offset, item.size), "");
            i["type"] = item.type;
            i["tag"] = item.tag;
            if (!item.shown.empty()) i["value"] = item.shown;
            if (!item.meaning.empty()) i["meaning"] = item.meaning;
            i["depth"] = item.depth;
            items.push_back(std::move(i));
        }
    }
    if (block.rawLength > 0) {
        json["hex_offset"] = block.rawOffset;
        json["hex"] = HexBytes(file.subspan(block.rawOffset, block.rawLength), "");
    }
    if (!block.children.empty()) {
        auto& children = json["children"] = nlohmann::ordered_json::array();
        for (const Block& child : block.children) children.push_back(BlockJson(child, file));
    }
    return json;
}

}  // namespace

std::string ListFindings(const std::vector<Finding>& findings) {
    std::string out = "Findings  ";
    if (findings.empty()) return out + "none\n";
    std::size_t counts[3] = {};
    // Relies on the order of Severity: Error is 0, Warning 1, Note 2. Another severity needs a
    // larger array and its own part in the line below.
    for (const Finding& finding : findings) ++counts[static_cast<int>(finding.severity)];
    out += Counted(counts[0], "error") + ", " + Counted(counts[1], "warning") + ", " +
           Counted(counts[2], "note") + "\n";
    for (const Finding& finding : findings) {
        char line[64];
        // With a four-digit offset the columns take 48 characters. The message is added outside
        // the buffer, so its length does not matter.
        std::snprintf(line, sizeof line, "  %-8s %s  %-28s ",
                      std::string(SeverityName(finding.severity)).c_str(),
                      Offset(finding.offset).c_str(), finding.check.c_str());
        out += line + finding.message + "\n";
    }
    return out;
}

nlohmann::ordered_json FindingsJson(const std::vector<Finding>& findings) {
    // Starts as an array so that no findings give [] and not null.
    auto array = nlohmann::ordered_json::array();
    for (const Finding& finding : findings) {
        nlohmann::ordered_json f;
        f["severity"] = SeverityName(finding.severity);
        f["check"] = finding.check;
        f["offset"] = finding.offset;
        f["length"] = finding.length;
        f["message"] = finding.message;
        array.push_back(std::move(f));
    }
    return array;
}

std::string ListInspection(const Inspection& inspection, std::span<const std::uint8_t> file,
                           std::string_view name) {
    std::string out =
        "Test report " + std::string(name) + ": " + Counted(inspection.fileSize, "byte") + "\n\n";
    out += "Information block  " + Counted(inspection.informationBlock.length, "byte");
    if (!inspection.informationBlock.note.empty()) {
        out += "  (" + inspection.informationBlock.note + ")";
    }
    out += "\n";
    HexDump(out, file, 0, inspection.informationBlock.length, "        ");
    // The rest subtracts kInformationBlockSize from the file size, which would wrap round to a
    // huge number for a shorter file.
    if (!inspection.complete) return out;

    // Appended in steps: gcc 12 at -O3 warns falsely (-Wrestrict) about "literal" + std::string.
    out += '\n';
    out += ListSummary(Summarize(inspection, file));
    out += '\n';
    out += ListFindings(inspection.findings);

    out += "\nEnumeration data  " + Offset(kInformationBlockSize) + "  " +
           Counted(inspection.fileSize - kInformationBlockSize, "byte") + "\n";
    for (const Block& block : inspection.enumerationData) {
        out += "\n";
        ListBlock(out, block, file, inspection.findings, 0);
    }
    return out;
}

nlohmann::ordered_json InspectionJson(const Inspection& inspection,
                                      std::span<const std::uint8_t> file, std::string_view name) {
    nlohmann::ordered_json json;
    json["file"] = std::string(name);
    json["size"] = inspection.fileSize;
    nlohmann::ordered_json info;
    info["offset"] = 0;
    info["length"] = inspection.informationBlock.length;
    if (!inspection.informationBlock.note.empty()) info["note"] = inspection.informationBlock.note;
    info["hex"] = HexBytes(file.subspan(0, inspection.informationBlock.length), "");
    json["information_block"] = std::move(info);
    // An incomplete report has no "summary" key, and its enumeration data is null, which differs
    // from an object with an empty block list.
    if (!inspection.complete) {
        json["findings"] = FindingsJson(inspection.findings);
        json["enumeration_data"] = nullptr;
        return json;
    }
    json["summary"] = SummaryJson(Summarize(inspection, file));
    json["findings"] = FindingsJson(inspection.findings);
    nlohmann::ordered_json data;
    data["offset"] = kInformationBlockSize;
    data["length"] = inspection.fileSize - kInformationBlockSize;
    // `data` is moved into `json` only after this array is filled, and gets no further key while
    // the reference is in use.
    auto& blocks = data["blocks"] = nlohmann::ordered_json::array();
    for (const Block& block : inspection.enumerationData) blocks.push_back(BlockJson(block, file));
    json["enumeration_data"] = std::move(data);
    return json;
}

}  // namespace tarvik::inspect
