// Preloaded into quarn to stand in for the file systems that lack what PutInPlace tries first:
// with QUARN_TEST_NO_NOREPLACE set, renameat2 refuses RENAME_NOREPLACE as some FUSE and network
// file systems do (EINVAL); with QUARN_TEST_NO_LINKS set too, link fails as on FAT (EPERM).
// Declared here rather than through the C library's headers, whose declarations carry
// attributes of their own.
#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>

namespace {

constexpr unsigned kRenameNoReplace = 1;  // RENAME_NOREPLACE

template <class Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
  if ((flags & kRenameNoReplace) != 0 && std::getenv("QUARN_TEST_NO_NOREPLACE") != nullptr) {
    errno = EINVAL;
    return -1;
  }
  static const auto next = Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  return next(fromFolder, from, toFolder, to, flags);
}

int link(const char* from, const char* to) {
  if (std::getenv("QUARN_TEST_NO_LINKS") != nullptr) {
    errno = EPERM;
    return -1;
  }
  static const auto next = Next<int (*)(const char*, const char*)>("link");
  return next(from, to);
}
}
