// What the core needs of the operating system, in one place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "quarn/code_page.h"

namespace quarn::platform {

// Writes all of `data` to the descriptor; false when the descriptor refuses it.
bool WriteAll(int fd, const char* data, std::size_t length);

// Writes `text`, whole characters of `set`, to the descriptor: on Windows, where it is a
// console, as the characters, whatever the console's own code page; otherwise as WriteAll
// does. False when the descriptor refuses it.
bool WriteText(int fd, ConsoleText set, std::string_view text);

// Writes `text` on the console device itself, past any redirection of the standard streams;
// on standard error when there is no console.
void WriteToConsole(std::string_view text);

// True when the descriptor is a terminal (a console on Windows).
bool IsTerminal(int fd);

// Makes standard input carry bytes unchanged: the C runtime of Windows opens it in text mode,
// which would drop each "\r" before "\n" and end the data at the first 0x1A.
void SetBinaryStdin();

// True when the stream is a regular file too large for 32-bit positions (4 GiB or more).
bool IsTooLarge(std::FILE* stream);

// A stream for reading `bytes`, which must outlive it; nullptr when none can be opened.
std::FILE* OpenBytes(std::string_view bytes);

// The descriptor behind `stream`, moved to its start, for a load that reads the file past the
// stream's small buffer (the stream must have been flushed, as a seek does; afterwards it is
// only closed); -1 where there is no descriptor that can seek, as for a pipe, a stream in memory
// and every stream on Windows: the load then reads through the stream.
int RewoundDescriptor(std::FILE* stream);

// The size of the regular file behind the descriptor; 0 for anything else.
std::uint64_t FileSize(int fd);

struct SpanRead {
  std::size_t delivered;
  bool failed;  // a read error ended it
};
// Reads from `fd` into the `count` spans of `length` bytes at `spans`, in their order, with as
// few system calls as the system allows, until all are full or the data ends. At most
// kMaxSpans spans.
SpanRead ReadIntoSpans(int fd, std::uint8_t* const* spans, int count, std::size_t length);
inline constexpr int kMaxSpans = 512;

// Storage for the many small blocks of a load, each its own allocation of the C heap. Where
// the C library allows it the heap is grown once for `expectedBytes` rather than a little at a
// time and, on Linux, the grown part is advised for huge pages: faulting fresh memory in is most
// of the cost of a load.
class BlockHeap {
 public:
  explicit BlockHeap(std::uint64_t expectedBytes);
  BlockHeap(const BlockHeap&) = delete;
  BlockHeap& operator=(const BlockHeap&) = delete;
  ~BlockHeap();

  // Storage for `length` bytes (at least one byte is allocated); null when memory runs out.
  // Freed with std::free.
  std::uint8_t* Allocate(std::size_t length);

 private:
  // The heap's end when last looked at; where it moves the new part is advised. Unused where
  // the C library offers no such control.
  [[maybe_unused]] std::uintptr_t heapEnd_ = 0;
};

// The program's command-line arguments, `argc` and `argv` replaced. On Windows they are taken
// from the wide-character command line and held as UTF-8, so that every file name reaches the
// program whatever the system's code page; elsewhere they are `argv` as it stands.
char** Arguments(int& argc, char** argv);

// std::fopen of the file named `path`, which on Windows is UTF-8 (see Arguments), so that a
// file of any name opens.
std::FILE* OpenFile(const char* path, const char* mode);

// `path` as the Shift-JIS programs print it: on Windows converted from UTF-8 to code page 932,
// the code page of all their text (a character it lacks as the system converts it); elsewhere
// the bytes as typed.
std::string PathInShiftJis(std::string_view path);

// The host's multibyte code page, asked once at start-up.
int DetectHostCodePage();

// Makes standard output and standard error carry bytes unchanged, with no line-end
// translation.
void SetBinaryStdout();

// Opens the null device on each of the descriptors 0, 1 and 2 that the program was started
// without, so that no file it opens takes the place of a standard stream (its messages would
// land in that file).
void OpenStandardStreams();

inline constexpr int kStdout = 1;
inline constexpr int kStderr = 2;

}  // namespace quarn::platform
