// convert --merge: the contacts of all the run's card and address files written once, a person
// found in several files as one contact, into contacts.* of each contact format and merged.csv.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/convert_report.h"
#include "cli/command_line.h"
#include "contacts/contact_merge.h"
#include "writers/write_options.h"

namespace quarn::exporter {

// Whether convert --merge writes `format` of a file of `type` into the merged contacts, not
// into the file's own outputs: vCard and the contact layouts of cards and addresses.
bool MergedFormat(const CommandLine& line, FileType type, Format format);

// Writes the contacts that `collector` holds, merged, in `formats` into `folder`, with
// merged.csv; `files` are the shown names of the files by their index. Returns the report's
// line.
Outcome WriteMergedContacts(const CommandLine& line, const std::filesystem::path& folder,
                            const std::vector<Format>& formats, ContactCollector& collector,
                            const std::vector<std::string>& files);

}  // namespace quarn::exporter
