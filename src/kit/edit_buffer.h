#pragma once

#include <algorithm>
#include <string>

// The text of a single-line edit field with its caret and selection, and the editing steps on
// them. Positions count UTF-16 code units; the caret never stops inside a surrogate pair.
// The selection runs between the anchor and the caret (either may be the larger).
namespace tarvik::kit {

class EditBuffer {
public:
    const std::u16string& text() const { return text_; }
    // Replaces the text; the caret goes to its end with nothing selected.
    void setText(const std::u16string& text);

    int caret() const { return caret_; }
    int anchor() const { return anchor_; }
    int selectionStart() const { return std::min(anchor_, caret_); }
    int selectionEnd() const { return std::max(anchor_, caret_); }
    bool hasSelection() const { return anchor_ != caret_; }
    std::u16string selectedText() const;
    // Selects from `start` to `end`; an `end` of -1 (or past the text) means the end of the text.
    // The caret goes to `end`.
    void setSelection(int start, int end);
    void selectAll() { setSelection(0, -1); }

    // The most code units the text may hold.
    int limit() const { return limit_; }
    void setLimit(int limit);

    // Replaces the selection with `insert`, cut short to what the limit leaves room for. Returns
    // whether the text changed.
    bool insert(const std::u16string& insert);
    // Deletes the selection, or else the character before (backspace) or after the caret.
    bool backspace();
    bool deleteForward();

    // Caret movement; with `extend` the selection grows, without it the selection collapses.
    void moveLeft(bool extend);
    void moveRight(bool extend);
    void moveHome(bool extend);
    void moveEnd(bool extend);
    // Places the caret at `position` (clamped, moved off a surrogate pair's middle).
    void moveTo(int position, bool extend);

private:
    int snapped(int position) const;
    void place(int position, bool extend);

    std::u16string text_;
    int caret_ = 0;
    int anchor_ = 0;
    int limit_ = 0x7FFFFFFE;
};

}  // namespace tarvik::kit
