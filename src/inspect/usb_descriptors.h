#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "inspect/inspection.h"

// Recognising and decoding the standard USB descriptors (USB 2.0 chapter 9 and its successors,
// and the HID class descriptor) at a position in a report file. Recognition is strict: a run of
// bytes is taken for a descriptor only when its length, type and the fields that have few valid
// values all agree, so that arbitrary bytes are rarely mistaken for one.
namespace tarvik::inspect {

using Bytes = std::span<const std::uint8_t>;

// A device descriptor at `p`: the whole 18 bytes, or the first 8 a host asks for before it knows
// the endpoint 0 packet size (when `firstEightOnly`).
std::optional<Block> DeviceDescriptorAt(Bytes bytes, std::size_t p, bool firstEightOnly);

std::optional<Block> DeviceQualifierAt(Bytes bytes, std::size_t p);

// The 9-byte header of a configuration or other-speed configuration descriptor, its children not
// yet attached.
std::optional<Block> ConfigurationHeaderAt(Bytes bytes, std::size_t p);

// A descriptor of `length` bytes that stands inside a configuration: interface, interface
// association, endpoint, HID, or any other type kept as bytes. Nothing when a type the
// configuration may hold is malformed, or the type cannot stand inside a configuration.
// The class, subclass and protocol of the interface it follows decode class-specific ones.
std::optional<Block> ConfigurationPartAt(Bytes bytes, std::size_t p, std::size_t length,
                                         std::uint8_t interfaceClass = 0,
                                         std::uint8_t interfaceSubclass = 0,
                                         std::uint8_t interfaceProtocol = 0);

// A string descriptor: text of two characters or more, or the language IDs of string descriptor
// 0. Text beyond ASCII counts only in one script (and ASCII beside it), and only when it comes
// right after another descriptor (`afterDescriptor`), as the strings a host asks for one after
// another do, or holds two ASCII letters or digits among four characters or more: short runs of
// arbitrary bytes pass the UTF-16 rules all too easily.
std::optional<Block> StringDescriptorAt(Bytes bytes, std::size_t p, bool afterDescriptor);

// A BOS descriptor with all its device capabilities.
std::optional<Block> BosAt(Bytes bytes, std::size_t p);

// The lengths of the report descriptors a HID descriptor announces.
std::vector<std::size_t> AnnouncedReportLengths(const Block& hidDescriptor);

}  // namespace tarvik::inspect
