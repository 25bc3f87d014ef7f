#include "kit/edit_buffer.h"

#include <algorithm>

namespace tarvik::kit {

void EditBuffer::setText(const QString& text) {
    text_ = text.left(limit_);
    caret_ = anchor_ = static_cast<int>(text_.size());
}

QString EditBuffer::selectedText() const {
    return text_.mid(selectionStart(), selectionEnd() - selectionStart());
}

int EditBuffer::snapped(int position) const {
    position = std::clamp(position, 0, static_cast<int>(text_.size()));
    if (position > 0 && position < text_.size() && text_[position].isLowSurrogate() &&
        text_[position - 1].isHighSurrogate()) {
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
    anchor_ = snapped(start);
    caret_ = snapped(end);
}

void EditBuffer::setLimit(int limit) {
    limit_ = std::max(limit, 0);
    if (text_.size() > limit_) setText(text_);
}

bool EditBuffer::insert(const QString& insert) {
    const int start = selectionStart(), end = selectionEnd();
    const int room = limit_ - (static_cast<int>(text_.size()) - (end - start));
    QString piece = insert.left(std::max(room, 0));
    // A cut must not leave half a surrogate pair behind.
    if (!piece.isEmpty() && piece.back().isHighSurrogate()) piece.chop(1);
    if (piece.isEmpty() && start == end) return false;
    text_.replace(start, end - start, piece);
    caret_ = anchor_ = start + static_cast<int>(piece.size());
    return true;
}

bool EditBuffer::backspace() {
    if (hasSelection()) return insert(QString());
    if (caret_ == 0) return false;
    int from = caret_ - 1;
    if (from > 0 && text_[from].isLowSurrogate() && text_[from - 1].isHighSurrogate()) --from;
    text_.remove(from, caret_ - from);
    caret_ = anchor_ = from;
    return true;
}

bool EditBuffer::deleteForward() {
    if (hasSelection()) return insert(QString());
    if (caret_ >= text_.size()) return false;
    int to = caret_ + 1;
    if (to < text_.size() && text_[to].isLowSurrogate() && text_[caret_].isHighSurrogate()) ++to;
    text_.remove(caret_, to - caret_);
    return true;
}

void EditBuffer::moveLeft(bool extend) {
    if (!extend && hasSelection()) {
        place(selectionStart(), false);
        return;
    }
    int to = caret_ - 1;
    if (to > 0 && text_[to].isLowSurrogate() && text_[to - 1].isHighSurrogate()) --to;
    place(to, extend);
}

void EditBuffer::moveRight(bool extend) {
    if (!extend && hasSelection()) {
        place(selectionEnd(), false);
        return;
    }
    int to = caret_ + 1;
    if (to < text_.size() && text_[to].isLowSurrogate() && text_[caret_].isHighSurrogate()) ++to;
    place(to, extend);
}

void EditBuffer::moveHome(bool extend) { place(0, extend); }

void EditBuffer::moveEnd(bool extend) { place(static_cast<int>(text_.size()), extend); }

void EditBuffer::moveTo(int position, bool extend) { place(position, extend); }

}  // namespace tarvik::kit
