#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/hid_report_io.h"

// Faults the simulated adapter can show at one exchange, and how an answer travels to the host.
namespace tarvik::sim {

enum class Fault {
    NoAnswer,    // the request is dropped: no answer at all
    Short,       // a 10-byte answer: the first 10 body bytes
    ReportId,    // a whole answer with report ID 1 in front: 65 bytes, one more than a report
    BadCode,     // the answer code's second byte set, so it differs only as a 32-bit value
    BadAddress,  // the address echo off by one
    BadLength,   // the length echo off by one
    BadEcho,     // the first data byte inverted
    Unplug,      // the adapter vanishes when the request arrives
};

// The names scenarios use: "no_answer", "short", "report_id", "bad_code", "bad_address",
// "bad_length", "bad_echo", "unplug".
std::optional<Fault> FaultFromName(std::string_view name);
std::string_view FaultName(Fault fault);

// The bytes one answer puts on the wire.
struct WireAnswer {
    std::uint8_t bytes[kReportSize];
    std::size_t size;
};

// Shapes a 65-byte answer (byte 0 the report ID 0) as the adapter sends it: like any device without
// numbered reports, 64 bytes without the ID, unless `fault` changes it. The host reads what
// arrives as a report without an ID, so a short or an overlong answer shows as a wrong length.
WireAnswer ShapeAnswer(const std::uint8_t (&answer)[kReportSize], std::optional<Fault> fault);

}  // namespace tarvik::sim
