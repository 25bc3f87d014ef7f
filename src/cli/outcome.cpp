/*
 * Turns the way a command ended into an exit code, a text for people and a JSON object for
 * scripts. Done, Failed and Stopped build the Outcome; OutcomeText and OutcomeJson render it
 * without changing it. Both renderers tidy the title and message through the same two helpers, so
 * text and JSON carry the same words. JsonText then makes the object one printable line, even when
 * a string in it is not UTF-8.
 */
#include "cli/outcome.h"


namespace tarvik::cli {
namespace {

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \n");
    // Without this return, text of nothing but blanks would reach substr() with npos and throw.
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \n");
    return text.substr(first, last - first + 1);
}

// The lines of a box text with its empty ones left out.
std::string WithoutEmptyLines(const std::string& text) {
    std::string out;
    std::size_t start = 0;
    // The <= lets the last line through when no newline ends it. "A\n\n B" gives "A\nB\n": each
    // kept line gets its own newline, so the result is either empty or ends in one.
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = Trimmed(text.substr(start, end - start));
        if (!line.empty()) out += line + "\n";
        start = end + 1;
    }
    return out;
}

int ExitCodeOf(OutcomeKind kind) {
    switch (kind) {
        case OutcomeKind::Done:
            return kExitDone;
        case OutcomeKind::Failed:
            return kExitFailed;
        case OutcomeKind::Usage:
            return kExitUsage;
        case OutcomeKind::NoAdapter:
            return kExitNoAdapter;
        case OutcomeKind::Declined:
            return kExitDeclined;
        case OutcomeKind::Stopped:
            return kExitStopped;
    }
    return kExitFailed;
}

// The length of the valid UTF-8 sequence at the start of `text`, or 0 when its first byte does
// not begin one (overlong forms, surrogates and values past U+10FFFF are not valid).
std::size_t Utf8SequenceLength(std::string_view text) {
    // Reads text[0] unchecked, so `text` must not be empty; the loop in IsUtf8 sees to that.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(0);
    if (first < 0x80) return 1;
    std::size_t length = 0;
    // Bounds for the second byte, narrowed below for four first bytes. E0 80 would start an
    // overlong form, so E0 needs at least A0; ED A0 would start a surrogate, so ED stops at 9F.
    unsigned char low = 0x80, high = 0xBF;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        if (first == 0xE0) low = 0xA0;
        if (first == 0xED) high = 0x9F;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        if (first == 0xF0) low = 0x90;
        if (first == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid; this must come before byte(1) is read.
    if (text.size() < length) return 0;
    if (byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    }
    return length;
}

}  // namespace

std::string_view ResultWord(OutcomeKind kind) {
    switch (kind) {
        case OutcomeKind::Done:
            return "done";
        case OutcomeKind::Failed:
            return "failed";
        case OutcomeKind::Usage:
            return "usage";
        case OutcomeKind::NoAdapter:
            return "no_adapter";
        case OutcomeKind::Declined:
            return "declined";
        case OutcomeKind::Stopped:
            return "stopped";
    }
    return "failed";
}

Outcome Done(std::string summary, nlohmann::ordered_json data) {
    Outcome outcome;
    outcome.summary = std::move(summary);
    outcome.data = std::move(data);
    return outcome;
}

Outcome Failed(std::string title, std::string message, std::string explanation,
               OutcomeKind kind) {
    Outcome outcome;
    // A failure passed in as Done would print as a success and exit with 0, so it becomes Failed.
    outcome.kind = kind == OutcomeKind::Done ? OutcomeKind::Failed : kind;
    outcome.exitCode = ExitCodeOf(outcome.kind);
    outcome.title = std::move(title);
    outcome.message = std::move(message);
    outcome.explanation = std::move(explanation);
    return outcome;
}

Outcome Stopped(int request, std::string explanation) {
    Outcome outcome = Failed("", "Stopped.", std::move(explanation), OutcomeKind::Stopped);
    // Replaces the fixed code Failed() has set: request 2 gives 130, request 15 gives 143.
    outcome.exitCode = 128 + request;
    return outcome;
}

std::string OutcomeText(const Outcome& outcome) {
    if (outcome.done()) return outcome.summary;
    std::string text = WithoutEmptyLines(outcome.message);
    const std::string title = Trimmed(outcome.title);
    if (!title.empty()) text = title + ": " + text;
    if (!outcome.explanation.empty()) text += "What to do: " + outcome.explanation + "\n";
    return text;
}

nlohmann::ordered_json OutcomeJson(std::string_view command, const Outcome& outcome) {
    nlohmann::ordered_json json;
    json["command"] = std::string(command);
    json["result"] = std::string(outcome.result());
    json["exit_code"] = outcome.exitCode;
    if (!outcome.done()) {
        std::string message = WithoutEmptyLines(outcome.message);
        // Takes off only the newline after the last line; those between lines stay in the JSON
        // string.
        if (!message.empty()) message.pop_back();
        json["title"] = Trimmed(outcome.title);
        json["message"] = message;
        json["explanation"] = outcome.explanation;
    }
    // The facts go in last, so one named like a key above, such as "title", replaces its value.
    for (const auto& [key, value] : outcome.data.items()) json[key] = value;
    return json;
}

bool IsUtf8(std::string_view text) {
    while (!text.empty()) {
        const std::size_t length = Utf8SequenceLength(text);
        if (length == 0) return false;
        text.remove_prefix(length);
    }
    return true;
}

void SetPathFact(nlohmann::ordered_json& data, const std::string& key, const std::string& path) {
    data[key] = path;
    if (IsUtf8(path)) return;
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : path) {
        // A plain char may be negative, and its shift would then index before the table. Byte 0xE9
        // gives "e9".
        const auto byte = static_cast<unsigned char>(c);
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0xF];
    }
    data[key + "_hex"] = hex;
}

std::string JsonText(const nlohmann::ordered_json& json) {
    // The -1 keeps the object on one line, and the replace handler puts U+FFFD where dump() would
    // otherwise throw on invalid UTF-8.
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace tarvik::cli
