#include "cli/outcome.h"


namespace tarvik::cli {
namespace {

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \n");
    return text.substr(first, last - first + 1);
}

// The lines of a box text with its empty ones left out.
std::string WithoutEmptyLines(const std::string& text) {
    std::string out;
    std::size_t start = 0;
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
    outcome.kind = kind == OutcomeKind::Done ? OutcomeKind::Failed : kind;
    outcome.exitCode = ExitCodeOf(outcome.kind);
    outcome.title = std::move(title);
    outcome.message = std::move(message);
    outcome.explanation = std::move(explanation);
    return outcome;
}

Outcome Stopped(int request, std::string explanation) {
    Outcome outcome = Failed("", "Stopped.", std::move(explanation), OutcomeKind::Stopped);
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
        json["title"] = outcome.title;
        json["message"] = outcome.message;
        json["explanation"] = outcome.explanation;
    }
    for (const auto& [key, value] : outcome.data.items()) json[key] = value;
    return json;
}

std::string JsonText(const nlohmann::ordered_json& json) {
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace tarvik::cli
