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
  void Char(const TextChar& c);

 private:
  OutputWriter& out_;
  Encoding encoding_;
};

}  // namespace quarn::exporter
