/*
 * Walks a name part by part, as the kernel resolves it. Resolved holds the real folders reached so
 * far, and a queue holds the parts still to visit; each symlink's target is spliced in at the
 * front of that queue. Every link met, and a final regular file or FIFO, is judged by stat-ing the
 * folder it lies in, and the first refusal is returned. SharedFolderReason turns a refusal into
 * words.
 */
#include "support/shared_folder_rule.h"

#include <errno.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <vector>

#include "support/file_replacement.h"

namespace orvane {
namespace {

// Linux's own bound on symlinks followed while resolving one name.

std::deque<std::string> Parts(const std::string& path) {
  std::deque<std::string> parts;
  // Running up to and including path.size() lets the last part end at the string's end, and empty
  // parts are dropped, so "/a//b/" gives a and b; the caller reads absoluteness itself.
  for (std::size_t at = 0; at <= path.size();) {
    std::size_t slash = path.find('/', at);
    if (slash == std::string::npos) slash = path.size();
    if (slash > at) parts.push_back(path.substr(at, slash - at));
    at = slash + 1;
  }
  return parts;
}

// A name resolved so far: every part is a real entry (no symlink), so ".." can drop the last.
struct Resolved {
  bool absolute = false;
  std::vector<std::string> parts;

  std::string Path() const {
    // An absolute name with no parts is "/", and an empty relative one is ".".
    std::string path = absolute ? "/" : "";
    for (std::size_t k = 0; k < parts.size(); ++k) path += (k > 0 ? "/" : "") + parts[k];
    return path.empty() ? "." : path;
  }
  std::string With(const std::string& part) const {
    // A relative name with no parts yet looks up the part alone, and the ends_with test keeps the
    // root from giving "//x".
    if (!absolute && parts.empty()) return part;
    const std::string folder = Path();
    return folder + (folder.ends_with('/') ? "" : "/") + part;
  }
  void Up() {
    // Dropping the last part is right only because every part is a real folder; a relative name at
    // its start or made of ".." grows another "..", and an absolute root stays at the root.
    if (!parts.empty() && parts.back() != "..") {
      parts.pop_back();
    } else if (!absolute) {
      parts.push_back("..");
    }
  }
};

bool Shared(const struct stat& folder) {
  // Both the sticky bit and write for others must be set; either one alone does not make the
  // folder shared here.
  return (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
}

// The blame for an entry of folder owned by owner, if the rule refuses it to user.
std::optional<SharedFolderBlame> Judge(SharedFolderBlame::Culprit culprit, const Resolved& folder,
                                       const std::string& path, uid_t owner, uid_t user) {
  struct stat status {};
  // A folder that cannot be stat-ed counts as not shared.
  if (::stat(folder.Path().c_str(), &status) != 0 || !Shared(status)) return std::nullopt;
  // The user's own entry, or one owned by the folder's owner, is allowed.
  if (owner == user || owner == status.st_uid) return std::nullopt;
  return SharedFolderBlame{culprit, path, owner, status.st_uid};
}

}  // namespace

std::optional<SharedFolderBlame> SharedFolderRefusal(const std::string& name, uid_t user) {
  Resolved done;
  done.absolute = name.starts_with('/');
  std::deque<std::string> todo = Parts(name);
  // Counts the links followed over the whole walk, not per part.
  int hops = 0;
  while (!todo.empty()) {
    const std::string part = std::move(todo.front());
    todo.pop_front();
    if (part == ".") continue;
    if (part == "..") {
      // Links are already spliced in, so ".." after a link climbs from the link's target, not from
      // the link's folder.
      done.Up();
      continue;
    }
    const std::string path = done.With(part);
    struct stat status {};
    // A missing name is created, which the rule allows; anything else the opening reports.
    if (::lstat(path.c_str(), &status) != 0) return std::nullopt;
    if (S_ISLNK(status.st_mode)) {
      // Past the bound the walk gives nothing and leaves the loop to the open.
      if (++hops > kMostSymlinks) return std::nullopt;
      // The link is judged in its own folder, which done still names, since the link's name was
      // not added.
      if (auto blame = Judge(SharedFolderBlame::Culprit::kLink, done, path, status.st_uid, user)) {
        return blame;
      }
      std::string target(PATH_MAX, '\0');
      const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
      if (length < 0) return std::nullopt;
      target.resize(static_cast<std::size_t>(length));
      // An absolute target restarts at the root; a relative one goes on from the link's folder.
      if (target.starts_with('/')) done = Resolved{true, {}};
      std::deque<std::string> followed = Parts(target);
      // For "d/l/f" with l pointing to "x/y", the walk goes on with x, y, f.
      todo.insert(todo.begin(), followed.begin(), followed.end());
      continue;
    }
    // A file or FIFO counts only as the last part; earlier in the name it is pushed as a folder,
    // and the next lstat under it fails, which ends the walk.
    if (todo.empty() && S_ISREG(status.st_mode)) {
      return Judge(SharedFolderBlame::Culprit::kFile, done, path, status.st_uid, user);
    }
    if (todo.empty() && S_ISFIFO(status.st_mode)) {
      return Judge(SharedFolderBlame::Culprit::kFifo, done, path, status.st_uid, user);
    }
    // A folder, or a last part of another kind such as a device, joins the resolved name; a last
    // part leaves the loop allowed.
    done.parts.push_back(part);
  }
  return std::nullopt;
}

std::string SharedFolderReason(const SharedFolderBlame& blame) {
  const std::string owner = std::to_string(blame.owner);
  // The culprit picks the sentence, and kFile is the fallback; only the owner's uid goes in, not
  // the path or the folder's owner.
  if (blame.culprit == SharedFolderBlame::Culprit::kLink) {
    return "is a symlink owned by another user (uid " + owner +
           ") in a folder writable by all with the sticky bit; the system follows such a link "
           "only for its owner or the folder's owner";
  }
  if (blame.culprit == SharedFolderBlame::Culprit::kFifo) {
    return "is a FIFO owned by another user (uid " + owner +
           ") in a folder writable by all with the sticky bit; the system lets only its owner or "
           "the folder's owner open it for writing";
  }
  return "is a file owned by another user (uid " + owner +
         ") in a folder writable by all with the sticky bit; the system lets only its owner or "
         "the folder's owner replace it";
}

}  // namespace orvane
