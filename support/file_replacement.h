#pragma once

#include <sys/stat.h>

#include <string>

// The steps both programs take to replace a file atomically: the name a chain of symlinks leads
// to (the file replaced, the links kept), the folder its temporary file goes to, and the mode and
// owner the replacement takes over from the file it replaces.
namespace orvane {

// Linux's own bound on symlinks followed while resolving one name.
inline constexpr int kMostSymlinks = 40;

// The folder part of a path with its final "/" ("out/" for "out/dipole.txt"); "" for a name in
// the working folder.
std::string FolderOf(const std::string& path);
// The name without its folder.
std::string NameOf(const std::string& path);

// Follows the chain of symlinks at path to the first name that is not a symlink, or that does
// not exist (a new file is made there). 0, or -errno when the chain loops (-ELOOP) or a link
// cannot be read; path is then left where the chain stopped.
int FollowSymlinks(std::string& path);

// Gives the replacement open as fd the permission bits of the file it replaces, and its owner and
// group where the process may set them (the group alone where only that is allowed). 0, or -errno
// when the mode cannot be set.
int TakeModeAndOwner(int fd, const struct stat& replaced);

}  // namespace orvane
