// BOSTRAN: lists the directory file of stored documents.
#pragma once

namespace quarn {

// Writes the listing of the loaded directory file: the header line, then one line per
// occupied slot.
void ListDirectory();

// The program: checks the command line, loads the file, lists it. Returns the exit status.
int BostranMain(int argc, char** argv);

}  // namespace quarn
