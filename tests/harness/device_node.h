#pragma once

#include <filesystem>

namespace orvane::testing {

// Makes a character device node at `path` (inside a test's own folder, never under /dev), so a
// test can aim the program at a device without touching the system's. Returns false where the
// process may not make device nodes; the reason is printed.
bool MakeCharacterDevice(const std::filesystem::path& path, unsigned major, unsigned minor);

// The numbers of the Linux device that discards what is written.
inline constexpr unsigned kNullDeviceMajor = 1;
inline constexpr unsigned kNullDeviceMinor = 3;

// The numbers of the Linux device that reads as endless zero bytes.
inline constexpr unsigned kZeroDeviceMajor = 1;
inline constexpr unsigned kZeroDeviceMinor = 5;

// The numbers of the Linux device that takes no data: every write fails with ENOSPC.
inline constexpr unsigned kFullDeviceMajor = 1;
inline constexpr unsigned kFullDeviceMinor = 7;

}  // namespace orvane::testing
