#pragma once

#include <atomic>
#include <cstdint>

#include "platform/message.h"

// The adapter's commands. Each writes one request and reads one response per exchange, verifies
// every response field by field before it uses the response, and on failure stops at once, puts
// one line into the link's last-error text and returns the failing step's result (link_results.h).
// A success leaves the last-error text as it was. Run by the link worker on an open channel.
namespace tarvik {

// Asks the working mode; on success RunStatus holds the adapter's 4 status bytes.
std::int32_t GetSysRunStatus();

// Reads `length` bytes from `address` on into `destination`, in chunks of at most 52 bytes.
// `code` is 0x56 for adapter flash and 0x5E for the enumeration data (address = offset in it).
// Chunks already read before a failing one stay in `destination`. A length of 0 sends nothing.
// `bytesRead`, when given, counts the bytes read so far, for another thread to show.
std::int32_t ReadFlash(std::uint8_t* destination, std::uint32_t code, std::uint32_t address,
                       std::uint32_t length, std::atomic<std::uint32_t>* bytesRead = nullptr);

// Asks how many bytes of enumeration data the adapter holds (0 to 65,535).
std::int32_t ReadEnumDataSize(std::uint32_t* size);

// Erases the adapter flash the parameter bytes name. At most 52 parameters fit a request; a larger
// count is refused with kErrorInvalidParameter before anything is sent.
std::int32_t EraseFlash(const std::uint8_t* params, std::uint32_t count);

// Writes `length` bytes of `source` to adapter flash from `address` on, in chunks of at most 52
// bytes, each echoed back by the adapter and compared. When `progressWindow` is given, posts
// WM_UPGRADE_PROGRESS with the whole percent done each time it changes: 1 to 100, 100 exactly once
// after the last chunk. A length of 0 sends nothing and posts nothing.
std::int32_t WriteFlash(WindowHandle progressWindow, const std::uint8_t* source,
                        std::uint32_t address, std::uint32_t length);

}  // namespace tarvik
