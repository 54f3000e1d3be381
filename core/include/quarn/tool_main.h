// The programs' runner: the frame around each tool's main routine.
#pragma once

#include <string>
#include <string_view>

namespace quarn {

// Runs a tool's main routine, after opening the null device on any standard stream the program
// was started without, and turns the two failures no tool handles into exit status 1:
// memory running out while the input is loaded (a message on the console device), and
// standard output refusing the output (a message on standard error). Flushes standard output.
// On Windows the routine gets its arguments in UTF-8, whatever the system's code page.
int RunTool(int (*toolMain)(int, char**), int argc, char** argv);

// "PATH : 読み込みに失敗しました。\n" (reading failed), the path as typed, in Shift-JIS like the
// rest of the message.
std::string ReadFailedMessage(const char* path);

// The main routine of a tool that takes exactly one path and writes its messages on standard
// error: the title and usage for a wrong argument count, the read failure for a file that
// cannot be loaded (both status 1); otherwise the walk over the loaded file, status 0.
int RunFileWalk(int argc, char** argv, std::string_view title, std::string_view usage,
                void (*walk)());

}  // namespace quarn
