#include "sim/json_text_check.h"

#include <nlohmann/json.hpp>
#include <set>
#include <vector>

namespace tarvik::sim {
namespace {

using nlohmann::json;

// A scenario nests three levels at most ({"faults": [{...}]}). Far deeper documents are refused
// here, before anything walks them recursively: printing or comparing a value recurses once per
// level and would run out of stack.
constexpr std::size_t kMaxDepth = 64;

// Walks the text without building it, keeping the keys seen in each open object. Stops at the
// first syntax error or repeated key; the parser then returns false instead of throwing.
class CheckingHandler final : public nlohmann::json_sax<json> {
  public:
    std::string problem;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }

    bool start_object(std::size_t) override { return open(); }
    bool key(string_t& name) override {
        if (open_.back().insert(name).second) return true;
        problem = "the key \"" + name + "\" appears twice in one object";
        return false;
    }
    bool end_object() override {
        open_.pop_back();
        return true;
    }
    // An array opens a level too, so that end_object and end_array stay paired with the stack.
    bool start_array(std::size_t) override { return open(); }
    bool end_array() override {
        open_.pop_back();
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const json::exception& ex) override {
        // The library's text starts with its own tag in brackets; the rest says what and where.
        std::string text = ex.what();
        if (const auto end = text.find("] "); text.starts_with("[") && end != std::string::npos) {
            text.erase(0, end + 2);
        }
        problem = "not valid JSON: " + text;
        return false;
    }

  private:
    bool open() {
        if (open_.size() == kMaxDepth) {
            problem = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
            return false;
        }
        open_.emplace_back();
        return true;
    }

    std::vector<std::set<std::string>> open_;
};

}  // namespace

bool CheckJsonText(std::string_view text, std::string* problem) {
    CheckingHandler handler;
    if (json::sax_parse(text.begin(), text.end(), &handler)) return true;
    *problem = handler.problem.empty() ? "not valid JSON" : handler.problem;
    return false;
}

}  // namespace tarvik::sim
