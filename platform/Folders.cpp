#include "platform/Folders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace lexi {

fs::path ExecutableFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fs::current_path();
  return exe.parent_path();
}

fs::path DefaultSettingsFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  fs::path base;
  if (xdg && *xdg && fs::path(xdg).is_absolute()) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = fs::path(home && *home ? home : "/tmp") / ".config";
  }
  return base / "Kestrona Research";
}

PrivateTempFolder::PrivateTempFolder(const fs::path& parent) {
  fs::path root = parent.empty() ? fs::temp_directory_path() : parent;
  std::string pattern = (root / "lexitune-XXXXXX").string();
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
