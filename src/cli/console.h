#pragma once

#include <string>
#include <string_view>

// The terminal program's output. Results go to standard output; notes, questions and the one
// changing line (spinner or progress bar) go to standard error, the changing line only when
// standard error is a terminal. With --json, standard output carries nothing but the one JSON
// object at the end.
namespace tarvik::cli {

class Console {
  public:
    explicit Console(bool json);

    bool json() const { return json_; }
    // Whether the changing line is drawn: standard error is a terminal that can redraw a line.
    bool drawsStatusLine() const { return statusLine_; }
    // Whether questions can be asked: standard input is a terminal.
    bool canAsk() const { return canAsk_; }

    // Replaces the changing line.
    void showStatus(std::string_view text);
    void clearStatus();

    // A lasting line on standard error, above the changing line.
    void note(std::string_view line);
    // A question on standard error, without a line end: the answer is typed after it.
    void ask(std::string_view question);
    // Standard output.
    void out(std::string_view text);

  private:
    void writeErr(std::string_view text);

    bool json_;
    bool statusLine_;
    bool canAsk_;
    std::string shown_;
};

}  // namespace tarvik::cli
