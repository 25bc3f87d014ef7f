#include "sim/scenario.h"

#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "sim/adapter_model.h"
#include "sim/hex_bytes.h"
#include "sim/json_text_check.h"
#include "sim/seeded_enum_data.h"

namespace tarvik::sim {
namespace {

using nlohmann::json;

constexpr std::uint64_t kMaxMilliseconds = 2'147'483'647;
constexpr std::uint32_t kDefaultEnumLength = 100;
constexpr std::uint32_t kDefaultEnumSeed = 1;
constexpr std::size_t kShownValueLength = 40;

// A value as the author wrote it, cut short, for error messages.
std::string Shown(const json& value) {
    std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
    if (text.size() > kShownValueLength) text = text.substr(0, kShownValueLength) + "...";
    return text;
}

// Reads one document into a scenario and stops at the first problem, which it words as
// `<source>: "<key>" <problem>`.
class ScenarioReader {
  public:
    ScenarioReader(std::string_view source, std::string* error) : source_(source), error_(error) {}

    bool fail(std::string_view key, std::string_view problem) {
        *error_ = std::string(source_) + ": \"" + std::string(key) + "\" " + std::string(problem);
        return false;
    }

    bool failDocument(std::string_view problem) {
        *error_ = std::string(source_) + ": " + std::string(problem);
        return false;
    }

    bool readInteger(std::string_view key, const json& value, std::uint64_t min, std::uint64_t max,
                     std::uint64_t* out) {
        // Non-negative integers parse as unsigned; negative ones, fractions and anything else
        // are out of range or of the wrong type alike.
        if (value.is_number_unsigned()) {
            const auto number = value.get<std::uint64_t>();
            if (number >= min && number <= max) {
                *out = number;
                return true;
            }
        }
        return fail(key, "must be a whole number from " + std::to_string(min) + " to " +
                             std::to_string(max) + ", not " + Shown(value));
    }

    bool readMilliseconds(std::string_view key, const json& value, std::chrono::milliseconds* out) {
        std::uint64_t ms = 0;
        if (!readInteger(key, value, 0, kMaxMilliseconds, &ms)) return false;
        *out = std::chrono::milliseconds(ms);
        return true;
    }

    bool readBlock(std::string_view key, const json& value, std::vector<std::uint8_t>* out) {
        if (value.is_string()) {
            auto bytes = ParseHexBytes(value.get_ref<const std::string&>());
            if (bytes && bytes->size() == kBlockSize) {
                *out = std::move(*bytes);
                return true;
            }
        }
        return fail(key,
                    "must be a text of 128 hexadecimal digits (64 bytes), not " + Shown(value));
    }

    bool readKey(const std::string& key, const json& value, Scenario& s);
    bool readEnumData(const json& value, Scenario& s);
    bool readFaults(const json& value, Scenario& s);
    bool readVersion(const json& value, Scenario& s);

