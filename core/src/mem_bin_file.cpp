#include "quarn/mem_bin_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <utility>

#include "platform.h"

namespace quarn {
namespace {

constexpr std::uint64_t kMaxFileSize = std::numeric_limits<std::uint32_t>::max();
// Room beyond the size a file promises, so that one that has grown since shows in the first
// read; and the least by which the buffer grows for a stream that promises nothing.
constexpr std::uint64_t kReadAhead = 64 * 1024;

struct FileCloser {
  void operator()(std::FILE* stream) const { std::fclose(stream); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

MemBinFile::MemBinFile(std::FILE* stream) {
  try {
    Load(stream);
  } catch (const OutOfMemory&) {
    // The destructor does not run for an object whose constructor failed.
    FreeBuffer();
    throw;
  }
}

MemBinFile::~MemBinFile() {
  FreeBuffer();
}

void MemBinFile::FreeBuffer() {
  platform::FreeLoadBuffer(bytes, capacity);
  bytes = nullptr;
  capacity = 0;
}

void MemBinFile::GrowBuffer(std::uint64_t wanted) {
  std::uint8_t* grown = wanted > std::numeric_limits<std::size_t>::max()
                            ? nullptr
                            : platform::GrowLoadBuffer(bytes, capacity, wanted);
  if (grown == nullptr) throw OutOfMemory("out of memory.");
  bytes = grown;
  capacity = static_cast<std::size_t>(wanted);
}

void MemBinFile::Load(std::FILE* stream) {
  FreeBuffer();
  loadedWhole = true;
  std::fseek(stream, 0, SEEK_SET);
  const std::uint64_t loaded = ReadWhole(stream);
  tooLarge = loaded > kMaxFileSize;
  if (tooLarge) {
    // Beyond 32-bit positions: nothing of it is kept.
    FreeBuffer();
    loadedWhole = false;
  }
  size = tooLarge ? 0 : static_cast<std::uint32_t>(loaded);
  nextByte = bytes;
  dataEnd = bytes + size;
}

// A file is read in one request for all it promises and the room beyond, which the kernel
// delivers in one read up to 2 GiB; reads go on until one delivers nothing, since a short one
// may come before an error that only the next reports. A stream that promises nothing, or a
// file that keeps growing, fills the buffer as it grows by an eighth at a time, so that the
// memory stays within an eighth of the content (a pipe delivers at most its own buffer a read,
// whatever is asked). One byte past the limit tells content too large from content that fits.
std::uint64_t MemBinFile::ReadWhole(std::FILE* stream) {
  const int fd = platform::RewoundDescriptor(stream);
  GrowBuffer(std::min(platform::FileSize(stream), kMaxFileSize) + kReadAhead);
  std::uint64_t loaded = 0;
  while (loaded <= kMaxFileSize) {
    if (loaded == capacity) GrowBuffer(capacity + capacity / 8 + kReadAhead);
    const auto room =
        static_cast<std::size_t>(std::min<std::uint64_t>(capacity, kMaxFileSize + 1) - loaded);
    std::uint8_t* into = bytes + loaded;
    if (fd >= 0) {
      const std::int64_t n = platform::ReadOnce(fd, into, room);
      if (n <= 0) {
        loadedWhole = n == 0;
        break;
      }
      loaded += static_cast<std::uint64_t>(n);
    } else {
      // fread delivers less than asked only at the end of the data or at an error.
      const std::size_t n = std::fread(into, 1, room, stream);
      loaded += n;
      if (n < room) {
        loadedWhole = std::ferror(stream) == 0;
        break;
      }
    }
  }
  return loaded;
}

std::uint32_t MemBinFile::Advance(std::uint8_t* out, std::uint32_t count) {
  const std::uint32_t delivered = std::min(count, InPlaceLimit());
  if (out != nullptr) std::memcpy(out, nextByte, delivered);
  nextByte += delivered;
  return delivered;
}

std::uint32_t MemBinFile::SkipBytes(std::uint32_t count) {
  return Advance(nullptr, count);
}

bool MemBinFile::GetSize(std::uint32_t& sizeOut) {
  sizeOut = size;
  return true;
}

std::uint32_t MemBinFile::GetPosition() {
  return static_cast<std::uint32_t>(nextByte - bytes);
}

bool MemBinFile::SetPosition(std::uint32_t offset) {
  if (offset > size) return false;
  nextByte = bytes + offset;
  return true;
}

namespace {

LoadResult LoadFromStream(std::FILE* stream) {
  if (platform::FileSize(stream) > kMaxFileSize) return LoadResult::kTooLarge;
  // The object itself failing to allocate ends the run like any other allocation of the load.
  std::unique_ptr<MemBinFile> file(new (std::nothrow) MemBinFile(stream));
  if (file == nullptr) throw OutOfMemory("operator new failed.");
  if (file->TooLarge()) return LoadResult::kTooLarge;
  if (!file->LoadedWhole()) return LoadResult::kCannotRead;
  DestroyInput();
  InputCursor = file.release();
  BytesConsumed = 0;
  return LoadResult::kLoaded;
}

}  // namespace

int LoadInput(const char* path) {
  return LoadInputFile(path) == LoadResult::kLoaded ? 1 : 0;
}

LoadResult LoadInputFile(const char* path) {
  UniqueFile stream(platform::OpenFile(path, "rb"));
  if (stream == nullptr) return LoadResult::kCannotOpen;
  return LoadFromStream(stream.get());
}

int LoadInputFromStream(std::FILE* stream) {
  return LoadFromStream(stream) == LoadResult::kLoaded ? 1 : 0;
}

LoadResult LoadStandardInput() {
  platform::SetBinaryStdin();
  return LoadFromStream(stdin);
}

int LoadInputFromBytes(std::string_view bytes) {
  UniqueFile stream(platform::OpenBytes(bytes));
  if (stream == nullptr) return 0;
  return LoadInputFromStream(stream.get());
}

void DestroyInput() {
  delete InputCursor;
  InputCursor = nullptr;
}

std::unique_ptr<MemBinFile> TakeInput() {
  return std::unique_ptr<MemBinFile>(std::exchange(InputCursor, nullptr));
}

void UseInput(std::unique_ptr<MemBinFile> file) {
  DestroyInput();
  InputCursor = file.release();
  RewindInput();
}

void ReleaseInputAtExit() {
#ifdef QUARN_FREE_AT_EXIT
  DestroyInput();
#endif
}

}  // namespace quarn
