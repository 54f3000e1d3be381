// Stable identifiers of records, so that a contacts application or a sync tool recognises a
// contact exported again.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "read/records.h"

namespace quarn::exporter {

// SHA-1 (FIPS 180-4) of `data`.
std::array<std::uint8_t, 20> Sha1(std::string_view data);

// The name-based UUID of version 5 (RFC 9562) of `name` in `space`, in lower-case hexadecimal
// with hyphens.
std::string NameBasedUuid(const std::array<std::uint8_t, 16>& space, std::string_view name);

// A UUID of the record from its file type, its offset in the file and its items' types and
// texts: the same on every run and platform for the same file; different for every other
// record of it.
std::string RecordUid(FileType type, const Record& record);

}  // namespace quarn::exporter
