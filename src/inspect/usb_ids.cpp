/*
 * Turns the text of a USB ID database into one hash map and answers name lookups from it. The
 * constructor walks the text once, line by line, carrying the section and the codes of the
 * enclosing lines so that an indented line can be stored under its parents. Storing and looking up
 * both build their keys with Key, which keeps the two sides in agreement. Database makes the
 * shared instance on its first call.
 */
#include "inspect/usb_ids.h"

#include <charconv>

namespace tarvik::inspect {
namespace {

// The number (hex, or decimal for the country codes) at the start of `text` up to two spaces, and the name after them.
bool Entry(std::string_view text, std::uint32_t* number, std::string_view* name, int base = 16) {
    const std::size_t gap = text.find("  ");
    if (gap == std::string_view::npos || gap == 0) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + gap, *number, base);
    // The digits must fill the whole stretch before the gap. "AT 0100" parses as 0xA but stops at
    // the T, so it is not taken for a vendor. *number may already be overwritten when this fails,
    // so callers must not use it then.
    if (error != std::errc() || end != text.data() + gap) return false;
    *name = text.substr(gap + 2);
    while (!name->empty() && (name->back() == '\r' || name->back() == ' ')) name->remove_suffix(1);
    return !name->empty();
}

}  // namespace

// Class 3, subclass 1, protocol 2 gives 0x0100000300010002; class 3 alone gives
// 0x01000003FFFFFFFF, the default 0xFFFF standing for a level not given.
std::uint64_t UsbIds::Key(Section section, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    return (std::uint64_t{section} << 56) | (std::uint64_t{a & 0xFFFF} << 32) |
           (std::uint64_t{b & 0xFFFF} << 16) | (c & 0xFFFF);
}

UsbIds::UsbIds(std::string_view text) {
    Section section = kVendor;
    bool known = false;  // whether the current top-level line opens a section read here
    std::uint32_t top = 0;
    std::uint32_t middle = 0;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        // A last line without a newline takes all the remaining text, which ends the loop.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        if (line.empty() || line[0] == '#') continue;
        std::uint32_t number = 0;
        std::string_view name;
        if (line.size() > 2 && line[0] == '\t' && line[1] == '\t') {
            // The third level is kept for class protocols; under other sections such lines are
            // dropped.
            if (!known || section != kClass || !Entry(line.substr(2), &number, &name)) continue;
            names_.emplace(Key(kClass, top, middle, number), std::string(name));
            continue;
        }
        if (line[0] == '\t') {
            if (!known || !Entry(line.substr(1), &number, &name)) continue;
            middle = number;
            if (section == kCountry) continue;
            names_.emplace(Key(section, top, number), std::string(name));
            continue;
        }
        // A top-level line: a vendor, or a section's prefix and its code.
        std::string_view rest = line;
        // Holds until the entry fails to parse below; the indented lines under it are then skipped
        // instead of being filed under the preceding top.
        known = true;
        if (line.rfind("C ", 0) == 0) {
            section = kClass;
            rest = line.substr(2);
        } else if (line.rfind("HUT ", 0) == 0) {
            section = kUsage;
            rest = line.substr(4);
        } else if (line.rfind("L ", 0) == 0) {
            section = kLanguage;
            rest = line.substr(2);
        } else if (line.rfind("HCC ", 0) == 0) {
            section = kCountry;
            rest = line.substr(4);
        } else {
            section = kVendor;
        }
        // Country codes are decimal: "HCC 33" is stored as 33, not 0x33.
        if (!Entry(rest, &number, &name, section == kCountry ? 10 : 16)) {
            // Another section (AT, HID, R, BIAS, PHY, VT): its lines are not read.
            known = false;
            continue;
        }
        top = number;
        // emplace keeps the first name when a code appears twice.
        names_.emplace(Key(section, number), std::string(name));
    }
}

std::string UsbIds::find(std::uint64_t key) const {
    const auto it = names_.find(key);
    return it == names_.end() ? std::string() : it->second;
}

std::string UsbIds::vendor(std::uint16_t vendor) const { return find(Key(kVendor, vendor)); }

std::string UsbIds::product(std::uint16_t vendor, std::uint16_t product) const {
    return find(Key(kVendor, vendor, product));
}

std::string UsbIds::deviceClass(std::uint8_t classCode) const {
    return find(Key(kClass, classCode));
}

std::string UsbIds::subclass(std::uint8_t classCode, std::uint8_t subclass) const {
    return find(Key(kClass, classCode, subclass));
}

std::string UsbIds::protocol(std::uint8_t classCode, std::uint8_t subclass,
                             std::uint8_t protocol) const {
    return find(Key(kClass, classCode, subclass, protocol));
}

std::string UsbIds::usagePage(std::uint16_t page) const { return find(Key(kUsage, page)); }

std::string UsbIds::usage(std::uint16_t page, std::uint16_t usage) const {
    return find(Key(kUsage, page, usage));
}

std::string UsbIds::language(std::uint16_t langId) const {
    // A LANGID is a primary language in its low 10 bits and a dialect in the upper 6.
    const std::string primary = find(Key(kLanguage, langId & 0x3FFu));
    if (primary.empty()) return {};
    // 0x0409 splits into primary language 0x009 and dialect 1, the two levels the language section
    // is stored under.
    const std::uint16_t dialect = langId >> 10;
    const std::string sub = find(Key(kLanguage, langId & 0x3FFu, dialect));
    if (sub.empty()) return {};
    return primary + " (" + sub + ")";
}

std::string UsbIds::country(std::uint8_t code) const { return find(Key(kCountry, code)); }

const UsbIds& Database() {
    // Initialised once, even with concurrent first calls. The text may be a temporary because the
    // map holds its own copies of the names.
    static const UsbIds database(UsbIdsText());
    return database;
}

}  // namespace tarvik::inspect
