#include "quarn/mem_bin_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "platform.h"

namespace quarn {
namespace {

constexpr std::int16_t kBlockSize = 1024;
constexpr std::uint64_t kMaxFileSize = std::numeric_limits<std::uint32_t>::max();
// stdio's own buffer for the load: large enough that the 1024-byte reads cost few system calls.
constexpr std::size_t kStreamBufferSize = 256 * 1024;

struct FileCloser {
  void operator()(std::FILE* stream) const { std::fclose(stream); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

MemBinFile::MemBinFile(std::FILE* stream)
    : blockSize(kBlockSize),
      size(0),
      blockIndex(0),
      blockOffset(0),
      position(0),
      loadedWhole(true) {
  Load(stream);
}

MemBinFile::~MemBinFile() {
  FreeBlocks();
}

void MemBinFile::FreeBlocks() {
  for (Block* block : blocks) {
    delete[] block->bytes;
    delete block;
  }
  blocks.clear();
}

void MemBinFile::AppendBlock(const std::uint8_t* bytes, std::uint32_t length) {
  if (blocks.size() == blocks.capacity()) {
    try {
      blocks.reserve(blocks.capacity() + std::max<std::size_t>(blocks.capacity(), 16));
    } catch (const std::bad_alloc&) {
      throw OutOfMemory("out of memory.");
    }
  }
  Block* block = new (std::nothrow) Block{nullptr, length};
  if (block == nullptr) throw OutOfMemory("operator new failed.");
  block->bytes = new (std::nothrow) std::uint8_t[length];
  if (block->bytes == nullptr) {
    delete block;
    throw OutOfMemory("out of memory.");
  }
  std::memcpy(block->bytes, bytes, length);
  blocks.push_back(block);
}

void MemBinFile::Load(std::FILE* stream) {
  std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[blockSize]);
  if (buffer == nullptr) throw OutOfMemory("operator new failed.");
  FreeBlocks();
  size = blockOffset = position = blockIndex = 0;
  loadedWhole = true;
  std::fseek(stream, 0, SEEK_SET);
  for (;;) {
    const std::size_t n = std::fread(buffer.get(), 1, blockSize, stream);
    if (size + std::uint64_t{n} > kMaxFileSize) {
      loadedWhole = false;
      AppendBlock(buffer.get(), 0);
      FindBlockBytes();
      return;
    }
    size += static_cast<std::uint32_t>(n);
    AppendBlock(buffer.get(), static_cast<std::uint32_t>(n));
    if (n < static_cast<std::size_t>(blockSize)) break;
  }
  if (std::ferror(stream)) loadedWhole = false;
  FindBlockBytes();
}

void MemBinFile::LeaveBlock() {
  if (blockIndex + 1 < blocks.size()) {
    ++blockIndex;
    blockOffset = 0;
  } else {
    blockOffset = blocks[blockIndex]->length - 1;
  }
  FindBlockBytes();
}

void MemBinFile::FindBlockBytes() {
  const Block* block = blocks[blockIndex];
  nextByte = block->bytes + blockOffset;
  blockEnd = block->bytes + block->length;
}

std::uint32_t MemBinFile::Advance(std::uint8_t* out, std::uint32_t count) {
  const std::uint32_t delivered = std::min(count, size - position);
  // Block by block; while the position is below the size, the offset lies inside its block.
  for (std::uint32_t left = delivered; left > 0;) {
    const Block* block = blocks[blockIndex];
    const std::uint32_t take = std::min(left, block->length - blockOffset);
    if (out != nullptr) {
      std::memcpy(out, block->bytes + blockOffset, take);
      out += take;
    }
    position += take;
    left -= take;
    blockOffset += take;
    nextByte += take;
    if (blockOffset == block->length) LeaveBlock();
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

int LoadInput(const char* path) {
  return LoadInputFile(path) == LoadResult::kLoaded ? 1 : 0;
}

LoadResult LoadInputFile(const char* path) {
  UniqueFile stream(std::fopen(path, "rb"));
  if (stream == nullptr) return LoadResult::kCannotOpen;
  std::setvbuf(stream.get(), nullptr, _IOFBF, kStreamBufferSize);
  return LoadInputFromStream(stream.get()) != 0 ? LoadResult::kLoaded : LoadResult::kCannotRead;
}

int LoadInputFromStream(std::FILE* stream) {
  if (platform::IsTooLarge(stream)) return 0;
  // The object itself failing to allocate ends the run like any other allocation of the load.
  MemBinFile* file = new (std::nothrow) MemBinFile(stream);
  if (file == nullptr) throw OutOfMemory("operator new failed.");
  if (!file->LoadedWhole()) {
    delete file;
    return 0;
  }
  DestroyInput();
  InputCursor = file;
  BytesConsumed = 0;
  return 1;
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

}  // namespace quarn
