// CSV layouts of contacts for the programs that import them: Google Contacts' columns, and
// the Japanese columns of the programs that print New Year's card addresses (atena).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/contact.h"
#include "writers/write_options.h"

namespace quarn::exporter {

// The column names of a contact layout (UTF-8); none for the records.
std::span<const std::string_view> LayoutColumns(Layout layout);

// A contact as one row of the layout: a text for each of its columns, with `category` (none
// when empty) where the layout has a column for it. Nothing of the contact is left out: what
// has no column of its own goes to the notes column, and values beyond the columns for them
// are joined to the last in google, and go to the remarks in atena.
std::vector<std::u32string> LayoutRow(Layout layout, const Contact& contact,
                                      std::u32string_view category = {});

}  // namespace quarn::exporter
