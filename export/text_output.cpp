#include "text_output.h"

#include <string>

namespace quarn::exporter {

void TextOutput::Char(const TextChar& c) {
  if (encoding_ == Encoding::kCp932) {
    if (c.sjis >= 256) out_.Put(static_cast<char>(c.sjis >> 8));
    out_.Put(static_cast<char>(c.sjis & 0xFF));
    return;
  }
  if (c.cp < 0x80) {
    out_.Put(static_cast<char>(c.cp));
    return;
  }
  std::string bytes;
  AppendUtf8(bytes, c.cp);
  out_.Write(bytes);
}

}  // namespace quarn::exporter
