// What the listing rules guarantee about a program's output, whatever bytes it reads: how
// large a listing can grow, and how the listing of a file cut short relates to the listing of
// the whole file. Shared by the fuzz targets and the end-to-end fault tests.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quarn::rules {

// Rendered text is at most 4 bytes per stored byte: a 2-byte code writes at most the 8 bytes
// of "\x%02x\x%02x", a lone last byte or a 1-byte character at most the 4 of "\x%02x".
inline constexpr std::size_t kTextBytesPerByte = 4;

// Room for any program's fixed header line.
inline constexpr std::size_t kHeaderLineBound = 80;

// BOSTRAN: a 27-byte slot writes at most 87 bytes (label 10, separators and line end 3, name
// 8 codes of at most 8 bytes, password 5 masked codes of at most 2); a slot cut short writes
// its 10-byte label alone.
constexpr std::size_t DirectoryOutputBound(std::size_t inputSize) {
  return kHeaderLineBound + kTextBytesPerByte * inputSize + 10;
}

// TAVIK, either layout: a card takes at least its 2 length bytes and writes at most 45 bytes
// beyond its items (fifteen fields of "\"\"," and the line end); an item takes at least 4
// bytes and writes at most 48 beyond its text (fifteen filled columns, quotes and comma).
// Both stay below 23 bytes per byte read; the 62-byte file header writes nothing.
constexpr std::size_t CardOutputBound(std::size_t inputSize) {
  return 23 * inputSize;
}

// One address entry's line when every column is empty: eleven "\"\"", ten commas, line end.
inline constexpr std::size_t kEmptyAddressLineSize = 33;

// RUMEL: entries read from the data write at most 4 bytes per byte (a field of 4 header bytes
// writes "\"\"," at most); once the data has ended inside a packet, each remaining entry of
// its count (at most 65535, and only that one packet) writes a line of empty columns, and the
// entry cut by the end writes at most such a line besides its text.
constexpr std::size_t AddressOutputBound(std::size_t inputSize) {
  return kHeaderLineBound + kTextBytesPerByte * inputSize + kEmptyAddressLineSize * 65536;
}

// Each check below takes the listing of a whole file and the listing of a prefix of that file
// (standard output alone) and returns an empty text when they relate as the rules give, or
// what is wrong.

// BOSTRAN: slots wholly in the prefix list as before, and a slot cut short leaves the start of
// its line, its 10-byte kind label and nothing more, so the prefix's listing is a prefix of the
// whole listing that ends with a line end or with a label.
std::string CheckDirectoryPrefix(std::string_view whole, std::string_view cut);

// TAVIK without -v: the cards wholly in the prefix give the same lines; the card the end cut
// gives a line that begins like its whole line up to the end of an item field, then is
// completed with empty fields, and nothing follows.
std::string CheckCsvCardPrefix(std::string_view whole, std::string_view cut);

// TAVIK -v: as above, but the cut card keeps the lines of its whole items and then its empty
// line.
std::string CheckLabelledCardPrefix(std::string_view whole, std::string_view cut);

// RUMEL: the lines of the entries wholly in the prefix are the same; the entry the end cut
// gives a line that begins like its whole line and ends in empty columns (the cut column
// itself possibly left out); each remaining entry of its packet gives a line of empty columns.
std::string CheckAddressPrefix(std::string_view whole, std::string_view cut);

}  // namespace quarn::rules
