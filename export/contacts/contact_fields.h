// E-mail addresses, web addresses and telephone numbers with their label words, recognised in
// the free text of a card or an address entry.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarn::exporter {

// What a telephone number is, from its label words: bits that may be combined (TEL/FAX).
enum TelephoneType : unsigned {
  kVoice = 1u << 0,
  kCell = 1u << 1,
  kFax = 1u << 2,
  kHome = 1u << 3,
  kWork = 1u << 4,
};

struct ContactField {
  enum class Kind { kEmail, kUrl, kTelephone };
  Kind kind;
  unsigned types = 0;  // telephones: TelephoneType bits of its label words; 0: no label word
  std::string value;   // ASCII: the address, the URL, the number in DialableForm
};

struct RecognisedText {
  std::vector<ContactField> fields;  // in the order of the text
  // The text holds nothing but the fields, their label words, spaces and punctuation, so that
  // the fields say all of it.
  bool whole = false;
};

// The fields in `text`, in half- or full-width forms. `telephoneField`: the text is stored as
// a telephone number, so that a number needs no area code to be recognised.
RecognisedText RecogniseContactFields(std::u32string_view text, bool telephoneField = false);

}  // namespace quarn::exporter
