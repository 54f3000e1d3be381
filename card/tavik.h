// TAVIK: prints the business-card file, one CSV line per card or, with "-v", one labelled line
// per item.
#pragma once

#include <cstdint>

namespace quarn {

// 0: one CSV line of fifteen columns per card; 1: one labelled line per item.
inline std::int16_t VerboseMode = 0;
// The CSV column that the next field of the current card would occupy.
inline std::int16_t CardColumn = 0;

// Writes the cards of the loaded file, its header already passed, in the current layout.
void DumpCards();

// The program: options, loading, the header, the cards. Returns the exit status.
int TavikMain(int argc, char** argv);

}  // namespace quarn
