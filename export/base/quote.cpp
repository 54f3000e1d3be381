#include "base/quote.h"

#include <cstdint>

namespace quarn::exporter {
namespace {

// The length of the printable UTF-8 character that starts `text`; 0 for a control character
// (C0, DEL, C1) or a byte that begins no valid sequence.
std::size_t PrintableLength(std::string_view text) {
  const auto lead = static_cast<std::uint8_t>(text[0]);
  if (lead < 0x80) return lead >= 0x20 && lead != 0x7F ? 1 : 0;
  const std::size_t length = lead >= 0xC2 && lead < 0xE0   ? 2
                             : lead >= 0xE0 && lead < 0xF0 ? 3
                             : lead >= 0xF0 && lead < 0xF5 ? 4
                                                           : 0;
  if (length == 0 || text.size() < length) return 0;
  char32_t cp = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<std::uint8_t>(text[i]);
    if ((next & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (next & 0x3F);
  }
  const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
  const bool invalid = overlong || (cp >= 0xD800 && cp < 0xE000) || cp > 0x10FFFF;
  const bool c1Control = cp < 0xA0;
  return invalid || c1Control ? 0 : length;
}

// True for the printable ASCII bytes that `shell` takes as they are. cmd names those that need
// quotes in its help (cmd /?), besides the double quote and the redirections.
bool IsPlain(char c, Shell shell) {
  if (shell == Shell::kCmd) {
    return std::string_view(" &()[]{}^=;!'+,`~\"<>|").find(c) == std::string_view::npos;
  }
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("%+,-./:=@_^").find(c) != std::string_view::npos;
}

// The escape of a byte inside $'...': C's names for the common controls, else three octal
// digits.
std::string Escaped(std::uint8_t byte) {
  static constexpr std::string_view kNamed = "\a\b\t\n\v\f\r";
  static constexpr std::string_view kLetters = "abtnvfr";
  const std::size_t named = kNamed.find(static_cast<char>(byte));
  if (byte != 0 && named != std::string_view::npos) return {'\\', kLetters[named]};
  return {'\\', static_cast<char>('0' + (byte >> 6)), static_cast<char>('0' + (byte >> 3 & 7)),
          static_cast<char>('0' + (byte & 7))};
}

std::string QuoteForCmd(std::string_view text) {
  std::string quoted = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = PrintableLength(text.substr(i));
    if (length == 0) {
      quoted += '?';
      ++i;
      continue;
    }
    if (text[i] == '"') quoted += '"';
    quoted.append(text.substr(i, length));
    i += length;
  }
  return quoted + "\"";
}

std::string QuoteForPosix(std::string_view text) {
  std::string quoted = "'";
  bool escaping = false;  // inside $'...' rather than '...'
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = PrintableLength(text.substr(i));
    if (length == 0) {
      if (!escaping) quoted += "'$'";
      escaping = true;
      quoted += Escaped(static_cast<std::uint8_t>(text[i++]));
      continue;
    }
    if (escaping) quoted += "''";
    escaping = false;
    if (text[i] == '\'') {
      quoted += "'\\''";
    } else {
      quoted.append(text.substr(i, length));
    }
    i += length;
  }
  return quoted + "'";
}

}  // namespace

std::string Quote(std::string_view text, Shell shell) {
  return shell == Shell::kCmd ? QuoteForCmd(text) : QuoteForPosix(text);
}

std::string QuoteIfNeeded(std::string_view text, Shell shell) {
  bool plain = !text.empty();
  for (std::size_t i = 0; plain && i < text.size();) {
    const std::size_t length = PrintableLength(text.substr(i));
    plain = length > 1 || (length == 1 && IsPlain(text[i], shell));
    i += length;
  }
  return plain ? std::string(text) : Quote(text, shell);
}

}  // namespace quarn::exporter
