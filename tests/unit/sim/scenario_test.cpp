/*
 * Checks ParseScenario by giving it JSON text and comparing either the Scenario it returns or the
 * error it writes. Parse passes a fixed file name, which is why the message for a refused text
 * must open with "test.json: ". The helpers make the hex text and the expected bytes from the same
 * data, so the two cannot drift apart. SeededEnumData supplies the expected bytes for enumeration
 * data given as length and seed, and one test pins that generator to literal bytes so the
 * comparison is not circular. The tests share no state.
 */
#include "sim/scenario.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "sim/seeded_enum_data.h"

namespace tarvik::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

std::optional<Scenario> Parse(const std::string& text, std::string* error) {
    return ParseScenario(text, "test.json", error);
}

// Puts the high half of a byte first: 0x5A becomes "5a", or "5A" with `upper` set. The parser has
// to take both cases.
std::string HexOf(const Bytes& bytes, bool upper = false) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    for (std::uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// `open` repeated `levels` times around a 0, then `close` as often.
std::string Nested(std::size_t levels, const std::string& open, const std::string& close) {
    // Nested(2, "[", "]") gives "[[0]]". The 0 keeps the text valid JSON even where `open` ends in
    // a key and needs a value after it.
    std::string text;
    for (std::size_t i = 0; i < levels; ++i) text += open;
    text += "0";
    for (std::size_t i = 0; i < levels; ++i) text += close;
    return text;
}

// The cast wraps the count past 255. 64 bytes from 0x80 stop short of that, at 0xBF.
Bytes Counting(std::size_t size, std::uint8_t from) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(from + i);
    return bytes;
}

TEST(ScenarioTest, AnEmptyObjectGivesEveryDefault) {
    std::string error;
    const auto s = Parse("{}", &error);
    // This has to be an assert, before the first use of s->: a refused text leaves the optional
    // empty.
    ASSERT_TRUE(s) << error;
    EXPECT_TRUE(s->plugged);
    EXPECT_EQ(s->plugInAfter, 0ms);
    EXPECT_EQ(s->installPending, 0ms);
    EXPECT_EQ(s->mode, 5);
    EXPECT_EQ(s->version, (std::array<std::uint8_t, 3>{1, 1, 0}));
    EXPECT_FALSE(s->configBlock);
    EXPECT_EQ(s->infoBlock, Counting(64, 0));
    // Checks the size alone; the default bytes are compared in
    // SeededDataDependsOnlyOnLengthAndSeed.
    EXPECT_EQ(s->enumData.size(), 100u);
    EXPECT_EQ(s->latency, 0ms);
    EXPECT_TRUE(s->faults.empty());
    // An absent key leaves the optional empty, which differs from an unplug after 0 ms.
    EXPECT_FALSE(s->unplugAfter);
    EXPECT_FALSE(s->replugAfter);
}

TEST(ScenarioTest, EveryKeyIsTaken) {
    // The two blocks hold different ranges, 0x80 to 0xBF and 0x40 to 0x7F, so swapping them would
    // show.
    const Bytes config = Counting(64, 0x80);
    const Bytes info = Counting(64, 0x40);
    // "version" is missing here because the parser refuses it next to "config_block"; it gets a
    // text of its own below.
    const std::string text = R"({
        "plugged": true, "plug_in_after_ms": 2000, "install_pending_ms": 1500, "mode": 3,
        "config_block": ")" + HexOf(config) +
                             R"(", "info_block": ")" + HexOf(info, true) + R"(",
        "enum_data": "00ff10", "latency_ms": 7,
        "faults": [{"exchange": 4, "kind": "bad_echo"}, {"kind": "unplug", "exchange": 1}],
        "unplug_after_ms": 0, "replug_after_ms": 2147483647
    })";
    std::string error;
    const auto s = Parse(text, &error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->plugInAfter, 2000ms);
    EXPECT_EQ(s->installPending, 1500ms);
    EXPECT_EQ(s->mode, 3);
    EXPECT_EQ(s->configBlock, config);
    EXPECT_EQ(s->infoBlock, info);
    EXPECT_EQ(s->enumData, (Bytes{0x00, 0xFF, 0x10}));
    EXPECT_EQ(s->latency, 7ms);
    ASSERT_EQ(s->faults.size(), 2u);
    // The faults keep the order of the text, 4 before 1, and the second one names its kind first:
    // neither the exchange numbers nor the keys need to be sorted.
    EXPECT_EQ(s->faults[0].exchange, 4u);
    EXPECT_EQ(s->faults[0].kind, Fault::BadEcho);
    EXPECT_EQ(s->faults[1].exchange, 1u);
    EXPECT_EQ(s->faults[1].kind, Fault::Unplug);
    // An empty optional would not equal 0ms, so this also proves that a given 0 counts as set.
    EXPECT_EQ(s->unplugAfter, 0ms);
    // 2147483647 is the largest delay taken; one more is refused in the error table.
    EXPECT_EQ(s->replugAfter, 2147483647ms);

    const auto versioned = Parse(R"({"version": [2, 0, 255], "plugged": false})", &error);
    ASSERT_TRUE(versioned) << error;
    EXPECT_EQ(versioned->version, (std::array<std::uint8_t, 3>{2, 0, 255}));
    EXPECT_FALSE(versioned->plugged);
}

