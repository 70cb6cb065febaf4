#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// Where replacing a file failed: the step and the system's errno.
struct ReplaceFailure {
  std::string step;  // "creating a temporary file", "writing", "syncing", "closing", "renaming"
  int error = 0;
};

// Writes bytes to a new temporary file in the folder of path and renames it over path once it is
// complete, synced and closed, so that path names either its old file or the whole new one. On
// any failure the temporary file is removed and the file at path stays as it was. The new file
// gets mode 0666 less the umask. Not for threads that create files meanwhile (the umask is read
// by setting it).
std::optional<ReplaceFailure> ReplaceFile(const std::string& path, std::string_view bytes);

// What tells one existing file from another, whatever name leads to it.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  auto operator<=>(const FileId&) const = default;
};

// Nothing when no file is found under path.
std::optional<FileId> IdentifyFile(const std::string& path);

}  // namespace orvane
