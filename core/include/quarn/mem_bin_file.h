// The input file held in memory, and the cursor through which every tool reads it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string_view>

namespace quarn {

// Raised when memory runs out while a file is loaded. The text tells which allocation failed:
// "operator new failed." for the file object, "out of memory." for the buffer of its content.
class OutOfMemory : public std::exception {
 public:
  explicit OutOfMemory(const char* text) : text_(text) {}
  const char* what() const noexcept override { return text_; }

 private:
  const char* text_;
};

// A whole file copied into memory and handed out byte by byte, strictly forwards. It is held in
// one buffer, read in as few reads as the system allows; its layout in blocks of 1024 bytes,
// every one full but the last, which holds the rest, possibly nothing (so there are always
// size / 1024 + 1 of them), is how the file is described, not how it is stored.
class MemBinFile final {
 public:
  static constexpr std::uint32_t kBlockSize = 1024;

  // Reads the whole content of `stream`, from its start. The stream stays open and the caller's.
  explicit MemBinFile(std::FILE* stream);
  MemBinFile(const MemBinFile&) = delete;
  MemBinFile& operator=(const MemBinFile&) = delete;
  virtual ~MemBinFile();

  // The next byte as 0 to 255, or -1 once the position has reached the size. Defined here so
  // that a call through a MemBinFile pointer, direct because the class is final, is inlined.
  virtual std::int16_t GetByte() {
    if (nextByte == dataEnd) return -1;
    return *nextByte++;
  }
  // Stores the byte count in `size`; always succeeds.
  virtual bool GetSize(std::uint32_t& size);
  virtual std::uint32_t GetPosition();
  // Moves to `offset`; refuses, changing nothing, an offset beyond the size.
  virtual bool SetPosition(std::uint32_t offset);

  // Copies the next bytes, at most `count`, to `out`: what `count` GetByte calls would deliver,
  // with the same effect on the position. Returns how many were delivered, fewer than `count`
  // only where the data ends.
  std::uint32_t GetBytes(std::uint8_t* out, std::uint32_t count) {
    // Most reads are short and end well before the data does.
    if (count < InPlaceLimit()) {
      CopyShort(out, InPlace(), count);
      Consume(count);
      return count;
    }
    return Advance(out, count);
  }
  // Passes over the next bytes, at most `count`, like GetBytes without the copy.
  std::uint32_t SkipBytes(std::uint32_t count);

  // The next bytes read where they are stored: the n bytes from InPlace(), for any n below
  // InPlaceLimit(), are what n GetByte calls would deliver, and ConsumeInPlace(file, n) then
  // has the effect of those calls. The span is the rest of the data but for its last byte, so
  // that a reader that stays below the limit never needs an end check of its own.
  std::uint32_t InPlaceLimit() const { return static_cast<std::uint32_t>(dataEnd - nextByte); }
  const std::uint8_t* InPlace() const { return nextByte; }

  // Copies `count` bytes in moves of 16, 8, 4, 2 and 1: a memcpy of unknown size is expanded by
  // compilers into a string instruction that is slow to start for the few dozen bytes of a
  // typical field.
  static void CopyShort(std::uint8_t* out, const std::uint8_t* in, std::uint32_t count) {
    for (; count >= 16; count -= 16, in += 16, out += 16) std::memcpy(out, in, 16);
    for (const std::uint32_t step : {8u, 4u, 2u, 1u}) {
      if ((count & step) != 0) {
        std::memcpy(out, in, step);
        in += step;
        out += step;
      }
    }
  }

  // Replaces the content with that of `stream`, read from its start.
  void Load(std::FILE* stream);

  // False when the last load stopped short of the stream's end: the stream reported a read
  // error, or the content would not fit in 32-bit positions.
  bool LoadedWhole() const { return loadedWhole; }
  // True when the last load stopped because the content would not fit in 32-bit positions: it
  // ends there, as soon as the limit is passed, whatever the stream holds beyond.
  bool TooLarge() const { return tooLarge; }

  // The block layout, for checking its invariants.
  std::size_t BlockCount() const { return size / kBlockSize + 1; }
  std::uint32_t BlockLength(std::size_t index) const {
    return index + 1 < BlockCount() ? kBlockSize : size % kBlockSize;
  }

 private:
  // Moves the position past `count` bytes read in place. Private, so that a reader outside
  // goes through ConsumeInPlace, which counts them in BytesConsumed too.
  void Consume(std::uint32_t count) { nextByte += count; }
  friend void ConsumeInPlace(MemBinFile* file, std::uint32_t count);

  void FreeBuffer();
  // Makes the buffer hold at least `capacity` bytes, keeping those loaded.
  void GrowBuffer(std::uint64_t capacity);
  // Reads the stream into the buffer to its end, the read error or the limit: through its
  // descriptor where it has one that can seek, otherwise through the stream. Returns the number
  // of bytes read, which may exceed what 32 bits can hold.
  std::uint64_t ReadWhole(std::FILE* stream);
  // GetBytes and SkipBytes: copies to `out` unless it is null.
  std::uint32_t Advance(std::uint8_t* out, std::uint32_t count);