TEST(ScenarioTest, EnumerationDataForms) {
    struct Case {
        std::string value;
        Bytes expected;
    };
    // The cases cover both forms at their limits. A missing seed means 1, and length 0 or an empty
    // string gives no bytes. The longest hex string has 131070 digits for 65535 bytes, and the
    // largest seed is 4294967295.
    const Case cases[] = {
        {R"("")", {}},
        {R"("AbcD")", {0xAB, 0xCD}},
        {R"({"length": 0, "seed": 9})", {}},
        {R"({"length": 300, "seed": 7})", SeededEnumData(300, 7)},
        {R"({"length": 5})", SeededEnumData(5, 1)},
        {'"' + HexOf(Bytes(65535, 0x5A)) + '"', Bytes(65535, 0x5A)},
        {R"({"length": 65535, "seed": 4294967295})", SeededEnumData(65535, 0xFFFFFFFF)},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto s = Parse(R"({"enum_data": )" + c.value + "}", &error);
        // Cutting the value to 40 characters keeps a failure readable, as one case is over 131,000
        // characters long.
        ASSERT_TRUE(s) << c.value.substr(0, 40) << ": " << error;
        EXPECT_EQ(s->enumData, c.expected) << c.value.substr(0, 40);
    }
}

TEST(ScenarioTest, SeededDataDependsOnlyOnLengthAndSeed) {
    // The generator is documented so that a report can be checked against a scenario: these
    // bytes pin it.
    EXPECT_EQ(SeededEnumData(6, 1), (Bytes{0x3C, 0x5E, 0x81, 0xB4, 0x0C, 0x5E}));
    EXPECT_EQ(SeededEnumData(4, 7), (Bytes{0x3D, 0xE9, 0x9C, 0xED}));
    // Two calls with the same arguments must agree, so the generator may carry no state from one
    // call to the next.
    EXPECT_EQ(SeededEnumData(1000, 42), SeededEnumData(1000, 42));
    EXPECT_NE(SeededEnumData(1000, 42), SeededEnumData(1000, 43));
    const Bytes longer = SeededEnumData(1000, 42);
    // A shorter length is a prefix of a longer one with the same seed: the length cuts the stream
    // but does not alter it.
    EXPECT_EQ(SeededEnumData(10, 42), Bytes(longer.begin(), longer.begin() + 10));
    std::string error;
    EXPECT_EQ(Parse("{}", &error)->enumData, SeededEnumData(100, 1));
}

