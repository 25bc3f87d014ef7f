#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

// The USB ID database (usb.ids, as usbutils and Debian's package usb.ids ship it): vendors and
// their products, class codes with subclasses and protocols, HID usage pages and usages,
// languages and dialects, HID country codes. Lines are tab-indented text: "vvvv  name" for a
// vendor with "\tpppp  name" for its products, "C cc  name" with "\tss  name" and
// "\t\tpp  name", "HUT pp  name" with "\tuuu  name", "L pppp  name" with "\tss  name", and
// "HCC cc  name".
namespace tarvik::inspect {

class UsbIds {
  public:
    // Reads the text of a database; lines it does not know are skipped.
    explicit UsbIds(std::string_view text);

    // Each name is empty where the database has none.
    std::string vendor(std::uint16_t vendor) const;
    std::string product(std::uint16_t vendor, std::uint16_t product) const;
    std::string deviceClass(std::uint8_t classCode) const;
    std::string subclass(std::uint8_t classCode, std::uint8_t subclass) const;
    std::string protocol(std::uint8_t classCode, std::uint8_t subclass,
                         std::uint8_t protocol) const;
    std::string usagePage(std::uint16_t page) const;
    std::string usage(std::uint16_t page, std::uint16_t usage) const;
    // A language ID: "English (US)"; empty unless the database knows both the primary language
    // and the dialect (devices list languages with their dialect).
    std::string language(std::uint16_t langId) const;
    std::string country(std::uint8_t code) const;

    std::size_t size() const { return names_.size(); }

  private:
    enum Section : std::uint8_t { kVendor, kClass, kUsage, kLanguage, kCountry };
    static std::uint64_t Key(Section section, std::uint32_t a, std::uint32_t b = 0xFFFF,
                             std::uint32_t c = 0xFFFF);
    std::string find(std::uint64_t key) const;

    std::unordered_map<std::uint64_t, std::string> names_;
};

// The database the inspector names codes with, read once: the system's copy on Linux
// (/usr/share/misc/usb.ids, or the file TARVIK_USB_IDS names), the copy built into the program
// on Windows. Empty when there is none: codes are then shown as numbers only.
const UsbIds& Database();

// The database's text, as this build finds it.
std::string UsbIdsText();

}  // namespace tarvik::inspect
