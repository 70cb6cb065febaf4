#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

// The rule Linux applies in shared folders (sticky and writable by all, such as /tmp) when
// fs.protected_symlinks, fs.protected_regular and fs.protected_fifos are on: a symlink there is
// followed only by its owner or when the folder's owner owns it, and an existing regular file or
// FIFO there is opened for writing only by its owner or when the folder's owner owns it (a FIFO
// of another user could hand what is written to whoever reads it). A program that resolves links
// itself, or replaces a file by rename, walks around the kernel's check; it asks this rule instead,
// whatever the machine's own setting. Pure POSIX (lstat, readlink); root is bound like any user,
// as the kernel binds it.
namespace orvane {

// Why a name may not be written through.
struct SharedFolderBlame {
  enum class Culprit { kLink, kFile, kFifo };
  Culprit culprit;
  std::string path;  // the link, the file or the FIFO, its folders resolved
  uid_t owner;       // its owner
  uid_t folderOwner;
};

// Walks name as the kernel resolves it, every symlink on its way (of a folder or of the last
// name, hop by hop), and applies the rule for user to each link met and to the regular file or
// FIFO it ends at, if one exists. Nothing when the rule allows the name to be written (or replaced), and
// when the walk stops at something the opening itself will report (a missing folder, a loop, a
// folder that cannot be searched).
std::optional<SharedFolderBlame> SharedFolderRefusal(const std::string& name, uid_t user);

// Why, in words, without the path: "is a symlink owned by another user (uid 65534) in a folder
// writable by all with the sticky bit; ...".
std::string SharedFolderReason(const SharedFolderBlame& blame);

}  // namespace orvane