TEST(ScenarioTest, ErrorsNameTheFileAndTheKey) {
    // A valid block, quotes included, so that its case fails for being combined with "version" and
    // not for its content.
    const std::string block = '"' + HexOf(Counting(64, 0)) + '"';
    struct Case {
        std::string text;
        std::string named;  // what the message must start with after "test.json: "
    };
    // Most cases break one rule and leave the rest of the text valid, so the named key shows which
    // check fired. The info_block with "zz" and the one with a space both have the full 128
    // characters, so the digits are at fault and not the length. 5.0 is refused as a mode although
    // it is whole. An exchange used by two faults is reported at the second of them, and the
    // delays are refused for an adapter that is not plugged in.
    const Case cases[] = {
        {R"([])", "a scenario must be a JSON object"},
        {R"("plugged")", "a scenario must be a JSON object"},
        {R"({"mode": 5,})", "not valid JSON"},
        {R"({"mode": 5)", "not valid JSON"},
        {"", "not valid JSON"},
        {R"({"mode": 1, "mode": 2})", "the key \"mode\" appears twice"},
        {R"({"faults": [{"exchange": 1, "exchange": 2, "kind": "short"}]})",
         "the key \"exchange\" appears twice"},
        {R"({"colour": 1})", "\"colour\""},
        {R"({"Mode": 5})", "\"Mode\""},
        {R"({"plugged": "yes"})", "\"plugged\""},
        {R"({"plugged": 1})", "\"plugged\""},
        {R"({"plug_in_after_ms": -1})", "\"plug_in_after_ms\""},
        {R"({"plug_in_after_ms": 1.5})", "\"plug_in_after_ms\""},
        {R"({"plug_in_after_ms": "10"})", "\"plug_in_after_ms\""},
        {R"({"plug_in_after_ms": 2147483648})", "\"plug_in_after_ms\""},
        {R"({"install_pending_ms": -5})", "\"install_pending_ms\""},
        {R"({"install_pending_ms": null})", "\"install_pending_ms\""},
        {R"({"latency_ms": true})", "\"latency_ms\""},
        {R"({"unplug_after_ms": "x"})", "\"unplug_after_ms\""},
        {R"({"replug_after_ms": -1})", "\"replug_after_ms\""},
        {R"({"mode": 256})", "\"mode\""},
        {R"({"mode": -1})", "\"mode\""},
        {R"({"mode": "5"})", "\"mode\""},
        {R"({"mode": 5.0})", "\"mode\""},
        {R"({"version": [1, 1]})", "\"version\""},
        {R"({"version": [1, 1, 0, 0]})", "\"version\""},
        {R"({"version": [1, 1, 256]})", "\"version\""},
        {R"({"version": [1, -1, 0]})", "\"version\""},
        {R"({"version": [1, 1, 0.5]})", "\"version\""},
        {R"({"version": "1.1.0"})", "\"version\""},
        {R"({"config_block": ")" + HexOf(Counting(63, 0)) + R"("})", "\"config_block\""},
        {R"({"config_block": ")" + HexOf(Counting(65, 0)) + R"("})", "\"config_block\""},
        {R"({"config_block": 5})", "\"config_block\""},
        {R"({"version": [1, 1, 0], "config_block": )" + block + "}", "\"config_block\""},
        {R"({"info_block": ")" + HexOf(Counting(64, 0)).substr(1) + R"("})", "\"info_block\""},
        {R"({"info_block": ")" + std::string(126, '0') + R"(zz"})", "\"info_block\""},
        {R"({"info_block": ")" + std::string(124, '0') + R"( 000"})", "\"info_block\""},
        {R"({"info_block": [0, 1]})", "\"info_block\""},
        {R"({"enum_data": "abc"})", "\"enum_data\""},
        {R"({"enum_data": "0g"})", "\"enum_data\""},
        {R"({"enum_data": ")" + std::string(131072, 'a') + R"("})", "\"enum_data\""},
        {R"({"enum_data": 5})", "\"enum_data\""},
        {R"({"enum_data": [1, 2]})", "\"enum_data\""},
        {R"({"enum_data": {"seed": 1}})", "\"enum_data.length\" is missing"},
        {R"({"enum_data": {"length": 65536}})", "\"enum_data.length\""},
        {R"({"enum_data": {"length": -1}})", "\"enum_data.length\""},
        {R"({"enum_data": {"length": 1, "seed": 4294967296}})", "\"enum_data.seed\""},
        {R"({"enum_data": {"length": 1, "colour": 2}})", "\"enum_data.colour\""},
        {R"({"faults": {}})", "\"faults\""},
        {R"({"faults": [1]})", "\"faults[0]\""},
        {R"({"faults": [{"exchange": 0, "kind": "short"}]})", "\"faults[0].exchange\""},
        {R"({"faults": [{"exchange": "1", "kind": "short"}]})", "\"faults[0].exchange\""},
        {R"({"faults": [{"exchange": 1, "kind": "melt"}]})", "\"faults[0].kind\""},
        {R"({"faults": [{"exchange": 1, "kind": 3}]})", "\"faults[0].kind\""},
        {R"({"faults": [{"exchange": 1}]})", "\"faults[0].kind\" is missing"},
        {R"({"faults": [{"kind": "short"}]})", "\"faults[0].exchange\" is missing"},
        {R"({"faults": [{"exchange": 1, "kind": "short", "when": 2}]})", "\"faults[0].when\""},
        {R"({"faults": [{"exchange": 3, "kind": "short"}, {"exchange": 3, "kind": "bad_code"}]})",
         "\"faults[1].exchange\""},
        {R"({"plugged": false, "plug_in_after_ms": 10})", "\"plug_in_after_ms\""},
        {R"({"plugged": false, "unplug_after_ms": 10})", "\"unplug_after_ms\""},
        {R"({"plugged": false, "replug_after_ms": 10})", "\"replug_after_ms\""},
        // Deep nesting is refused before anything walks it: 100,000 levels once crashed the
        // program while it printed the offending value. 64 levels are read (and then refused
        // for what they hold); 65 are not.
        {Nested(100000, "[", "]"), "nested deeper than 64 levels"},
        {R"({"faults": )" + Nested(100000, "{\"a\": ", "}") + "}", "nested deeper than 64 levels"},
        {Nested(64, "[", "]"), "a scenario must be a JSON object"},
        {Nested(65, "[", "]"), "nested deeper than 64 levels"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Parse(c.text, &error)) << c.text.substr(0, 60);
        // Compares the beginning of the message, so the wording after the key may change without
        // breaking a case.
        EXPECT_TRUE(error.starts_with("test.json: " + c.named))
            << c.text.substr(0, 60) << "\n  said: " << error;
        // The message must stay on one line, even when the offending text is long or the JSON
        // library's own error is part of it.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace tarvik::sim
