/*
 * Runs a single-line text field on top of an EditBuffer, which holds the text, the caret and the
 * selection. Keys come in through messageFilter() and the mouse through the event handlers; both
 * act on the buffer, and a changed text is then copied to the base control with
 * Control::setText(). Painting and hit testing measure prefixes of the same text and share
 * scrollX_, which paintText() updates, so a click is mapped with the scroll position of the last
 * paint.
 */
#include "kit/rich_edit.h"

#include <algorithm>
#include <cstdlib>

#include "kit/attribute_table.h"
#include "kit/backend.h"
#include "kit/control_registry.h"
#include "kit/input_messages.h"
#include "kit/layout_window.h"
#include "kit/notation.h"

namespace tarvik::kit {
namespace {

// Initialising this constant is what registers the factory; its value is not read.
[[maybe_unused]] const bool registered =
    RegisterControlElement(u"RichEdit", []() -> std::unique_ptr<Control> {
        return std::make_unique<RichEdit>();
    });

constexpr std::uint32_t kSelectionColour = 0xFF3399FF;

// A single-line field takes a pasted text up to its first line break.
std::u16string FirstLine(const std::u16string& text) {
    // Without a line break the search gives npos and the whole text is kept. "ab\r\ncd" gives
    // "ab", and a text that starts with a break gives an empty one.
    return text.substr(0, text.find_first_of(u"\r\n"));
}

}  // namespace

RichEdit::RichEdit() = default;

RichEdit::~RichEdit() {
    // onAttached() gave the window a plain pointer to this object, so it has to be withdrawn
    // before the object goes.
    if (window() != nullptr) window()->removeMessageFilter(this);
}

std::u16string RichEdit::className() const { return u"RichEdit"; }

void* RichEdit::getInterface(std::u16string_view name) {
    if (name == u"RichEdit") return this;
    // The cast is needed: MessageFilter is the second base, so its address differs from the
    // control's, and a void* cannot be adjusted afterwards.
    if (name == u"IMessageFilter") return static_cast<MessageFilter*>(this);
    return Control::getInterface(name);
}

bool RichEdit::setAttribute(std::u16string_view name, std::u16string_view value) {
    static const AttributeTable<RichEdit> table{
        {u"font", [](RichEdit& c, std::u16string_view v) { c.setFont(ReadInt(v)); }},
        {u"textcolor", [](RichEdit& c, std::u16string_view v) { c.setTextColor(ReadColour(v)); }},
        {u"textpadding", [](RichEdit& c, std::u16string_view v) { c.setTextPadding(ReadQuad(v)); }},
        {u"readonly", [](RichEdit& c, std::u16string_view v) { c.setReadOnly(ReadBool(v)); }},
        {u"limittext", [](RichEdit& c, std::u16string_view v) { c.setLimitText(ReadInt(v)); }},
    };
    return table.apply(*this, name, value) || Control::setAttribute(name, value);
}

void RichEdit::onAttached() { window()->addMessageFilter(this); }

void RichEdit::setText(const std::u16string& text) {
    buffer_.setText(text);
    // The base gets the text as the buffer holds it, not the argument, so the two stay equal.
    Control::setText(buffer_.text());
}

void RichEdit::getSel(int& start, int& end) const {
    start = buffer_.selectionStart();
    end = buffer_.selectionEnd();
}

void RichEdit::setSel(int start, int end) {
    buffer_.setSelection(start, end);
    invalidate();
}

void RichEdit::replaceSel(const std::u16string& text) {
    // Does not look at readOnly_, which binds only the user's input, and bypasses edited(), so no
    // "textchanged" goes out.
    if (buffer_.insert(text)) Control::setText(buffer_.text());
    invalidate();
}

void RichEdit::setFont(int index) {
    font_ = index;
    invalidate();
}

void RichEdit::setTextColor(std::uint32_t argb) {
    textColor_ = argb;
    invalidate();
}

void RichEdit::setTextPadding(const Edges& padding) {
    textPadding_ = padding;
    invalidate();
}

// Follows every change the user makes. The base's text is brought up to date before the
// notification, so a listener that reads it finds the new text.
void RichEdit::edited() {
    Control::setText(buffer_.text());
    invalidate();
    sendNotify(u"textchanged");
}

std::intptr_t RichEdit::messageFilter(std::uint32_t message, std::uintptr_t wParam, std::intptr_t,
                                      bool& handled) {
    // The window offers its messages whether or not they concern this field, so `handled` stays
    // untouched here and the message can go on to others.
    if (!hasFocus() || !isVisible() || !isEnabled()) return 0;
    if (message == kWmChar) {
        // Claimed even if nothing is inserted, so typing into a focused read-only field does not
        // travel on.
        handled = true;
        const char16_t unit = static_cast<char16_t>(wParam);
        if (readOnly_) return 0;
        // 0x08 is backspace. The other control codes and 0x7F are dropped, so a character such as
        // 0x03 from Ctrl+C never lands in the text.
        if (unit == 0x08) {
            if (buffer_.backspace()) edited();
        } else if (unit >= 0x20 && unit != 0x7F) {
            if (buffer_.insert(std::u16string(1, unit))) edited();
        }
        return 0;
    }
    if (message == kWmKeyDown) {
        handled = handleKeyDown(wParam);
        return 0;
    }
    return 0;
}

bool RichEdit::handleKeyDown(std::uintptr_t key) {
    const unsigned modifiers = window()->keyModifiers();
    const bool shift = (modifiers & kModShift) != 0;
    const bool ctrl = (modifiers & kModControl) != 0;
    const bool copy = (ctrl && (key == 'C' || key == kVkInsert));
    const bool cut = (ctrl && key == 'X') || (shift && key == kVkDelete);
    const bool paste = (ctrl && key == 'V') || (shift && key == kVkInsert);

    // The shortcuts are tested before the plain keys, so that Shift+Delete cuts instead of
    // deleting forward.
    if (copy || cut) {
        // Copied first, while the selection still exists; with none, the clipboard keeps its
        // content. Inserting an empty string then removes the selection. In a read-only field a
        // cut only copies.
        if (buffer_.hasSelection()) SetClipboardText(buffer_.selectedText());
        if (cut && !readOnly_ && buffer_.insert(std::u16string())) edited();
    } else if (paste) {
        if (!readOnly_ && buffer_.insert(FirstLine(ClipboardText()))) edited();
    } else if (ctrl && key == 'A') {
        buffer_.selectAll();
    } else if (key == kVkLeft) {
        buffer_.moveLeft(shift);
    } else if (key == kVkRight) {
        buffer_.moveRight(shift);
    } else if (key == kVkHome) {
        buffer_.moveHome(shift);
    } else if (key == kVkEnd) {
        buffer_.moveEnd(shift);
    } else if (key == kVkDelete) {
        if (!readOnly_ && buffer_.deleteForward()) edited();
    } else {
        // Keys the field has no use for stay unhandled.
        return false;
    }
    invalidate();
    return true;
}

const FontDefinition& RichEdit::currentFontDefinition() const {
    // A field that is not yet in a window has no font list, so the empty list answers.
    return (window() != nullptr ? window()->fonts() : FontList::Empty()).definition(font_);
}

Rect RichEdit::textBox() const { return pos().shrunk(textPadding_); }

int RichEdit::positionAt(int x) const {
    const FontDefinition& font = currentFontDefinition();
    const std::u16string_view text = buffer_.text();
    // Measured from the start of the text, so the scrolled-off part is added back.
    const int target = x - textBox().x + scrollX_;
    // The boundary nearest to the pointer.
    int best = 0, bestDistance = std::abs(target);
    // Prefix advances of 0, 10 and 20 with a target of 14 lie 14, 4 and 6 away, so the result is
    // 1. On a tie the earlier boundary stays, because the comparison is strict.
    for (int i = 1; i <= static_cast<int>(text.size()); ++i) {
        const int distance = std::abs(TextAdvance(text.substr(0, i), font) - target);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

void RichEdit::paintText(Painter& painter) {
    const Rect box = textBox();
    if (box.isEmpty()) return;
    const FontDefinition& font = currentFontDefinition();
    const std::u16string_view text = buffer_.text();
    // How far the first `count` code units advance.
    const auto advance = [&](int count) { return TextAdvance(text.substr(0, count), font); };

    // Scroll so that the caret stays in view.
    const int caretX = advance(buffer_.caret());
    // The caret is one pixel wide and needs the last column: in a box 100 wide, a caret at 130
    // gives a scroll of 31 and is drawn at column 99.
    if (caretX - scrollX_ > box.width - 1) scrollX_ = caretX - box.width + 1;
    if (caretX < scrollX_) scrollX_ = caretX;
    if (scrollX_ < 0) scrollX_ = 0;

    painter.save();
    // Scrolled text starts left of the box, so it must be clipped to it.
    painter.intersectClip(box);
    const int left = box.x - scrollX_;
    // Filled before the text is drawn, or it would cover the letters.
    if (hasFocus() && buffer_.hasSelection()) {
        const int from = advance(buffer_.selectionStart());
        const int to = advance(buffer_.selectionEnd());
        FillSolid(painter, Rect{left + from, box.y, to - from, box.height}, kSelectionColour);
    }
    painter.drawText(Rect{left, box.y, std::max(TextAdvance(text, font) + 1, 1), box.height},
                     text, font, textColor_,
                     kTextLeft | kTextVCenter | kTextSingleLine);
    if (hasFocus()) {
        const int lineHeight = std::min(FontLineHeight(font), box.height);
        const int top = box.y + (box.height - lineHeight) / 2;
        FillSolid(painter, Rect{left + caretX, top, 1, lineHeight}, TextColour(textColor_));
    }
    painter.restore();
}

void RichEdit::onButtonDown(Event& event) {
    // Until the button comes up, onMouseMove() extends the selection from here.
    selecting_ = true;
    const bool extend = window() != nullptr && (window()->keyModifiers() & kModShift) != 0;
    buffer_.moveTo(positionAt(event.mouse.x), extend);
    invalidate();
}

void RichEdit::onDoubleClick(Event&) {
    // Leaves selecting_ alone, so this press does not start a drag that would change the
    // selection.
    buffer_.selectAll();
    invalidate();
}

void RichEdit::onButtonUp(Event&) { selecting_ = false; }

void RichEdit::onMouseMove(Event& event) {
    if (!selecting_) return;
    buffer_.moveTo(positionAt(event.mouse.x), true);
    invalidate();
}

// The caret and the selection are painted only with the focus, so a change of focus changes the
// picture.
void RichEdit::onFocusChanged(bool) { invalidate(); }

}  // namespace tarvik::kit
