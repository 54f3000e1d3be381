// The console window that quarn runs in, on Windows: a Command Prompt's, or one made for quarn
// alone when it is started from Explorer, by a double-click or a drop.
#pragma once

namespace quarn::exporter {

// Whether quarn writes to a console window of its own: no other process shares the console,
// and standard output goes to it. Always false outside Windows.
bool InAConsoleOfItsOwn();

// Has a console of quarn's own show the UTF-8 that quarn writes, whatever the system's code
// page; no other program sees the console changed. Nothing outside Windows.
void ShowUtf8InTheConsole();

// Reads standard input up to the end of a line, or of the input.
void WaitForEnter();

}  // namespace quarn::exporter
