// The console window that quarn runs in, on Windows: a Command Prompt's, or one made for quarn
// alone when it is started from Explorer, by a double-click or a drop.
#pragma once

namespace quarn::exporter {

// Whether quarn writes to a console window of its own: no other process shares the console,
// and standard output goes to it. Always false outside Windows.
bool InAConsoleOfItsOwn();

// Reads standard input up to the end of a line, or of the input.
void WaitForEnter();

}  // namespace quarn::exporter
