#include "quarn/tool_main.h"

#include <string>

#include "platform.h"
#include "quarn/code_page.h"
#include "quarn/legacy_messages.h"
#include "quarn/mem_bin_file.h"
#include "quarn/output.h"
#include "quarn/run_settings.h"

namespace quarn {
namespace {

// "書き込みに失敗しました。\n": writing failed.
constexpr std::string_view kWriteFailed =
    "\x8f\x91\x82\xab\x8d\x9e\x82\xdd\x82\xc9\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42"
    "\x0a";
constexpr std::string_view kUnhandledError = "no handler active to catch thrown object!";

}  // namespace

int RunTool(int (*toolMain)(int, char**), int argc, char** argv) {
  argv = platform::Arguments(argc, argv);
  platform::OpenStandardStreams();
  platform::SetBinaryStdout();
  HostCodePage = platform::DetectHostCodePage();
  try {
    const int status = toolMain(argc, argv);
    Out.Flush();
    return status;
  } catch (const OutOfMemory&) {
    DestroyInput();
    platform::WriteToConsole(kUnhandledError);
    return 1;
  } catch (const OutputError&) {
    DestroyInput();
    platform::WriteAll(platform::kStderr, kWriteFailed.data(), kWriteFailed.size());
    return 1;
  }
}

std::string ReadFailedMessage(const char* path) {
  return platform::PathInShiftJis(path).append(kReadFailedSuffix);
}

int RunFileWalk(int argc, char** argv, std::string_view title, std::string_view usage,
                void (*walk)()) {
  if (argc != 2) {
    WriteErrorMessage(title);
    WriteErrorMessage(usage);
    return 1;
  }
  if (LoadInput(argv[1]) == 0) {
    WriteErrorMessage(ReadFailedMessage(argv[1]));
    return 1;
  }
  ResetRunSettings();
  walk();
  ReleaseInputAtExit();
  return 0;
}

}  // namespace quarn
