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

// A stream for reading `bytes`, which must outlive it; nullptr when none can be opened.
std::FILE* OpenBytes(std::string_view bytes);

// The descriptor behind `stream`, moved to its start, for a load that reads the file past the
// stream's small buffer (the stream must have been flushed, as a seek does; afterwards it is
// only closed); -1 where there is no descriptor that can seek, as for a pipe, a stream in memory
// and every stream on Windows: the load then reads through the stream.
int RewoundDescriptor(std::FILE* stream);

// The size of the regular file behind `stream`; 0 for anything else.
std::uint64_t FileSize(std::FILE* stream);

// One read() of at most `length` bytes into `into`, retried when a signal interrupts it: the
// bytes delivered, 0 at the end of the data, -1 for a read error. The kernel may deliver fewer
// than asked (a pipe, a read of 2 GiB or more) without the data having ended.
std::int64_t ReadOnce(int fd, std::uint8_t* into, std::size_t length);

// The memory of a loaded file: one buffer, grown as the load needs without losing what it
// holds. On Linux a mapping of its own, advised for huge pages before anything is written to
// it (a fault then brings in 2 MiB at once instead of 4 KiB), and grown by moving its pages
// rather than copying them; elsewhere the C heap. Returns the buffer of at least `capacity`
// bytes in place of `data` (null for none yet, of `oldCapacity` bytes), or null, with `data`
// untouched, when memory runs out.
std::uint8_t* GrowLoadBuffer(std::uint8_t* data, std::size_t oldCapacity, std::size_t capacity);
// Frees a buffer of GrowLoadBuffer's, of `capacity` bytes; null is allowed.
void FreeLoadBuffer(std::uint8_t* data, std::size_t capacity);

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
