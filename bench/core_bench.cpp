// Micro-benchmarks of the core's hot paths: loading, byte and word reads, item fields, the two
// text printers and the buffered writer, whose output goes to a string emptied between
// iterations so that the writer's own cost is measured and not that of a descriptor; then the
// whole walks of the directory and card programs over a loaded file of 16 MiB made of the
// samples, with output to /dev/null.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bostran.h"
#include "quarn/card_walk.h"
#include "quarn/item_field.h"
#include "quarn/mem_bin_file.h"
#include "quarn/output.h"
#include "quarn/run_settings.h"
#include "quarn/text.h"
#include "tavik.h"

namespace quarn {
namespace {

// Device text as the files hold it: mostly kanji and kana, some half-width forms by attribute
// bit 15, a line break and a space code now and then.
std::vector<std::uint8_t> SampleDeviceText(std::size_t size) {
  static constexpr std::uint16_t kCodes[] = {
      0x3321, 0x4570, 0x3E26, 0x3B76, 0x2422, 0x2424, 0x2426, 0x3B33, 0x4544, 0x424C,
      0x4F3A, 0x2532, 0x2533, 0xA331, 0xA332, 0x2A21, 0x3641, 0x4554, 0x0D21, 0x1F01,
  };
  std::vector<std::uint8_t> text;
  for (std::size_t i = 0; text.size() < size; ++i) {
    const std::uint16_t code = kCodes[(i * 7 + i / 3) % std::size(kCodes)];
    text.push_back(static_cast<std::uint8_t>(code >> 8));
    text.push_back(static_cast<std::uint8_t>(code & 0xFF));
  }
  text.resize(size);
  return text;
}

// 1-byte text: half-width katakana readings with spaces and digits.
std::vector<std::uint8_t> SampleByteText(std::size_t size) {
  static constexpr char kReading[] = "\xd4\xcf\xc0\xde \xc0\xdb\xb3 03-1234 \xbd\xbd\xde\xb7";
  std::vector<std::uint8_t> text;
  while (text.size() < size) text.insert(text.end(), kReading, kReading + sizeof kReading - 1);
  text.resize(size);
  return text;
}

std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 31 + 7);
  return bytes;
}

void LoadBytes(std::string_view bytes) {
  if (LoadInputFromBytes(bytes) != 1) throw std::runtime_error("loading failed");
}

// Captures Out for the lifetime of the object, emptying the capture on request.
class Sink {
 public:
  Sink() { Out.CaptureTo(&text_); }
  ~Sink() { Out.CaptureTo(nullptr); }
  void Clear() {
    Out.Flush();
    text_.clear();
  }

 private:
  std::string text_;
};

constexpr std::size_t kInputSize = 1 << 20;

void BM_LoadInput(benchmark::State& state) {
  const std::string bytes = Pattern(static_cast<std::size_t>(state.range(0)));
  std::FILE* stream = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
  for (auto _ : state) {
    LoadInputFromStream(stream);
    benchmark::DoNotOptimize(InputCursor);
  }
  std::fclose(stream);
  DestroyInput();
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadInput)->Arg(4 << 10)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMicrosecond);

void BM_ReadByte(benchmark::State& state) {
  LoadBytes(Pattern(kInputSize));
  for (auto _ : state) {
    RewindInput();
    unsigned sum = 0;
    for (std::int16_t byte; (byte = ReadByte(InputCursor)) >= 0;) sum += byte;
    benchmark::DoNotOptimize(sum);
  }
  DestroyInput();
  state.SetBytesProcessed(state.iterations() * kInputSize);
}
BENCHMARK(BM_ReadByte);

void BM_ReadWord(benchmark::State& state) {
  LoadBytes(Pattern(kInputSize));
  for (auto _ : state) {
    RewindInput();
    unsigned sum = 0;
    for (std::size_t i = 0; i < kInputSize / 2; ++i) sum += ReadWord(InputCursor);
    benchmark::DoNotOptimize(sum);
  }
  DestroyInput();
  state.SetBytesProcessed(state.iterations() * kInputSize);
}
BENCHMARK(BM_ReadWord);

// Item fields of `payload` bytes back to back, read one after the other.
void BM_ReadItemField(benchmark::State& state) {
  const auto payload = static_cast<std::size_t>(state.range(0));
  std::string bytes;
  while (bytes.size() + payload + 4 <= kInputSize) {
    bytes += static_cast<char>(payload + 4);
    bytes += std::string("\0\x12\0", 3);
    bytes += Pattern(payload);
  }
  LoadBytes(bytes);
  ItemField field;
  for (auto _ : state) {
    RewindInput();
    while (BytesConsumed < bytes.size()) {
      ReadItemField(field);
      benchmark::DoNotOptimize(field);
    }
  }
  DestroyInput();
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadItemField)->Arg(16)->Arg(60)->Arg(251);

