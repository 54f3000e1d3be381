// Telephone numbers in free text: where one is, and the form that a phone can dial.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quarn::exporter {

// The length of the telephone number that starts at `start` of `text` (in the matching form of
// char_forms.h), or 0 when none does. A number is digits in groups joined by '-', 'ー', '.',
// one space or parentheses; it has 10 or 11 digits from a leading 0, or 8 to 15 after '+'.
// `anyLength`: the text is known to hold a number (a label word stands before it, or the field
// holds telephone numbers), so that 6 to 15 digits of any kind make one.
std::size_t TelephoneNumberLength(std::u32string_view text, std::size_t start, bool anyLength);

// A telephone number as ASCII digits, '+', '-', '(' and ')': full-width digits and signs as
// ASCII, each run of other separators (spaces, dots, dashes of any width) as one '-', none
// beside a parenthesis or at either end; other characters left out, and the trunk prefix "(0)"
// after a country code too.
std::string DialableForm(std::u32string_view number);

// A number in DialableForm that is a Japanese mobile's: 070, 080 or 090 and eight digits, also
// after +81 for the 0.
bool IsMobileNumber(std::string_view dialable);

}  // namespace quarn::exporter
