// What the core needs of the operating system, in one place.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

namespace quarn::platform {

// Writes all of `data` to the descriptor; false when the descriptor refuses it.
bool WriteAll(int fd, const char* data, std::size_t length);

// Writes `text` on the console device itself, past any redirection of the standard streams;
// on standard error when there is no console.
void WriteToConsole(std::string_view text);

// True when the stream is a regular file too large for 32-bit positions (4 GiB or more).
bool IsTooLarge(std::FILE* stream);

// A stream for reading `bytes`, which must outlive it; nullptr when none can be opened.
std::FILE* OpenBytes(std::string_view bytes);

// The host's multibyte code page, asked once at start-up.
int DetectHostCodePage();

// Makes standard output and standard error carry bytes unchanged, with no line-end
// translation.
void SetBinaryStdout();

inline constexpr int kStdout = 1;
inline constexpr int kStderr = 2;

}  // namespace quarn::platform
