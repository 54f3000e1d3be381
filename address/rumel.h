// RUMEL: prints the address book, one CSV line of eleven columns per address entry.
#pragma once

namespace quarn {

// Writes the header line and the entries of the loaded address file.
void DumpAddressFile();

// The program: checks the command line, loads the file, prints it. Returns the exit status.
int RumelMain(int argc, char** argv);

}  // namespace quarn
