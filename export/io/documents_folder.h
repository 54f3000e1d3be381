// Where the user keeps documents, for the exports that have no better place.
#pragma once

#include <filesystem>

namespace quarn::exporter {

// The documents folder the user has named: XDG_DOCUMENTS_DIR where it is set and not empty.
// Empty where none is named, and always on Windows. It may be stale (gone, or not writable):
// the caller tries it first and falls back to DocumentsFolder().
std::filesystem::path NamedDocumentsFolder();

// The user's documents folder: on Windows the known folder Documents; elsewhere ~/Documents
// where it is a folder, else the home folder. Empty where none is known.
std::filesystem::path DocumentsFolder();

}  // namespace quarn::exporter
