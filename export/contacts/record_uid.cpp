#include "contacts/record_uid.h"

#include <algorithm>

#include "quarn/output.h"

namespace quarn::exporter {
namespace {

std::uint32_t RotateLeft(std::uint32_t x, int n) {
  return x << n | x >> (32 - n);
}

// One round of SHA-1: `f` is the round's function of b, c and d, `k` its constant.
template <class F>
void Sha1Round(std::uint32_t (&v)[5], std::uint32_t w, std::uint32_t k, F f) {
  const std::uint32_t next = RotateLeft(v[0], 5) + f(v[1], v[2], v[3]) + v[4] + k + w;
  v[4] = v[3], v[3] = v[2], v[2] = RotateLeft(v[1], 30), v[1] = v[0], v[0] = next;
}

void Sha1Block(std::array<std::uint32_t, 5>& h, const std::uint8_t* block) {
  std::uint32_t w[80];
  for (int t = 0; t < 16; ++t) {
    w[t] = static_cast<std::uint32_t>(block[4 * t]) << 24 | block[4 * t + 1] << 16 |
           block[4 * t + 2] << 8 | block[4 * t + 3];
  }
  for (int t = 16; t < 80; ++t) w[t] = RotateLeft(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
  std::uint32_t v[5] = {h[0], h[1], h[2], h[3], h[4]};
  // The four stretches of twenty rounds each in a loop of its own, so that none tests which
  // function applies.
  const auto choose = [](std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    return (b & c) | (~b & d);
  };
  const auto parity = [](std::uint32_t b, std::uint32_t c, std::uint32_t d) { return b ^ c ^ d; };
  const auto majority = [](std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    return (b & c) | (b & d) | (c & d);
  };
  for (int t = 0; t < 20; ++t) Sha1Round(v, w[t], 0x5A827999, choose);
  for (int t = 20; t < 40; ++t) Sha1Round(v, w[t], 0x6ED9EBA1, parity);
  for (int t = 40; t < 60; ++t) Sha1Round(v, w[t], 0x8F1BBCDC, majority);
  for (int t = 60; t < 80; ++t) Sha1Round(v, w[t], 0xCA62C1D6, parity);
  for (int i = 0; i < 5; ++i) h[i] += v[i];
}

// The namespace of quarn's record UUIDs.
constexpr std::array<std::uint8_t, 16> kRecordSpace = {
    0x6b, 0x1e, 0x3c, 0x52, 0x0f, 0x4d, 0x4a, 0x8e, 0x9d, 0x27, 0x51, 0xc3, 0x80, 0x1a, 0x6e, 0x94};

}  // namespace

std::array<std::uint8_t, 20> Sha1(std::string_view data) {
  std::array<std::uint32_t, 5> h = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
  const std::size_t whole = data.size() / 64 * 64;
  for (std::size_t offset = 0; offset < whole; offset += 64) Sha1Block(h, bytes + offset);
  // The rest, the 0x80 that ends the message and its length in bits: one block or two.
  std::uint8_t tail[128] = {};
  const std::size_t rest = data.size() - whole;
  std::copy(bytes + whole, bytes + data.size(), tail);
  tail[rest] = 0x80;
  const std::size_t tailSize = rest < 56 ? 64 : 128;
  const std::uint64_t bits = static_cast<std::uint64_t>(data.size()) * 8;
  for (int i = 0; i < 8; ++i) tail[tailSize - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
  for (std::size_t offset = 0; offset < tailSize; offset += 64) Sha1Block(h, tail + offset);
  std::array<std::uint8_t, 20> digest;
  for (int i = 0; i < 20; ++i)
    digest[i] = static_cast<std::uint8_t>(h[i / 4] >> (24 - 8 * (i % 4)));
  return digest;
}

std::string NameBasedUuid(const std::array<std::uint8_t, 16>& space, std::string_view name) {
  std::string input(space.begin(), space.end());
  input += name;
  std::array<std::uint8_t, 20> hash = Sha1(input);
  hash[6] = (hash[6] & 0x0F) | 0x50;  // version 5
  hash[8] = (hash[8] & 0x3F) | 0x80;  // the variant of RFC 9562
  std::string uuid;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) uuid += '-';
    uuid += kHexDigits[hash[i] >> 4];
    uuid += kHexDigits[hash[i] & 0xF];
  }
  return uuid;
}

std::string RecordUid(FileType type, const Record& record) {
  std::string name(TraitsOf(type).name);
  name += '@' + std::to_string(record.offset);
  for (const Item& item : record.items) {
    name += '\n';
    name += std::to_string(item.type);
    name += ':';
    AppendUtf8(name, item.text);
  }
  return NameBasedUuid(kRecordSpace, name);
}

}  // namespace quarn::exporter