// Fields of `field` bytes: 16 is a directory name, 60 a typical name or address.
void PrintFields(benchmark::State& state, const std::vector<std::uint8_t>& text,
                 void (*print)(const std::uint8_t*, std::int16_t), std::int16_t field) {
  Sink sink;
  const std::size_t used = text.size() / field * field;
  for (auto _ : state) {
    for (std::size_t i = 0; i < used; i += field) print(&text[i], field);
    sink.Clear();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(used));
}

void BM_PrintDeviceText(benchmark::State& state) {
  RunSettings.mask = static_cast<std::int16_t>(state.range(0));
  PrintFields(state, SampleDeviceText(64 << 10), PrintDeviceText,
              static_cast<std::int16_t>(state.range(1)));
  ResetRunState();
}
BENCHMARK(BM_PrintDeviceText)->ArgNames({"mask", "field"})->ArgsProduct({{0, 1}, {16, 60}});

void BM_PrintByteText(benchmark::State& state) {
  PrintFields(state, SampleByteText(64 << 10), PrintByteText,
              static_cast<std::int16_t>(state.range(0)));
}
BENCHMARK(BM_PrintByteText)->ArgName("field")->Arg(16)->Arg(60);

void BM_OutputPut(benchmark::State& state) {
  Sink sink;
  for (auto _ : state) {
    for (int i = 0; i < 64 << 10; ++i) Out.Put(static_cast<char>(i));
    sink.Clear();
  }
  state.SetBytesProcessed(state.iterations() * (64 << 10));
}
BENCHMARK(BM_OutputPut);

// The short fixed texts of the listings: separators, quotes, labels.
void BM_OutputWrite(benchmark::State& state) {
  Sink sink;
  const std::string text(static_cast<std::size_t>(state.range(0)), 'x');
  for (auto _ : state) {
    for (int i = 0; i < 4096; ++i) Out.Write(text);
    sink.Clear();
  }
  state.SetBytesProcessed(state.iterations() * 4096 * state.range(0));
}
BENCHMARK(BM_OutputWrite)->Arg(2)->Arg(11);

// The sample file's content, read whole.
std::string Sample(const char* name) {
  std::string path = std::string(QUARN_SOURCE_DIR "/samples/") + name;
  std::FILE* stream = std::fopen(path.c_str(), "rb");
  if (stream == nullptr) throw std::runtime_error("cannot open " + path);
  std::string bytes;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, stream)) > 0;)
    bytes.append(buffer, n);
  std::fclose(stream);
  return bytes;
}

// `lead`, then `body` repeated up to about 16 MiB, then `tail`.
std::string Repeated(std::string_view lead, std::string_view body, std::string_view tail) {
  std::string bytes(lead);
  while (bytes.size() < (16u << 20)) bytes += body;
  return bytes += tail;
}

// Standard output sent to /dev/null while a whole walk runs in the process, so that the figure
// is that of walking, rendering and writing the loaded file, without loading it.
class StdoutToNull {
 public:
  StdoutToNull() : saved_(dup(1)) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
  }
  ~StdoutToNull() {
    Out.Flush();
    dup2(saved_, 1);
    close(saved_);
  }

 private:
  int saved_;
};

void RunWalk(benchmark::State& state, const std::string& bytes, void (*walk)()) {
  LoadBytes(bytes);
  {
    StdoutToNull null;
    for (auto _ : state) {
      RewindInput();
      ResetRunSettings();
      walk();
    }
  }
  DestroyInput();
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void BM_ListDirectory(benchmark::State& state) {
  RunWalk(state, Repeated("", Sample("FILENAME.QDM"), ""), ListDirectory);
}
BENCHMARK(BM_ListDirectory)->Unit(benchmark::kMillisecond);

void BM_DumpCards(benchmark::State& state) {
  const std::string sample = Sample("MEISHI.QDM");
  const std::string_view records = std::string_view(sample).substr(62, sample.size() - 64);
  VerboseMode = static_cast<std::int16_t>(state.range(0));
  RunWalk(state, Repeated(std::string(62, '\0'), records, std::string(2, '\0')), [] {
    SkipCardFileHeader();
    DumpCards();
  });
  VerboseMode = 0;
}
BENCHMARK(BM_DumpCards)->ArgName("labelled")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarn

BENCHMARK_MAIN();
