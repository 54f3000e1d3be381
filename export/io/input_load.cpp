#include "io/input_load.h"

#include "quarn/file_path.h"

namespace quarn::exporter {

// The core opens a UTF-8 name as wide on Windows, so that a name outside the code page opens.
LoadResult LoadInputAt(const std::filesystem::path& path) {
  return LoadInputFile(PathName(path).c_str());
}

std::filesystem::path StandardInputPath() {
#ifdef _WIN32
  return {};
#else
  return "/dev/stdin";
#endif
}

}  // namespace quarn::exporter
