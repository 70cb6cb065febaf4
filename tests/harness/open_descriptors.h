#pragma once

#include <filesystem>

namespace orvane::testing {

// How many descriptors this process has open, for a test that checks that nothing was left open.
inline int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

}  // namespace orvane::testing
