/*
 * Detects a console that quarn has to itself, and reads input away up to a newline.
 */
#include "io/console.h"

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#endif

namespace quarn::exporter {

#ifdef _WIN32

bool InAConsoleOfItsOwn() {
  DWORD processes[2];
  DWORD mode;
  // A count of 2 or more means a shared console, and 0 a failed call.
  return ::GetConsoleProcessList(processes, 2) == 1 &&
         ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

#else

bool InAConsoleOfItsOwn() {
  return false;
}

#endif

void WaitForEnter() {
  for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
  }
}

}  // namespace quarn::exporter
