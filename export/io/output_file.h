// The file of --output, written whole or not at all: the export goes to a temporary file in the
// target's directory, which takes the target's place only once the export has succeeded. A
// failed or interrupted export leaves the target as it was.
#pragma once

#include <string>
#include <vector>

namespace quarn::exporter {

// A target that cannot be written: status 1, without the hint about --help.
class OutputOpenError {
 public:
  explicit OutputOpenError(std::string message) : message(std::move(message)) {}
  std::string message;
};

class OutputFile {
 public:
  // Opens the temporary file for `target`. Throws OutputOpenError for a target that is one of
  // the files at `inputs` (also through a link), that exists under `keepExisting`, that is a
  // directory, that the shell's `>` could not open, that is another user's in a folder open to
  // all (/tmp), or whose directory takes no new file (a missing directory, no permission). A
  // target that is no regular file, such as /dev/null, is written directly; one that names a
  // descriptor of this process (/dev/stdout, /dev/fd/N) is written through that descriptor.
  OutputFile(const std::string& target, const std::vector<std::string>& inputs, bool keepExisting);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Removes the temporary file unless Commit put it in place.
  ~OutputFile();

  int fd() const { return fd_; }
  // Whether the bytes go to a temporary file, which nobody sees before Commit.
  bool Temporary() const { return !temporary_.empty(); }
  // Drops the temporary file and what it holds for a new, empty one. Throws OutputOpenError
  // where none can be made.
  void StartOver();

  // Makes the written bytes durable and puts the file in the target's place, with the target's
  // permissions (a new file: the umask's). Throws OutputError when that fails, OutputOpenError
  // when the file is to be kept and a file of its name has appeared meanwhile. With `syncNow`
  // false the file is made durable later, with the rest of its folder (SyncFolder).
  void Commit(bool syncNow = true);

 private:
  std::string shown_;      // the target as given, for messages
  std::string target_;     // the file replaced or made: a link's own target
  std::string temporary_;  // empty when the target is written directly
  bool keepExisting_ = false;
  bool exists_ = false;   // the target is there to be replaced
  bool inPlace_ = false;  // written into the target itself, which a rename would change
  int fd_ = -1;
};

}  // namespace quarn::exporter
