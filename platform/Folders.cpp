/*
 * Finds the program and settings folders and manages per-run temporary folders named
 * "lexitune-<pid>-XXXXXX". PrivateTempFolder creates one with mkdtemp and removes it with its
 * contents when destroyed. RemoveStaleTempFolders parses the process id back out of such names and
 * deletes the folders whose process no longer exists.
 */
#include "platform/Folders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

namespace fs = std::filesystem;

namespace lexi {

fs::path ExecutableFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // When /proc/self/exe cannot be read, falls back to the working folder.
  if (ec) return fs::current_path();
  return exe.parent_path();
}

fs::path DefaultSettingsFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  fs::path base;
  // An empty or relative XDG_CONFIG_HOME is ignored; without HOME the base becomes /tmp/.config.
  if (xdg && *xdg && fs::path(xdg).is_absolute()) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = fs::path(home && *home ? home : "/tmp") / ".config";
  }
  return base / "Kestrona Research";
}

namespace folders_impl {

constexpr std::string_view kTempPrefix = "lexitune-";

bool WritableFolder(const fs::path& folder) {
  std::error_code ec;
  return folder.is_absolute() && fs::is_directory(folder, ec) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

// The process id in a private folder's name "lexitune-<pid>-XXXXXX", or 0.
pid_t PidOfTempFolder(const std::string& name) {
  if (name.rfind(kTempPrefix, 0) != 0) return 0;
  const size_t dash = name.find('-', kTempPrefix.size());
  // The name must be the prefix, at least one digit, then a dash and exactly six more characters.
  // For example, "lexitune-4321-ab12Cd" has its dash at 13 and length 20, so 20 - 13 = 7 and the
  // pid is 4321.
  if (dash == std::string::npos || dash == kTempPrefix.size() || name.size() - dash != 7) return 0;
  long pid = 0;
  for (size_t i = kTempPrefix.size(); i < dash; ++i) {
    // Stopping before a multiply once pid exceeds 100000000 keeps the result within the range of a
    // 32-bit pid_t.
    if (name[i] < '0' || name[i] > '9' || pid > 100000000) return 0;
    pid = pid * 10 + (name[i] - '0');
  }
  return static_cast<pid_t>(pid);
}

}  // namespace folders_impl

fs::path TempFolderParent(const char* tmpdir, const fs::path& system) {
  if (tmpdir && *tmpdir && folders_impl::WritableFolder(tmpdir)) return tmpdir;
  return system;
}

int RemoveStaleTempFolders(const fs::path& parent) {
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
    const pid_t pid = folders_impl::PidOfTempFolder(it->path().filename().string());
    if (pid <= 0 || pid == ::getpid()) continue;
    struct stat st {};
    // Only real folders of this user; never through a link.
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
    // A process that exists keeps its folder, and so does one that cannot be signalled for another
    // reason such as EPERM. Only ESRCH, no such process, lets the folder be removed.
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
    std::error_code removeError;
    if (fs::remove_all(it->path(), removeError) > 0) ++removed;
  }
  return removed;
}

PrivateTempFolder::PrivateTempFolder(const fs::path& parent) {
  fs::path root = parent.empty() ? TempFolderParent(std::getenv("TMPDIR")) : parent;
  // The name follows the exact format PidOfTempFolder parses, so a later run can recognise this
  // folder if this run dies; mkdtemp replaces the XXXXXX in place, which is why path_ is taken
  // from pattern.
  std::string pattern =
      (root / (std::string(folders_impl::kTempPrefix) + std::to_string(::getpid()) + "-XXXXXX")).string();
  // mkdtemp creates the folder with mode 0700 and a name nobody else has.
  if (!::mkdtemp(pattern.data()))
    throw std::runtime_error("Cannot create a temporary folder in " + root.string() + ": " +
                             std::strerror(errno));
  path_ = pattern;
}

PrivateTempFolder::~PrivateTempFolder() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

}  // namespace lexi
