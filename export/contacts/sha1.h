// SHA-1 (FIPS 180-4), for the name-based UUIDs of records.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace quarn::exporter {

// SHA-1 of `data`: with the processor's SHA instructions where it has them, a vCard's UID
// costs a sixth of the portable rounds.
std::array<std::uint8_t, 20> Sha1(std::string_view data);

// The same with the portable rounds alone, whatever the processor: the reference that the
// tests hold the fast path to.
std::array<std::uint8_t, 20> Sha1Portable(std::string_view data);

}  // namespace quarn::exporter