  std::uint8_t* bytes = nullptr;  // the buffer, `capacity` bytes of which `size` are loaded
  std::size_t capacity = 0;
  std::uint32_t size = 0;
  bool loadedWhole = true;
  bool tooLarge = false;
  // The next byte, and the end of the data.
  const std::uint8_t* nextByte = nullptr;
  const std::uint8_t* dataEnd = nullptr;
};

// The run's one input file; empty until LoadInput has run.
inline MemBinFile* InputCursor = nullptr;
// Bytes delivered by ReadByte since LoadInput: the tools' position in the file.
inline std::uint32_t BytesConsumed = 0;

// The end of a part of the file that begins at `start` and is `length` bytes long. Positions are
// 32-bit, but a length read near the end of a file of almost 4 GiB may reach past 2^32: the end
// is kept wide so that it cannot wrap round to a small position.
inline std::uint64_t EndOf(std::uint32_t start, std::uint32_t length) {
  return std::uint64_t{start} + length;
}

// Opens `path` for binary reading, loads it whole and points InputCursor at it. Returns 1 when
// the file was loaded, 0 when it cannot be opened, cannot be read to its end, or holds 4 GiB or
// more (a stream without end is read only that far). Throws OutOfMemory when memory runs out
// while loading.
int LoadInput(const char* path);

enum class LoadResult {
  kLoaded,
  kCannotOpen,  // errno tells why
  kCannotRead,  // a read error
  kTooLarge,    // 4 GiB or more, a regular file or a stream
};
// LoadInput, telling a file that cannot be opened from one that cannot be read whole, and that
// from one too large.
LoadResult LoadInputFile(const char* path);
// LoadInput's work on a stream that is already open; the stream stays the caller's.
int LoadInputFromStream(std::FILE* stream);
// LoadInput's work on standard input, read to its end.
LoadResult LoadStandardInput();
// LoadInput's work on bytes held in memory, for runs inside a process: tests, fuzzers and
// benchmarks.
int LoadInputFromBytes(std::string_view bytes);

// Starts the loaded input over, as LoadInput leaves it: the cursor and BytesConsumed at 0.
inline void RewindInput() {
  InputCursor->SetPosition(0);
  BytesConsumed = 0;
}

// Destroys the file that InputCursor points to, if any, and empties the cursor.
void DestroyInput();

// The loaded input taken from the cursor, which is left empty: for a run that keeps several
// inputs, each owned where it is kept.
std::unique_ptr<MemBinFile> TakeInput();
// Makes `file` the run's input in place of the one loaded before, from its start.
void UseInput(std::unique_ptr<MemBinFile> file);

// The size of the loaded input.
inline std::uint32_t InputSize() {
  std::uint32_t size = 0;
  InputCursor->GetSize(size);
  return size;
}

// The end of a tool's run: where leaks are looked for (the sanitizer builds) DestroyInput;
// elsewhere the file stays as it is, for the system to take back with the whole process: the
// exit gives its pages back anyway, and the run ends a step sooner.
void ReleaseInputAtExit();

// The next byte of `file` as 0 to 255, counted in BytesConsumed; -1 at the end of the data,
// uncounted.
inline std::int16_t ReadByte(MemBinFile* file) {
  const std::int16_t byte = file->GetByte();
  if (byte < 0) return -1;
  ++BytesConsumed;
  return byte;
}

// Up to `count` next bytes of `file` into `out`, counted in BytesConsumed: what `count` ReadByte
// calls would deliver. Returns how many were delivered, fewer only where the data ended.
inline std::uint32_t ReadBytes(MemBinFile* file, std::uint8_t* out, std::uint32_t count) {
  const std::uint32_t delivered = file->GetBytes(out, count);
  BytesConsumed += delivered;
  return delivered;
}

// Passes over the next `count` bytes of `file`, read in place (`count` below InPlaceLimit()),
// like `count` ReadByte calls: the one way past bytes read in place.
inline void ConsumeInPlace(MemBinFile* file, std::uint32_t count) {
  file->Consume(count);
  BytesConsumed += count;
}

// Passes over up to `count` next bytes of `file` like `count` ReadByte calls; returns how many.
inline std::uint32_t SkipBytes(MemBinFile* file, std::uint32_t count) {
  const std::uint32_t skipped = file->SkipBytes(count);
  BytesConsumed += skipped;
  return skipped;
}

// The little-endian word of the next two bytes. There is no end check: a missing byte counts as
// -1 in the sum, so a word read at the end of the data is 0xFEFF, or 0xFF00 plus the one byte
// that was left, never a small value.
inline std::uint16_t ReadWord(MemBinFile* file) {
  const int first = ReadByte(file);
  const int second = ReadByte(file);
  return static_cast<std::uint16_t>(((second & 0xFF) << 8) + first);
}

}  // namespace quarn
