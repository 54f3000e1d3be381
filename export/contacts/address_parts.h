// A Japanese address cut into the parts of a contact's address: the prefecture, the
// municipality and the rest, where the cut is certain.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace quarn::exporter {

struct AddressParts {
  std::u32string region;    // one of the 47 prefectures, when the address starts with it
  std::u32string locality;  // a city (with its ward in Tokyo and the designated cities) or a
                            // town or village of a district
  std::u32string street;    // the rest, as written; the whole address when nothing is cut
};

// The parts of `address`. A part is cut off only where its name is certain: a prefecture by
// its full name, a Tokyo ward or a designated city by name, a city up to its "市", a district
// up to its town or village. The spaces at a cut are left out.
AddressParts SplitAddress(std::u32string_view address);

// A Japanese postal code of seven digits, in any width, with or without "〒", spaces and a dash
// after the third digit, as "NNN-NNNN" in ASCII digits; any other text as it is.
std::u32string PostalCodeForm(std::u32string_view code);

// A postal code of seven digits that an address starts with, after "〒" or with its dash, in
// PostalCodeForm, and the address after it without the spaces and line breaks before it; an
// empty code and the whole address where it starts with none.
std::pair<std::u32string, std::u32string> SplitLeadingPostalCode(std::u32string_view address);

}  // namespace quarn::exporter
