/*
 * Holds the text, caret and anchor of an edit field, and keeps the two positions equal whenever
 * nothing is selected. Movement goes through place(), which clamps and snaps the position. Typing
 * and deleting a selection both go through insert(), which applies the length limit and collapses
 * the selection.
 */
#include "kit/edit_buffer.h"

#include <algorithm>
#include <cstddef>

namespace tarvik::kit {
namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The first `count` code units of `text` (all of it when it is shorter).
std::u16string Leading(const std::u16string& text, int count) {
    return text.substr(0, static_cast<std::size_t>(std::max(count, 0)));
}

}  // namespace

void EditBuffer::setText(const std::u16string& text) {
    text_ = Leading(text, limit_);
    caret_ = anchor_ = static_cast<int>(text_.size());
}

std::u16string EditBuffer::selectedText() const {
    return text_.substr(static_cast<std::size_t>(selectionStart()),
                        static_cast<std::size_t>(selectionEnd() - selectionStart()));
}

// Clamps to the text, then steps back from the middle of a surrogate pair: with a pair at units 2
// and 3, position 3 becomes 2.
int EditBuffer::snapped(int position) const {
    const int length = static_cast<int>(text_.size());
    position = std::clamp(position, 0, length);
    if (position > 0 && position < length && IsLowSurrogate(text_[position]) &&
        IsHighSurrogate(text_[position - 1])) {
        --position;
    }
    return position;
}

void EditBuffer::place(int position, bool extend) {
    caret_ = snapped(position);
    if (!extend) anchor_ = caret_;
}

void EditBuffer::setSelection(int start, int end) {
    const int length = static_cast<int>(text_.size());
    if (end < 0 || end > length) end = length;
    // The order is kept, so a start beyond the end puts the anchor after the caret.
    anchor_ = snapped(start);
    caret_ = snapped(end);
}

void EditBuffer::setLimit(int limit) {
    limit_ = std::max(limit, 0);
    // Cutting the text goes through setText(), so it also moves the caret to the end and drops the
    // selection.
    if (static_cast<int>(text_.size()) > limit_) setText(text_);
}

bool EditBuffer::insert(const std::u16string& insert) {
    const int start = selectionStart(), end = selectionEnd();
    // The selected units are about to go, so they count as free: limit 10, 8 units of text and 3
    // selected leave room for 5.
    const int room = limit_ - (static_cast<int>(text_.size()) - (end - start));
    std::u16string piece = Leading(insert, room);
    // A cut must not leave half a surrogate pair behind.
    if (!piece.empty() && IsHighSurrogate(piece.back())) piece.pop_back();
    // An empty piece still goes on when there is a selection, which is how backspace() and
    // deleteForward() remove it.
    if (piece.empty() && start == end) return false;
    text_.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), piece);
    caret_ = anchor_ = start + static_cast<int>(piece.size());
    return true;
}

bool EditBuffer::backspace() {
    if (hasSelection()) return insert(std::u16string());
    if (caret_ == 0) return false;
    int from = caret_ - 1;
    // Takes both halves of a pair: with the caret at 4 after a pair at 2 and 3, erasing starts at
    // 2.
    if (from > 0 && IsLowSurrogate(text_[from]) && IsHighSurrogate(text_[from - 1])) --from;
    text_.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(caret_ - from));
    caret_ = anchor_ = from;
    return true;
}

bool EditBuffer::deleteForward() {
    if (hasSelection()) return insert(std::u16string());
    const int length = static_cast<int>(text_.size());
    if (caret_ >= length) return false;
    int to = caret_ + 1;
    if (to < length && IsLowSurrogate(text_[to]) && IsHighSurrogate(text_[caret_])) ++to;
    text_.erase(static_cast<std::size_t>(caret_), static_cast<std::size_t>(to - caret_));
    return true;
}

void EditBuffer::moveLeft(bool extend) {
    if (!extend && hasSelection()) {
        place(selectionStart(), false);
        return;
    }
    int to = caret_ - 1;
    if (to > 0 && IsLowSurrogate(text_[to]) && IsHighSurrogate(text_[to - 1])) --to;
    // At the start of the text the target is -1, which place() clamps to 0.
    place(to, extend);
}

void EditBuffer::moveRight(bool extend) {
    if (!extend && hasSelection()) {
        place(selectionEnd(), false);
        return;
    }
    int to = caret_ + 1;
    // Snapping goes backwards, so without this extra step a caret in front of a pair would be put
    // back where it was and never pass it.
    if (to < static_cast<int>(text_.size()) && IsLowSurrogate(text_[to]) &&
        IsHighSurrogate(text_[caret_])) {
        ++to;
    }
    place(to, extend);
}

void EditBuffer::moveHome(bool extend) { place(0, extend); }

void EditBuffer::moveEnd(bool extend) { place(static_cast<int>(text_.size()), extend); }

void EditBuffer::moveTo(int position, bool extend) { place(position, extend); }

}  // namespace tarvik::kit
