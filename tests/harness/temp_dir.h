#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orvane::testing {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// The names of the entries of a folder, sorted: what a test expects to find there, and nothing
// else.
std::vector<std::string> FolderEntries(const std::filesystem::path& folder);

}  // namespace orvane::testing
