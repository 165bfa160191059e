#include "platform/DbfRewrite.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/DbfBytes.h"
#include "platform/FileSystemCalls.h"
#include "platform/TextFile.h"

namespace lexi {

namespace fs = std::filesystem;

namespace dbfrewrite_impl {

// The list of the set's files in the work folder: one line per file in the
// order of the renames, "name TAB target's path TAB 1 when a file was
// replaced"; the table is the last line.
constexpr const char* kSetList = "SET.LST";
// A second name of a replaced file, kept in the work folder until the set
// is in place, so that a set that was not completed can be taken back.
constexpr const char* kOldSuffix = ".OLD";

std::string FolderPrefix(const fs::path& table) { return "." + table.filename().string() + ".new-"; }

fs::path FolderOf(const fs::path& file) { return file.parent_path().empty() ? fs::path(".") : file.parent_path(); }

// The file a symbolic link names, so that the set replaces that file and
// the link stays; any other path as it is.
fs::path Resolved(const fs::path& p) {
  std::error_code ec;
  if (!fs::is_symlink(p, ec)) return p;
  fs::path real = fs::canonical(p, ec);
  return ec ? p : real;
}

[[noreturn]] void Fail(const std::string& what, const fs::path& file, int err) {
  throw DbfError(what + " " + file.string() + ": " + std::strerror(err));
}

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) FileCalls().Close(fd);
  }
};

mode_t ModeOf(const fs::path& p, mode_t otherwise) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? (st.st_mode & 07777) : otherwise;
}

bool Exists(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0;
}

// Flushes a file or a folder to the disk.
void Sync(const fs::path& p, bool folder) {
  Fd f;
  f.fd = FileCalls().Open(p.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
  if (f.fd < 0) Fail("cannot open", p, errno);
  if (FileCalls().Fsync(f.fd) != 0) Fail("cannot write", p, errno);
}

// A new file in the work folder with these bytes.
void WriteNew(const fs::path& p, std::string_view bytes) {
  Fd f;
  f.fd = FileCalls().Open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (f.fd < 0) Fail("cannot write", p, errno);
  if (!dbfbytes::WriteFull(f.fd, 0, bytes.data(), bytes.size())) Fail("cannot write", p, errno ? errno : EIO);
}

// A copy of a whole file, a megabyte a write.
void CopyWhole(const fs::path& from, const fs::path& to) {
  Fd in, out;
  in.fd = FileCalls().Open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in.fd < 0) Fail("cannot read", from, errno);
  out.fd = FileCalls().Open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out.fd < 0) Fail("cannot write", to, errno);
  std::string buffer(size_t(1) << 20, '\0');
  uint64_t at = 0;
  for (;;) {
    const ssize_t got = ::pread(in.fd, buffer.data(), buffer.size(), static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Fail("cannot read", from, errno);
    if (got == 0) return;
    if (!dbfbytes::WriteFull(out.fd, at, buffer.data(), static_cast<size_t>(got)))
      Fail("cannot write", to, errno ? errno : EIO);
    at += static_cast<uint64_t>(got);
  }
}

struct Listed {
  std::string name;
  std::string target;
  bool replaced = false;
};

// The list as far as it was written: no rename is made before the whole
// list is on the disk, so the files of a cut line were not renamed.
std::vector<Listed> ReadSetList(const fs::path& folder) {
  std::string bytes;
  try {
    bytes = ReadFileBytes(folder / kSetList);
  } catch (const FileError& e) {
    throw DbfError(e.what());
  }
  std::vector<Listed> out;
  for (const std::string& line : SplitLines(bytes)) {
    const size_t a = line.find('\t');
    const size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
    if (b == std::string::npos) break;
    out.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1) == "1"});
  }
  return out;
}

// A second name of `file` in the work folder: a link, or a copy where the
// file system has no links.
void KeepOld(const fs::path& file, const fs::path& as) {
  if (::link(file.c_str(), as.c_str()) == 0) return;
  if (errno != EPERM && errno != ENOTSUP && errno != EXDEV && errno != EMLINK) Fail("cannot write", as, errno);
  CopyWhole(file, as);
  Sync(as, false);
}

// Takes back the renames already made of a set whose table was not yet
// renamed (the last line): each replaced file gets its old contents again,
// a file the set added is removed. Throws DbfError naming the file.
void TakeBack(const fs::path& folder, const fs::path& dir, const std::vector<Listed>& list) {
  for (const Listed& m : list) {
    if (Exists(folder / m.name)) continue;  // not renamed
    const fs::path target = dir / m.target;  // a path, or a name in the table's folder
    if (m.replaced) {
      if (FileCalls().Rename((folder / (m.name + kOldSuffix)).c_str(), target.c_str()) != 0)
        Fail("cannot restore", target, errno);
    } else if (FileCalls().Unlink(target.c_str()) != 0 && errno != ENOENT) {
      Fail("cannot remove", target, errno);
    }
  }
  Sync(dir, true);
}

}  // namespace dbfrewrite_impl

