// What tells a file from every other, whatever the name it is reached by.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>

namespace quarn::exporter {

// A file's device and its number there.
using FileIdentity = std::pair<std::uint64_t, std::uint64_t>;
// The identity of the file at `path`, through links; none where no file is.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);

}  // namespace quarn::exporter
