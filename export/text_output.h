// The output stream in the chosen character encoding.
#pragma once

#include <string_view>

#include "field_text.h"
#include "quarn/output.h"

namespace quarn::exporter {

enum class Encoding { kUtf8, kUtf8Bom, kCp932 };

class TextOutput {
 public:
  TextOutput(OutputWriter& out, Encoding encoding) : out_(out), encoding_(encoding) {}

  // The byte order mark, where the encoding asks for one; once, before anything else.
  void Begin() {
    if (encoding_ == Encoding::kUtf8Bom) out_.Write("\xEF\xBB\xBF");
  }
  // Bytes of the format itself, written as they stand: ASCII, the same in every encoding,
  // or UTF-8 in the formats that are UTF-8 only.
  void Raw(std::string_view text) { out_.Write(text); }
  void Raw(char c) { out_.Put(c); }
  // Inline, with one check for room per character: the writers call it for every one.
  void Char(const TextChar& c) {
    char* at = out_.Reserve(4);
    at = encoding_ == Encoding::kCp932 ? PutCp932(at, c.sjis) : PutUtf8(at, c.cp);
    out_.Commit(at);
  }

 private:
  static char* PutCp932(char* at, std::uint16_t sjis) {
    if (sjis >= 256) *at++ = static_cast<char>(sjis >> 8);
    *at++ = static_cast<char>(sjis & 0xFF);
    return at;
  }

  OutputWriter& out_;
  Encoding encoding_;
};

}  // namespace quarn::exporter
