#pragma once

#include <cstdint>

#include "kit/rich_edit.h"

namespace tarvik {

// An edit field with a filter on typed characters. With "number" only the digits 0 to 9 may be
// typed, and with a range ("min" and "max", both other than -1) only digits that leave a value
// inside it; without "number", "maxchar" limits how many characters typing may add. The filter
// sees the window's messages before the field does and keeps a refused one from the field;
// everything it lets through goes on to the field's own handling. Text set by code, and text
// pasted through the keyboard, is not filtered.
//
// Main thread only.
class CMyRichEditUI : public kit::RichEdit {
public:
    std::u16string className() const override;
    // "MyRichEdit" gives the control.
    void* getInterface(std::u16string_view name) override;
    bool setAttribute(std::u16string_view name, std::u16string_view value) override;

    std::intptr_t messageFilter(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
                                bool& handled) override;

    bool isNumber() const { return number_; }
    int minValue() const { return min_; }
    int maxValue() const { return max_; }
    int maxChar() const { return maxChar_; }

private:
    // Whether typing `unit` is allowed under the number and range or character rules.
    bool acceptsCharacter(std::uintptr_t unit) const;

    bool number_ = false;
    int min_ = -1;  // -1: not set
    int max_ = -1;  // -1: not set
    int maxChar_ = 255;  // 0 or less: no limit
};

}  // namespace tarvik