  private:
    std::string_view source_;
    std::string* error_;
};

bool ScenarioReader::readKey(const std::string& key, const json& value, Scenario& s) {
    std::uint64_t number = 0;
    if (key == "plugged") {
        if (!value.is_boolean()) return fail(key, "must be true or false, not " + Shown(value));
        s.plugged = value.get<bool>();
        return true;
    }
    if (key == "plug_in_after_ms") return readMilliseconds(key, value, &s.plugInAfter);
    if (key == "install_pending_ms") return readMilliseconds(key, value, &s.installPending);
    if (key == "latency_ms") return readMilliseconds(key, value, &s.latency);
    if (key == "unplug_after_ms") {
        return readMilliseconds(key, value, &s.unplugAfter.emplace());
    }
    if (key == "replug_after_ms") {
        return readMilliseconds(key, value, &s.replugAfter.emplace());
    }
    if (key == "mode") {
        if (!readInteger(key, value, 0, 255, &number)) return false;
        s.mode = static_cast<std::uint8_t>(number);
        return true;
    }
    if (key == "version") return readVersion(value, s);
    if (key == "config_block") return readBlock(key, value, &s.configBlock.emplace());
    if (key == "info_block") return readBlock(key, value, &s.infoBlock);
    if (key == "enum_data") return readEnumData(value, s);
    if (key == "faults") return readFaults(value, s);
    return fail(key, "is not a scenario key (docs/scenario.md lists them)");
}

bool ScenarioReader::readVersion(const json& value, Scenario& s) {
    const auto wrong = [&] {
        return fail("version",
                    "must be a list of three whole numbers from 0 to 255 (major, "
                    "minor, patch), not " +
                        Shown(value));
    };
    if (!value.is_array() || value.size() != 3) return wrong();
    for (std::size_t i = 0; i < 3; ++i) {
        const json& part = value[i];
        if (!part.is_number_unsigned() || part.get<std::uint64_t>() > 255) return wrong();
        s.version[i] = static_cast<std::uint8_t>(part.get<std::uint64_t>());
    }
    return true;
}

bool ScenarioReader::readEnumData(const json& value, Scenario& s) {
    if (value.is_string()) {
        auto bytes = ParseHexBytes(value.get_ref<const std::string&>());
        if (!bytes || bytes->size() > kMaxEnumDataSize) {
            return fail("enum_data",
                        "must be hexadecimal digits, two per byte, for at most "
                        "65535 bytes, or {\"length\": N, \"seed\": S}, not " +
                            Shown(value));
        }
        s.enumData = std::move(*bytes);
        return true;
    }
    if (!value.is_object()) {
        return fail("enum_data",
                    "must be hexadecimal digits or {\"length\": N, \"seed\": S}, "
                    "not " +
                        Shown(value));
    }
    std::uint64_t length = 0;
    std::uint64_t seed = kDefaultEnumSeed;
    bool hasLength = false;
    for (const auto& [key, item] : value.items()) {
        const std::string name = "enum_data." + key;
        if (key == "length") {
            if (!readInteger(name, item, 0, kMaxEnumDataSize, &length)) return false;
            hasLength = true;
        } else if (key == "seed") {
            if (!readInteger(name, item, 0, 0xFFFFFFFF, &seed)) return false;
        } else {
            return fail(name, "is not a key of enum_data (length, seed)");
        }
    }
    if (!hasLength) return fail("enum_data.length", "is missing");
    s.enumData =
        SeededEnumData(static_cast<std::uint32_t>(length), static_cast<std::uint32_t>(seed));
    return true;
}

bool ScenarioReader::readFaults(const json& value, Scenario& s) {
    if (!value.is_array()) {
        return fail("faults",
                    "must be a list of {\"exchange\": k, \"kind\": name}, not " + Shown(value));
    }
    std::set<std::uint64_t> exchanges;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const json& entry = value[i];
        const std::string name = "faults[" + std::to_string(i) + "]";
        if (!entry.is_object()) {
            return fail(name, "must be {\"exchange\": k, \"kind\": name}, not " + Shown(entry));
        }
        ScenarioFault fault;
        bool hasExchange = false;
        bool hasKind = false;
        for (const auto& [key, item] : entry.items()) {
            const std::string itemName = name + "." + key;
            if (key == "exchange") {
                if (!readInteger(itemName, item, 1, UINT64_MAX, &fault.exchange)) return false;
                hasExchange = true;
            } else if (key == "kind") {
                const auto kind = item.is_string()
                                      ? FaultFromName(item.get_ref<const std::string&>())
                                      : std::nullopt;
                if (!kind) {
                    return fail(itemName,
                                "must be one of \"no_answer\", \"short\", "
                                "\"report_id\", \"bad_code\", \"bad_address\", "
                                "\"bad_length\", \"bad_echo\", \"unplug\", not " +
                                    Shown(item));
                }
                fault.kind = *kind;
                hasKind = true;
            } else {
                return fail(itemName, "is not a key of a fault (exchange, kind)");
            }
        }
        if (!hasExchange) return fail(name + ".exchange", "is missing");
        if (!hasKind) return fail(name + ".kind", "is missing");
        if (!exchanges.insert(fault.exchange).second) {
            return fail(name + ".exchange", "names exchange " + std::to_string(fault.exchange) +
                                                ", which an earlier fault already has");
        }
        s.faults.push_back(fault);
    }
    return true;
}

}  // namespace

Scenario::Scenario()
    : infoBlock(kBlockSize), enumData(SeededEnumData(kDefaultEnumLength, kDefaultEnumSeed)) {
    for (std::size_t i = 0; i < infoBlock.size(); ++i) infoBlock[i] = static_cast<std::uint8_t>(i);
}

std::optional<Scenario> ParseScenario(std::string_view text, std::string_view source,
                                      std::string* error) {
    ScenarioReader reader(source, error);
    std::string problem;
    if (!CheckJsonText(text, &problem)) {
        reader.failDocument(problem);
        return std::nullopt;
    }
    const json document = json::parse(text, nullptr, false);
    if (!document.is_object()) {
        reader.failDocument("a scenario must be a JSON object, not " + Shown(document));
        return std::nullopt;
    }

    Scenario scenario;
    for (const auto& [key, value] : document.items()) {
        if (!reader.readKey(key, value, scenario)) return std::nullopt;
    }

    // Keys that contradict each other.
    if (document.contains("version") && document.contains("config_block")) {
        reader.fail("config_block", "and \"version\" both give the configuration block: keep one");
        return std::nullopt;
    }
    if (!scenario.plugged) {
        for (const char* key : {"plug_in_after_ms", "unplug_after_ms", "replug_after_ms"}) {
            if (document.contains(key)) {
                reader.fail(key,
                            "has no meaning when \"plugged\" is false: the adapter is "
                            "never plugged in");
                return std::nullopt;
            }
        }
    }
    return scenario;
}

void LoadScenarioIntoModel(const Scenario& scenario, AdapterModel& model) {
    model.setWorkingMode(scenario.mode);
    if (scenario.configBlock) {
        model.flash().load(kConfigBlockAddress, scenario.configBlock->data(), kBlockSize);
    } else {
        WriteConfigBlock(model.flash(), scenario.version[0], scenario.version[1],
                         scenario.version[2]);
    }
    model.flash().load(kInfoBlockAddress, scenario.infoBlock.data(), kBlockSize);
    model.setEnumerationData(scenario.enumData);
}

}  // namespace tarvik::sim
