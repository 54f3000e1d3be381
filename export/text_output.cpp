#include "text_output.h"

namespace quarn::exporter {

void TextOutput::Char(const TextChar& c) {
  if (encoding_ == Encoding::kCp932) {
    if (c.sjis >= 256) out_.Put(static_cast<char>(c.sjis >> 8));
    out_.Put(static_cast<char>(c.sjis & 0xFF));
    return;
  }
  const char32_t cp = c.cp;
  if (cp < 0x80) {
    out_.Put(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out_.Put(static_cast<char>(0xC0 | cp >> 6));
    out_.Put(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out_.Put(static_cast<char>(0xE0 | cp >> 12));
    out_.Put(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
    out_.Put(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out_.Put(static_cast<char>(0xF0 | cp >> 18));
    out_.Put(static_cast<char>(0x80 | (cp >> 12 & 0x3F)));
    out_.Put(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
    out_.Put(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace quarn::exporter
