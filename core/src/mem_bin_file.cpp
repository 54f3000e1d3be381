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

constexpr std::int16_t kBlockSize = 1024;
constexpr std::uint64_t kMaxFileSize = std::numeric_limits<std::uint32_t>::max();
// Blocks filled by one read of a file: 256 KiB, which the cache still holds while the blocks
// are set up for it.
constexpr int kBlocksPerRead = 256;
static_assert(kBlocksPerRead < platform::kMaxSpans);
// A load through a stream reads it in pieces this large, into a buffer of whole pages.
constexpr std::size_t kStreamReadSize = 256 * 1024;
constexpr std::align_val_t kPageAlignment{4096};

struct FileCloser {
  void operator()(std::FILE* stream) const { std::fclose(stream); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

struct PageBufferDeleter {
  void operator()(std::uint8_t* buffer) const { ::operator delete(buffer, kPageAlignment); }
};

}  // namespace

MemBinFile::MemBinFile(std::FILE* stream)
    : blockSize(kBlockSize),
      size(0),
      blockIndex(0),
      blockOffset(0),
      position(0),
      loadedWhole(true),
      tooLarge(false) {
  try {
    Load(stream);
  } catch (const OutOfMemory&) {
    // The destructor does not run for an object whose constructor failed.
    FreeBlocks();
    throw;
  }
}

MemBinFile::~MemBinFile() {
  FreeBlocks();
}

void MemBinFile::FreeBlocks() {
  DropBlocksFrom(0);
}

void MemBinFile::DropBlocksFrom(std::size_t index) {
  for (std::size_t i = index; i < blocks.size(); ++i) std::free(blocks[i].bytes);
  blocks.resize(index);
}

void MemBinFile::ReserveBlocks(std::size_t count) {
  try {
    blocks.reserve(count);
  } catch (const std::bad_alloc&) {
    throw OutOfMemory("out of memory.");
  } catch (const std::length_error&) {
    throw OutOfMemory("out of memory.");
  }
}

std::uint8_t* MemBinFile::AppendBlock(platform::BlockHeap& heap, std::uint32_t length) {
  if (blocks.size() == blocks.capacity()) {
    ReserveBlocks(blocks.capacity() + std::max<std::size_t>(blocks.capacity(), 16));
  }
  std::uint8_t* bytes = heap.Allocate(length);
  if (bytes == nullptr) throw OutOfMemory("out of memory.");
  blocks.push_back(Block{bytes, length});
  return bytes;
}

void MemBinFile::AppendCopy(platform::BlockHeap& heap, const std::uint8_t* bytes,
                            std::uint32_t length) {
  std::memcpy(AppendBlock(heap, length), bytes, length);
}

void MemBinFile::Load(std::FILE* stream) {
  FreeBlocks();
  size = blockOffset = position = blockIndex = 0;
  loadedWhole = true;
  tooLarge = false;
  std::fseek(stream, 0, SEEK_SET);
  const int fd = platform::RewoundDescriptor(stream);
  const std::uint64_t loaded = fd >= 0 ? LoadFromDescriptor(fd) : LoadThroughStream(stream);
  if (loaded > kMaxFileSize) {
    // Beyond 32-bit positions: nothing of it is kept.
    FreeBlocks();
    platform::BlockHeap heap(0);
    AppendBlock(heap, 0);
    loadedWhole = false;
    tooLarge = true;
  } else {
    size = static_cast<std::uint32_t>(loaded);
  }
  FindBlockBytes();
}

// The blocks that the file's size promises are read into straight from the file, a batch at a
// time, with a last span of scratch for the bytes that follow; a file that ends sooner than it
// said leaves its last block shortened to what it holds. Past its promise, or for a device that
// promises nothing, whole batches are read in the hope of more, so that an endless device
// reaches the limit in large reads.
std::uint64_t MemBinFile::LoadFromDescriptor(int fd) {
  const std::uint64_t expected = std::min(platform::FileSize(fd), kMaxFileSize);
  platform::BlockHeap heap(expected);
  ReserveBlocks(static_cast<std::size_t>(expected / kBlockSize + 1));
  std::uint8_t scratch[kBlockSize];
  std::uint8_t* spans[kBlocksPerRead + 1];
  std::uint64_t loaded = 0;
  while (loaded <= kMaxFileSize) {
    const bool beyondPromise = expected == 0 || loaded > expected;
    const std::uint64_t promised =
        beyondPromise ? kBlocksPerRead : (expected - loaded) / kBlockSize;
    const int whole = static_cast<int>(std::min<std::uint64_t>(promised, kBlocksPerRead));
    const std::size_t first = blocks.size();
    for (int i = 0; i < whole; ++i) spans[i] = AppendBlock(heap, kBlockSize);
    spans[whole] = scratch;
    const platform::SpanRead read = platform::ReadIntoSpans(fd, spans, whole + 1, kBlockSize);
    loaded += read.delivered;
    if (read.failed) loadedWhole = false;
    const std::size_t full = read.delivered / kBlockSize;
    const std::uint32_t rest = static_cast<std::uint32_t>(read.delivered % kBlockSize);
    if (full < static_cast<std::size_t>(whole)) {
      ShortenBlock(heap, first + full, rest);
      DropBlocksFrom(first + full + 1);
      break;
    }
    // The scratch span is full only when no read came short: the file goes on.
    const std::uint32_t inScratch = full > static_cast<std::size_t>(whole) ? kBlockSize : rest;
    AppendCopy(heap, scratch, inScratch);
    if (inScratch < static_cast<std::uint32_t>(kBlockSize)) break;
  }
  return loaded;
}

void MemBinFile::ShortenBlock(platform::BlockHeap& heap, std::size_t index, std::uint32_t length) {
  std::uint8_t* bytes = heap.Allocate(length);
  if (bytes == nullptr) throw OutOfMemory("out of memory.");
  std::memcpy(bytes, blocks[index].bytes, length);
  std::free(blocks[index].bytes);
  blocks[index] = Block{bytes, length};
}

std::uint64_t MemBinFile::LoadThroughStream(std::FILE* stream) {
  const std::unique_ptr<std::uint8_t, PageBufferDeleter> buffer(
      static_cast<std::uint8_t*>(::operator new(kStreamReadSize, kPageAlignment, std::nothrow)));
  if (buffer == nullptr) throw OutOfMemory("operator new failed.");
  platform::BlockHeap heap(0);
  std::uint64_t loaded = 0;
  while (loaded <= kMaxFileSize) {
    const std::size_t n = std::fread(buffer.get(), 1, kStreamReadSize, stream);
    loaded += n;
    std::size_t offset = 0;
    for (; n - offset >= static_cast<std::size_t>(kBlockSize); offset += kBlockSize) {
      AppendCopy(heap, buffer.get() + offset, kBlockSize);
    }
    if (n < kStreamReadSize) {
      AppendCopy(heap, buffer.get() + offset, static_cast<std::uint32_t>(n - offset));
      break;
    }
  }
  if (std::ferror(stream)) loadedWhole = false;
  return loaded;
}

void MemBinFile::LeaveBlock() {
  if (blockIndex + 1 < blocks.size()) {
    ++blockIndex;
    blockOffset = 0;
  } else {
    blockOffset = blocks[blockIndex].length - 1;
  }
  FindBlockBytes();
}

void MemBinFile::FindBlockBytes() {
  const Block& block = blocks[blockIndex];
  nextByte = block.bytes + blockOffset;
  blockEnd = block.bytes + block.length;
}

std::uint32_t MemBinFile::Advance(std::uint8_t* out, std::uint32_t count) {
  const std::uint32_t delivered = std::min(count, size - position);
  // Block by block; while the position is below the size, the offset lies inside its block.
  for (std::uint32_t left = delivered; left > 0;) {
    const Block& block = blocks[blockIndex];
    const std::uint32_t take = std::min(left, block.length - blockOffset);
    if (out != nullptr) {
      std::memcpy(out, block.bytes + blockOffset, take);
      out += take;
    }
    position += take;
    left -= take;
    blockOffset += take;
    nextByte += take;
    if (blockOffset == block.length) LeaveBlock();
  }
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
  return position;
}

bool MemBinFile::SetPosition(std::uint32_t offset) {
  if (offset > size) return false;
  position = offset;
  blockIndex = offset / static_cast<std::uint32_t>(blockSize);
  blockOffset = offset - blockIndex * static_cast<std::uint32_t>(blockSize);
  FindBlockBytes();
  return true;
}

namespace {

LoadResult LoadFromStream(std::FILE* stream) {
  if (platform::IsTooLarge(stream)) return LoadResult::kTooLarge;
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