using namespace dbfrewrite_impl;

DbfRewrite::DbfRewrite(const fs::path& given, const std::vector<DbfFieldSpec>& added,
                       const std::function<void(int percent)>& progress, bool writesMemos,
                       DbfRecordFiller* filler)
    : tablePath_(Resolved(given)) {
  const fs::path& table = tablePath_;
  const fs::path dir = FolderOf(table);
  std::string pattern = (dir / (FolderPrefix(table) + "XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) Fail("cannot make a work folder beside", table, errno);
  folder_ = pattern;
  try {
    const fs::path memo = Resolved(DbfTable::Open(table, DbfTable::Mode::Read)->MemoPath());
    if (!memo.empty()) {
      // A memo file the rewrite only reads is not part of the set.
      const bool linked = !writesMemos && ::link(memo.c_str(), (folder_ / memo.filename()).c_str()) == 0;
      if (!linked) {
        CopyWhole(memo, folder_ / memo.filename());
        members_.push_back({memo.filename().string(), memo, ModeOf(memo, 0600)});
      }
    }
    const fs::path work = folder_ / table.filename();
    if (added.empty()) {
      CopyWhole(table, work);
    } else if (auto made = DbfWriteWithAddedFields(table, work, added, progress, filler)) {
      members_.push_back({made->filename().string(), dir / made->filename(), ModeOf(table, 0600)});
    }
    table_ = DbfTable::Open(work, DbfTable::Mode::Write);
    if (filler && added.empty()) table_->FillRecords(*filler);
  } catch (...) {
    Abandon();
    throw;
  }
}

DbfRewrite::~DbfRewrite() {
  if (!committed_) Abandon();
}

void DbfRewrite::Abandon() noexcept {
  table_.reset();
  std::error_code ec;
  if (!folder_.empty()) fs::remove_all(folder_, ec);
}

void DbfRewrite::AddFile(const fs::path& given, std::string_view bytes) {
  const fs::path target = Resolved(given);
  const std::string name = target.filename().string();
  WriteNew(folder_ / name, bytes);
  members_.push_back({name, target, ModeOf(target, ModeOf(tablePath_, 0600))});
}

void DbfRewrite::Commit() {
  const fs::path dir = FolderOf(tablePath_);
  table_->Close();
  members_.push_back({tablePath_.filename().string(), tablePath_, ModeOf(tablePath_, 0600)});
  // Every file whole on the disk, and a second name of each file it
  // replaces, before the first rename.
  std::string list;
  for (const Member& m : members_) {
    const fs::path work = folder_ / m.name;
    ::chmod(work.c_str(), m.mode);
    Sync(work, false);
    const bool replaced = Exists(m.target);
    if (replaced) KeepOld(m.target, folder_ / (m.name + kOldSuffix));
    list += m.name + "\t" + fs::absolute(m.target).string() + "\t" + (replaced ? "1" : "0") + "\r\n";
  }
  WriteNew(folder_ / kSetList, list);
  Sync(folder_ / kSetList, false);
  Sync(folder_, true);
  // The memo file first: the old table reads the same through the new one.
  // The table's rename is the moment the set is in place.
  for (const Member& m : members_) {
    if (FileCalls().Rename((folder_ / m.name).c_str(), m.target.c_str()) == 0) continue;
    const int err = errno;
    try {
      TakeBack(folder_, dir, ReadSetList(folder_));
    } catch (const std::exception& e) {
      // The list stays: the next opening of the table takes the set back.
      committed_ = true;
      throw DbfError("cannot replace " + m.target.string() + ": " + std::strerror(err) + "; " + e.what());
    }
    Fail("cannot replace", m.target, err);
  }
  committed_ = true;
  table_.reset();
  // The renames are made: the folder's flush is the system's best effort.
  FileCalls().SyncFolder(dir.c_str());
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

void FinishTableRewrites(const fs::path& table) {
  const fs::path dir = FolderOf(table);
  const std::string prefix = FolderPrefix(table);
  std::vector<fs::path> folders;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
        it->is_directory(ec) && !it->is_symlink(ec))
      folders.push_back(it->path());
  }
  if (folders.empty()) return;
  // A rewrite in progress holds the table's lock.
  Fd lock;
  lock.fd = FileCalls().Open(table.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (lock.fd < 0 || FileCalls().Flock(lock.fd, LOCK_EX | LOCK_NB) != 0) return;
  for (const fs::path& folder : folders) {
    if (Exists(folder / kSetList) && Exists(folder / table.filename())) TakeBack(folder, dir, ReadSetList(folder));
    fs::remove_all(folder, ec);
  }
}

}  // namespace lexi
