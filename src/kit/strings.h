#pragma once

#include <string>
#include <string_view>
#include <vector>

// Text helpers of the kit's core. The kit's text is UTF-16 (std::u16string), as the layouts'
// names and the controls' texts are on both back ends; UTF-8 appears only at the edges (the
// layout files, the system's byte strings).
namespace tarvik::kit {

// ASCII letters lowered, everything else kept: element and attribute names are ASCII.
std::u16string ToLowerAscii(std::u16string_view text);
bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b);

// Whether `c` is white space: the ASCII ones and the Unicode space separators, line and
// paragraph separators.
bool IsSpace(char16_t c);
// `text` without white space at either end.
std::u16string_view Trimmed(std::u16string_view text);

// The parts of `text` between the separators, empty parts kept.
std::vector<std::u16string_view> Split(std::u16string_view text, char16_t separator);

// UTF-8 to UTF-16 and back. What is not valid UTF-8 (a stray byte, a cut sequence, an overlong
// form, a surrogate, beyond U+10FFFF) becomes U+FFFD, one for each longest start of a sequence
// that cannot be completed, as Unicode recommends; an unpaired surrogate becomes U+FFFD in UTF-8.
std::u16string FromUtf8(std::string_view text);
std::string ToUtf8(std::u16string_view text);

// The decimal digits of `value`, with a minus sign when negative.
std::u16string NumberText(long long value);

}  // namespace tarvik::kit
