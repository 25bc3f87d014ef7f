#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <vector>

#include "inspect/inspection.h"

// "What is this device" at a glance: its identity, its interfaces with their classes, and for each
// HID interface the reports its report descriptor declares, by ID, with their sizes per direction
// and what their fields carry.
namespace tarvik::inspect {

struct ReportSize {
    std::uint32_t inputBits = 0;
    std::uint32_t outputBits = 0;
    std::uint32_t featureBits = 0;
};

// What the data fields of a report descriptor carry.
struct ReportContents {
    std::map<std::uint32_t, ReportSize> reports;  // by report ID; 0 when unnumbered
    std::size_t buttons = 0;  // Button page usages in variable fields
    std::size_t axes = 0;     // Generic Desktop X to Wheel, and Simulation Controls, in variable fields
    std::size_t others = 0;   // every other usage of a data field (array fields count each usage)
};

ReportContents ReadReportContents(std::span<const std::uint8_t> bytes, std::size_t offset,
                                  std::size_t length);

struct InterfaceSummary {
    std::uint32_t number = 0;
    std::uint32_t alternate = 0;
    std::uint8_t classCode = 0;
    std::uint8_t subclass = 0;
    std::uint8_t protocol = 0;
    std::string className;                  // "HID", "vendor-specific", "Audio"
    const Block* reportDescriptor = nullptr;  // a HID interface's, when captured
    ReportContents contents;
};

struct Summary {
    bool hasDevice = false;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::string vendorName;  // from the USB ID database; empty where it has none
    std::string productName;
    std::string usbVersion;  // "2.00"
    std::uint32_t maxPacketSize0 = 0;
    std::vector<std::string> strings;  // the text strings captured, in order
    std::vector<InterfaceSummary> interfaces;
};

Summary Summarize(const Inspection& inspection, std::span<const std::uint8_t> file);

std::string ListSummary(const Summary& summary);
nlohmann::ordered_json SummaryJson(const Summary& summary);

}  // namespace tarvik::inspect
