#include "sim/sim_faults.h"

#include <cstring>

namespace tarvik::sim {
namespace {

struct NamedFault {
    std::string_view name;
    Fault fault;
};

constexpr NamedFault kNames[] = {
    {"no_answer", Fault::NoAnswer},     {"short", Fault::Short},
    {"report_id", Fault::ReportId},     {"bad_code", Fault::BadCode},
    {"bad_address", Fault::BadAddress}, {"bad_length", Fault::BadLength},
    {"bad_echo", Fault::BadEcho},       {"unplug", Fault::Unplug},
};

constexpr std::size_t kShortSize = 10;

// Adds one to a little-endian 32-bit field, carrying into the higher bytes.
void addOne(std::uint8_t* field) {
    for (int i = 0; i < 4; ++i) {
        if (++field[i] != 0) break;
    }
}

}  // namespace

std::optional<Fault> FaultFromName(std::string_view name) {
    for (const NamedFault& n : kNames) {
        if (n.name == name) return n.fault;
    }
    return std::nullopt;
}

std::string_view FaultName(Fault fault) {
    for (const NamedFault& n : kNames) {
        if (n.fault == fault) return n.name;
    }
    return {};
}

WireAnswer ShapeAnswer(const std::uint8_t (&answer)[kReportSize], std::optional<Fault> fault) {
    WireAnswer wire{};
    std::uint8_t report[kReportSize];
    std::memcpy(report, answer, kReportSize);
    if (fault == Fault::Short) {
        // The first body bytes alone, as hidraw hands over a short report of a device without
        // numbered reports.
        std::memcpy(wire.bytes, report + 1, kShortSize);
        wire.size = kShortSize;
        return wire;
    }
    if (fault == Fault::ReportId) {
        // The ID in front of the whole body: one byte more than such a device's report holds.
        report[0] = 1;
        std::memcpy(wire.bytes, report, kReportSize);
        wire.size = kReportSize;
        return wire;
    }
    if (fault == Fault::BadCode) report[2] ^= 0x01;
    if (fault == Fault::BadAddress) addOne(report + 5);
    if (fault == Fault::BadLength) addOne(report + 9);
    if (fault == Fault::BadEcho) report[13] ^= 0xFF;
    std::memcpy(wire.bytes, report + 1, kReportSize - 1);
    wire.size = kReportSize - 1;
    return wire;
}

}  // namespace tarvik::sim
