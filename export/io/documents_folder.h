// Where the user keeps documents, for the exports that have no better place.
#pragma once

#include <filesystem>

namespace quarn::exporter {

// The user's documents folder: on Windows the known folder Documents; elsewhere
// XDG_DOCUMENTS_DIR, else ~/Documents where it is a folder, else the home folder. Empty where
// none is known.
std::filesystem::path DocumentsFolder();

}  // namespace quarn::exporter
