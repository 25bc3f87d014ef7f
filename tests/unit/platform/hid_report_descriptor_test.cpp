/*
 * Hand-made HID report descriptors go through SummarizeReportDescriptor, and the tests compare the
 * top-level usage page, the numbering and the bits per report ID with the expected ones. The
 * summary then goes to CarriesReportChannel, which here accepts the vendor-page descriptors that
 * have a 64-byte report in both directions. Malformed descriptors must give no summary at all.
 */
#include "platform/hid_report_descriptor.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace tarvik {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The adapter's command interface: vendor page 0xFF00, 64-byte input and output reports, no ID.
const Bytes kAdapter = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00,
                        0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x40, 0x09, 0x01,
                        0x81, 0x02, 0x95, 0x40, 0x09, 0x01, 0x91, 0x02, 0xC0};

// A boot keyboard: 8 bytes in, 1 byte out (5 LEDs and padding).
const Bytes kKeyboard = {
    0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7, 0x15, 0x00, 0x25, 0x01,
    0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0x95, 0x01, 0x75, 0x08, 0x81, 0x01, 0x95, 0x05, 0x75, 0x01,
    0x05, 0x08, 0x19, 0x01, 0x29, 0x05, 0x91, 0x02, 0x95, 0x01, 0x75, 0x03, 0x91, 0x01, 0x95, 0x06,
    0x75, 0x08, 0x15, 0x00, 0x25, 0x65, 0x05, 0x07, 0x19, 0x00, 0x29, 0x65, 0x81, 0x00, 0xC0};

Bytes Joined(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(HidReportDescriptorTest, SummaryAndWhetherItCarriesTheLinksReports) {
    struct Case {
        const char* what;
        Bytes descriptor;
        std::uint32_t page;
        bool numbered;
        std::map<std::uint8_t, std::pair<std::uint32_t, std::uint32_t>> lengths;  // in, out bits
        bool carries;
    };
    // Opens a vendor-page collection and leaves it open, so the bytes joined to it must end with
    // 0xC0.
    const Bytes collectionOpen = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01};
    // Lengths are report size times report count, summed per ID and direction. The keyboard has
    // 8x1 + 1x8 + 6x8 = 64 bits in and 5x1 + 1x3 = 8 out, padding included. In the numbered case
    // the size of 8 set under ID 1 still holds under ID 2, giving 8x64 = 512. The extended usage
    // 0xFF000001 carries its page in the upper half, which overrides page 1. Pop brings back 8x64
    // after 1x1 was set.
    const Case cases[] = {
        {"the adapter", kAdapter, 0xFF00, false, {{0, {512, 512}}}, true},
        {"a keyboard", kKeyboard, 0x0001, false, {{0, {64, 8}}}, false},
        {"vendor reports of 32 bytes",
         Joined({collectionOpen, {0x75, 0x08, 0x95, 0x20, 0x81, 0x02, 0x91, 0x02, 0xC0}}),
         0xFF00,
         false,
         {{0, {256, 256}}},
         false},
        {"numbered: report 2 is the 64-byte one",
         Joined({collectionOpen,
                 {0x85, 0x01, 0x75, 0x08, 0x95, 0x08, 0x81, 0x02, 0x85, 0x02, 0x95, 0x40, 0x81,
                  0x02, 0x91, 0x02, 0xC0}}),
         0xFF00,
         true,
         {{1, {64, 0}}, {2, {512, 512}}},
         true},
        {"the page from an extended usage",
         {0x05, 0x01, 0x0B, 0x01, 0x00, 0x00, 0xFF, 0xA1, 0x01, 0x75, 0x08, 0x95, 0x40, 0x81, 0x02,
          0x91, 0x02, 0xC0},
         0xFF00,
         false,
         {{0, {512, 512}}},
         true},
        {"sizes restored by Pop, long item skipped",
         Joined({collectionOpen, {0x75, 0x08, 0x95, 0x40, 0xA4, 0x75, 0x01, 0x95, 0x01, 0xB4,
                                  0xFE, 0x02, 0x10, 0xAA, 0xBB, 0x81, 0x02, 0x91, 0x02, 0xC0}}),
         0xFF00,
         false,
         {{0, {512, 512}}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto summary = SummarizeReportDescriptor(c.descriptor);
        ASSERT_TRUE(summary.has_value());
        EXPECT_EQ(summary->topLevelUsagePage, c.page);
        EXPECT_EQ(summary->numbered, c.numbered);
        // Comparing whole maps also catches a report ID that is missing or was not expected.
        std::map<std::uint8_t, std::pair<std::uint32_t, std::uint32_t>> lengths;
        for (const auto& [id, l] : summary->reports) lengths[id] = {l.inputBits, l.outputBits};
        EXPECT_EQ(lengths, c.lengths);
        EXPECT_EQ(CarriesReportChannel(*summary), c.carries);
    }
}

TEST(HidReportDescriptorTest, MalformedDescriptorsAreRefused) {
    // The first case keeps 0x06, which announces two data bytes, and just one of them. The second
    // drops the closing 0xC0. The cut-off long item announces four data bytes and has one.
    const struct {
        const char* what;
        Bytes descriptor;
    } cases[] = {
        {"an item cut off", Bytes(kAdapter.begin(), kAdapter.begin() + 2)},
        {"a collection left open", Bytes(kAdapter.begin(), kAdapter.end() - 1)},
        {"an end without a collection", {0xC0}},
        {"a pop without a push", {0xB4}},
        {"a long item cut off", {0xFE, 0x04, 0x10, 0x00}},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(SummarizeReportDescriptor(c.descriptor).has_value()) << c.what;
    }
}

}  // namespace
}  // namespace tarvik
