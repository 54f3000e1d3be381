#include "app/quarn.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/identify.h"
#include "analysis/inspect.h"
#include "app/convert.h"
#include "app/exit_status.h"
#include "app/export_command.h"
#include "app/input_files.h"
#include "base/file_messages.h"
#include "base/messages.h"
#include "cli/command_line.h"
#include "cli/help.h"
#include "io/console.h"
#include "io/output_file.h"
#include "io/user_language.h"
#include "quarn/code_page.h"
#include "quarn/mem_bin_file.h"
#include "quarn/output.h"

#ifndef QUARN_VERSION
#define QUARN_VERSION "0"
#endif

namespace quarn::exporter {
namespace {

int RunCommand(const CommandLine& line) {
  switch (*line.command) {
    case Command::kExport:
      return RunExport(line);
    case Command::kConvert:
      return RunConvert(line);
    case Command::kIdentify:
    case Command::kInspect:
      break;
  }
  InputFiles inputs(line.files);
  if (!inputs.Load(0)) return kExitFailure;
  if (*line.command == Command::kIdentify) return IdentifyInput(Out) ? kExitOk : kExitDamaged;
  return InspectInput(line.type, Out) ? kExitOk : kExitDamaged;
}

int Run(const std::vector<std::string>& args, bool guide) {
  // Half-width forms stand in the output whatever the host's code page.
  HostCodePage = kShiftJisCodePage;
  SetMessageLanguage(UserLanguage());
  if (guide) {
    Out.Write(GuideText(MessageLanguage()));
    return kExitOk;
  }
  try {
    const CommandLine line = ParseCommandLine(args);
    if (line.help) {
      // quarn help COMMAND, or quarn COMMAND --help: that command's; a PATH's is the whole help.
      const bool ofACommand = line.command && !line.convertBeside;
      Out.Write(ofACommand ? CommandHelp(MessageLanguage(), *line.command, line.exported)
                           : HelpText(MessageLanguage()));
      return kExitOk;
    }
    if (line.version) {
      Out.Write("quarn " QUARN_VERSION "\n");
      return kExitOk;
    }
    CheckCommandLine(line);
    return RunCommand(line);
  } catch (const UsageError& error) {
    Complain(error.message);
    WriteErrorMessage(Say(kTryHelp));
    return kExitFailure;
  } catch (const OutputOpenError& error) {
    Complain(error.message);
    return kExitFailure;
  }
}

constexpr std::string_view kOutOfMemory = "quarn: out of memory\n";

// The message of a failure that ends the run. When standard output is what failed, its
// buffer is empty by now, and the message goes out alone.
void Fail(std::string_view message) {
  try {
    WriteErrorMessage(message);
  } catch (const OutputError&) {
    WriteErrorMessage(message);
  }
}

// A run that leaves the input it loaded as the cursor, for the caller to release. Whatever
// fails, the run ends with quarn's own message: memory running out anywhere, standard output
// or the output file refusing what is written (help and version included). The output file is
// then left as it was.
template <class Arguments>
int RunKeepingInput(Arguments arguments, bool guide = false) {
  try {
    const int status = Run(arguments(), guide);
    Out.Flush();
    return status;
  } catch (const std::bad_alloc&) {
    Fail(Translation(kOutOfMemory));
  } catch (const OutOfMemory&) {
    Fail(Translation(kOutOfMemory));
  } catch (const OutputError& error) {
    Fail("quarn: " + Say("cannot write the output: {0}", {Say(std::strerror(error.reason))}) +
         "\n");
  }
  return kExitFailure;
}

}  // namespace

ConsoleWindow ForConsole(bool ofItsOwn, bool withoutArguments) {
  return {ofItsOwn && withoutArguments, ofItsOwn};
}

int QuarnMain(int argc, char** argv) {
#ifdef SIGXFSZ
  // A file-size limit then fails the write, which ends the run cleanly, instead of killing it.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  const ConsoleWindow window = ForConsole(InAConsoleOfItsOwn(), argc <= 1);
  Out.ShowOnAConsoleAs(ConsoleText::kUtf8);
  ShowErrorsOnAConsoleAs(ConsoleText::kUtf8);
  const int status = RunKeepingInput(
      [&] { return std::vector<std::string>(argv + std::min(argc, 1), argv + argc); },
      window.guide);
  ReleaseInputAtExit();
  if (window.waitForEnter) {
    WriteErrorMessage(
        std::string("\n").append(Say("Press Enter to close this window.")).append("\n"));
    WaitForEnter();
  }
  return status;
}

int RunQuarn(const std::vector<std::string>& args) {
  const int status = RunKeepingInput([&] { return args; });
  DestroyInput();
  return status;
}

}  // namespace quarn::exporter
