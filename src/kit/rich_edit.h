#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/control.h"
#include "kit/edit_buffer.h"
#include "kit/message_filter.h"

// An editable single-line text field with a caret, a selection, keyboard input and the clipboard.
//
// It takes its keyboard input through its message filter, which the window calls with every
// message before the controls see it: while the field has the focus, character messages
// (kWmChar) type, key-down messages move the caret, delete and use the clipboard (Ctrl+A, C, X,
// V). Nothing else inserts text, so a subclass that replaces messageFilter() and declines to pass
// a message on to RichEdit::messageFilter() keeps it out of the field. The mouse places the caret
// and selects, through the ordinary control events. Every change by typing sends "textchanged";
// text set by code is not filtered and sends nothing.
namespace tarvik::kit {

class RichEdit : public Control, public MessageFilter {
public:
    RichEdit();
    ~RichEdit() override;

    std::u16string className() const override;
    // "RichEdit" and "IMessageFilter" (the MessageFilter facet) besides the base's names.
    void* getInterface(std::u16string_view name) override;
    bool setAttribute(std::u16string_view name, std::u16string_view value) override;
    void setText(const std::u16string& text) override;
    bool takesCaptionPress() const override { return true; }

    int textLength() const { return static_cast<int>(buffer_.text().size()); }
    // The selection as start and end positions (start ≤ end); equal when nothing is selected.
    void getSel(int& start, int& end) const;
    // Selects from `start` to `end` (-1: the end of the text); the caret goes to `end`.
    void setSel(int start, int end);
    std::u16string selectedText() const { return buffer_.selectedText(); }
    void replaceSel(const std::u16string& text);
    int caret() const { return buffer_.caret(); }

    bool isReadOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    // The most characters the field takes by typing and pasting.
    int limitText() const { return buffer_.limit(); }
    void setLimitText(int limit) { buffer_.setLimit(limit); }

    int font() const { return font_; }
    void setFont(int index);
    std::uint32_t textColor() const { return textColor_; }
    void setTextColor(std::uint32_t argb);
    const Edges& textPadding() const { return textPadding_; }
    void setTextPadding(const Edges& padding);

    // The field's editing, for the messages it takes while it has the focus.
    std::intptr_t messageFilter(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
                                bool& handled) override;

protected:
    void paintText(Painter& painter) override;
    void onButtonDown(Event& event) override;
    void onDoubleClick(Event& event) override;
    void onButtonUp(Event& event) override;
    void onMouseMove(Event& event) override;
    void onFocusChanged(bool focused) override;
    void onAttached() override;

private:
    const FontDefinition& currentFontDefinition() const;
    Rect textBox() const;
    int positionAt(int x) const;
    bool handleKeyDown(std::uintptr_t key);
    void edited();

    EditBuffer buffer_;
    int font_ = -1;
    std::uint32_t textColor_ = 0xFF000000;
    Edges textPadding_{2, 0, 2, 0};
    bool readOnly_ = false;
    bool selecting_ = false;
    mutable int scrollX_ = 0;  // how far the text is scrolled left to keep the caret in view
};

}  // namespace tarvik::kit
