#pragma once
// The folders a run works with. main() builds them and passes them in; the
// core never looks them up itself, so tests make their own.
#include <filesystem>

namespace lexi {

struct RunFolders {
  std::filesystem::path programFolder;   // where the executable and what it ships live
  std::filesystem::path tempFolder;      // private to this run
  std::filesystem::path settingsFolder;  // per user: <config home>/Kestrona Research
};

// The folder of the running executable.
std::filesystem::path ExecutableFolder();
// $XDG_CONFIG_HOME (default ~/.config) + "Kestrona Research"; not created.
std::filesystem::path DefaultSettingsFolder();

// Where private temporary folders are made: `tmpdir` (the value of TMPDIR)
// when it names a folder this process can write, else the system's
// temporary folder `system`.
std::filesystem::path TempFolderParent(const char* tmpdir, const std::filesystem::path& system = "/tmp");

// Removes the private temporary folders in `parent` left by runs of this
// user whose process no longer exists (killed, crashed). Returns how many.
int RemoveStaleTempFolders(const std::filesystem::path& parent);

// A new folder, mode 0700, inside the system's temporary folder, removed with
// everything in it when the object goes. Each run gets a fresh name (with
// its process id, so a later run can tell a folder whose run is gone), so a
// folder left by a crashed run is never reused. Throws std::runtime_error,
// naming the folder, when none can be made.
class PrivateTempFolder {
 public:
  explicit PrivateTempFolder(const std::filesystem::path& parent = {});
  ~PrivateTempFolder();
  PrivateTempFolder(const PrivateTempFolder&) = delete;
  PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace lexi
