#include "platform/DbfMemo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/DbfBytes.h"
#include "platform/FileSystemCalls.h"
#include "platform/TextFile.h"

namespace lexi {

namespace dbfbytes {

bool ReadFull(int fd, uint64_t offset, char* dst, size_t n) {
  while (n > 0) {
    ssize_t got = ::pread(fd, dst, n, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    dst += got;
    offset += static_cast<uint64_t>(got);
    n -= static_cast<size_t>(got);
  }
  return true;
}

bool WriteFull(int fd, uint64_t offset, const char* src, size_t n) {
  while (n > 0) {
    ssize_t put = FileCalls().PWrite(fd, src, n, static_cast<off_t>(offset));
    if (put < 0 && errno == EINTR) continue;
    if (put == 0) errno = EIO;
    if (put <= 0) return false;
    src += put;
    offset += static_cast<uint64_t>(put);
    n -= static_cast<size_t>(put);
  }
  return true;
}

}  // namespace dbfbytes

using namespace dbfbytes;

namespace {

constexpr size_t kWindow = 256 * 1024;
constexpr uint32_t kHeaderBytes = 512;  // every memo format reserves 512 bytes

const char* FormatName(DbfMemoFormat f) {
  switch (f) {
    case DbfMemoFormat::Dbt3: return "dBASE III memo file";
    case DbfMemoFormat::Dbt4: return "dBASE IV memo file";
    case DbfMemoFormat::Fpt: return "FoxPro memo file";
  }
  return "memo file";
}

}  // namespace

DbfMemo::DbfMemo(const std::filesystem::path& path, DbfMemoFormat format, bool writable)
    : path_(path), format_(format) {
  fd_ = FileCalls().Open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) {
    if (errno == ENOENT) throw DbfError("memo file missing: " + path.string());
    throw DbfError("cannot open memo file " + path.string() + ": " + std::strerror(errno));
  }
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    FileCalls().Close(fd_);
    fd_ = -1;
    throw DbfError("the memo file " + path.string() + " is not a regular file");
  }
  size_ = static_cast<uint64_t>(st.st_size);
  char head[22] = {};
  size_t need = format == DbfMemoFormat::Fpt ? 8 : format == DbfMemoFormat::Dbt4 ? 22 : 4;
  if (size_ < need || !ReadFull(fd_, 0, head, need)) {
    FileCalls().Close(fd_);
    fd_ = -1;
    throw DbfError("damaged memo file (header too short): " + path.string());
  }
  switch (format) {
    case DbfMemoFormat::Dbt3: blockSize_ = 512; break;
    case DbfMemoFormat::Dbt4: blockSize_ = Le16(head + 20); if (blockSize_ == 0) blockSize_ = 512; break;
    case DbfMemoFormat::Fpt: blockSize_ = Be16(head + 6); break;
  }
  if (blockSize_ == 0) {
    FileCalls().Close(fd_);
    fd_ = -1;
    throw DbfError("damaged memo file (block size 0): " + path.string());
  }
}

DbfMemo::~DbfMemo() {
  if (fd_ >= 0) FileCalls().Close(fd_);
}

void DbfMemo::Fail(const std::string& what) const {
  throw DbfError(std::string("damaged ") + FormatName(format_) + " " + path_.string() + ": " + what);
}

std::string DbfMemo::EmptyFile(DbfMemoFormat format, uint32_t blockSize) {
  if (format == DbfMemoFormat::Dbt3) blockSize = 512;
  if (blockSize == 0) blockSize = format == DbfMemoFormat::Fpt ? 64 : 512;
  if (blockSize > 0xFFFF) throw DbfError("memo block size too large");
  std::string head(kHeaderBytes, '\0');
  uint32_t firstFree = (kHeaderBytes + blockSize - 1) / blockSize;
  switch (format) {
    case DbfMemoFormat::Dbt3:
      PutLe32(head.data(), firstFree);
      head[16] = 0x03;  // dBASE III memo version mark
      break;
    case DbfMemoFormat::Dbt4:
      PutLe32(head.data(), firstFree);
      PutLe16(head.data() + 20, blockSize);
      break;
    case DbfMemoFormat::Fpt:
      PutBe32(head.data(), firstFree);
      PutBe16(head.data() + 6, blockSize);
      break;
  }
  // The header page is followed by whole blocks only.
  head.resize(size_t(firstFree) * blockSize, '\0');
  return head;
}

void DbfMemo::Create(const std::filesystem::path& path, DbfMemoFormat format, uint32_t blockSize) {
  try {
    WriteFileBytesAtomic(path, EmptyFile(format, blockSize));
  } catch (const FileError& e) {
    throw DbfError(e.what());
  }
}

void DbfMemo::Fill(uint64_t offset, size_t need) const {
  // Walking forward through the file (memos read in the order they were
  // written) reads a large window; any other jump reads what is asked for,
  // at least one page, so a memo costs one read call.
  size_t want = forward_ ? kWindow : std::max<size_t>(need, 4096);
  if (window_.size() < want) window_.resize(want);
  size_t n = static_cast<size_t>(std::min<uint64_t>(want, size_ - offset));
  if (!ReadFull(fd_, offset, window_.data(), n)) Fail("read error");
  windowStart_ = offset;
  windowLen_ = n;
}

void DbfMemo::ReadAt(uint64_t offset, size_t n, char* dst) const {
  if (offset > size_ || n > size_ - offset) Fail("block beyond the end of the file");
  while (n > 0) {
    if (offset >= windowStart_ && offset < windowStart_ + windowLen_) {
      size_t take = std::min<uint64_t>(n, windowStart_ + windowLen_ - offset);
      std::memcpy(dst, window_.data() + (offset - windowStart_), take);
      dst += take;
      offset += take;
      n -= take;
    } else if (n >= kWindow) {
      // A large memo goes straight into its string.
      if (!ReadFull(fd_, offset, dst, n)) Fail("read error");
      return;
    } else {
      Fill(offset, n);
    }
  }
}

void DbfMemo::AppendAt(uint64_t offset, size_t n, std::string& out) const {
  if (offset > size_ || n > size_ - offset) Fail("block beyond the end of the file");
  const auto inWindow = [&] { return offset >= windowStart_ && offset + n <= windowStart_ + windowLen_; };
  if (n < kWindow && !inWindow()) Fill(offset, n);
  if (inWindow()) {
    out.append(window_.data() + (offset - windowStart_), n);
    return;
  }
  const size_t at = out.size();
  out.resize(at + n);
  ReadAt(offset, n, out.data() + at);
}

std::string DbfMemo::Read(uint32_t block) const {
  std::string out;
  Read(block, out);
  return out;
}

void DbfMemo::Read(uint32_t block, std::string& out) const {
  out.clear();
  if (block == 0) return;
  uint64_t offset = uint64_t(block) * blockSize_;
  forward_ = offset > lastMemo_;
  lastMemo_ = offset;
  // The header takes the first 512 bytes whatever the block size: with
  // blocks smaller than that, the first blocks lie inside it and no memo
  // starts there.
  if (offset < kHeaderBytes)
    Fail("memo pointer " + std::to_string(block) + " inside the header");
  if (offset >= size_) Fail("memo pointer " + std::to_string(block) + " outside the file");
  if (format_ == DbfMemoFormat::Fpt) {
    char head[8];
    ReadAt(offset, 8, head);
    uint64_t len = Be32(head + 4);
    if (len > size_ - offset - 8) Fail("memo at block " + std::to_string(block) + " longer than the file");
    AppendAt(offset + 8, static_cast<size_t>(len), out);
    return;
  }
  if (format_ == DbfMemoFormat::Dbt4) {
    char head[8];
    if (size_ - offset >= 8) {
      ReadAt(offset, 8, head);
      if (static_cast<unsigned char>(head[0]) == 0xFF && static_cast<unsigned char>(head[1]) == 0xFF &&
          head[2] == 0x08 && head[3] == 0x00) {
        uint64_t len = Le32(head + 4);  // includes the 8 header bytes
        if (len < 8 || len - 8 > size_ - offset - 8)
          Fail("memo at block " + std::to_string(block) + " has a bad length");
        AppendAt(offset + 8, static_cast<size_t>(len - 8), out);
        return;
      }
    }
    // A block without the dBASE IV mark holds text ended like dBASE III's.
  }
  // Text up to the first end-of-file byte 0x1A, or the end of the file.
  uint64_t pos = offset;
  while (pos < size_) {
    if (!(pos >= windowStart_ && pos < windowStart_ + windowLen_)) Fill(pos, 4096);
    const char* from = window_.data() + (pos - windowStart_);
    size_t avail = static_cast<size_t>(windowStart_ + windowLen_ - pos);
    const void* end = std::memchr(from, 0x1A, avail);
    if (end) {
      out.append(from, static_cast<const char*>(end) - from);
      return;
    }
    out.append(from, avail);
    pos += avail;
  }
}

uint32_t DbfMemo::Append(std::string_view data, uint32_t fptType) {
  if (data.size() > 0xFFFFFFF0u) throw DbfError("memo too long");
  // New blocks go after everything in the file. The header's next-free
  // pointer is not trusted: pointing back into used blocks it would make us
  // overwrite memos, pointing far beyond the end it would leave a huge gap.
  uint64_t block = (std::max<uint64_t>(size_, kHeaderBytes) + blockSize_ - 1) / blockSize_;
  // The block's bytes: a head, the data (written from where it is, not
  // copied: a memo may be megabytes long) and a tail up to the block end.
  std::string head, tail;
  switch (format_) {
    case DbfMemoFormat::Fpt:
      head.resize(8);
      PutBe32(head.data(), fptType);
      PutBe32(head.data() + 4, static_cast<uint32_t>(data.size()));
      break;
    case DbfMemoFormat::Dbt4:
      head = std::string("\xFF\xFF\x08\x00", 4) + std::string(4, '\0');
      PutLe32(head.data() + 4, static_cast<uint32_t>(data.size() + 8));
      break;
    case DbfMemoFormat::Dbt3:
      if (data.find('\x1A') != std::string_view::npos)
        throw DbfError("a memo of a dBASE III table cannot hold the byte 0x1A");
      tail = "\x1A\x1A";
      break;
  }
  const size_t used = head.size() + data.size() + tail.size();
  size_t blocks = (used + blockSize_ - 1) / blockSize_;
  tail.resize(tail.size() + (blocks * blockSize_ - used), '\0');
  uint64_t next = block + blocks;
  if (next > 0xFFFFFFFFu) throw DbfError("memo file full: " + path_.string());
  uint64_t offset = block * blockSize_;
  // Everything is written or, on a failure, taken back: the file is cut to
  // its old end (the header's pointer is written last).
  const Mark before = Position();
  const auto write = [&](uint64_t at, const char* src, size_t n) {
    if (WriteFull(fd_, at, src, n)) return;
    const int err = errno;
    RollBack(before);
    errno = err;
    WriteFailed();
  };
  if (offset > size_) {
    // Pad a file that does not end on a block boundary.
    std::string pad(static_cast<size_t>(offset - size_), '\0');
    write(size_, pad.data(), pad.size());
  }
  write(offset, head.data(), head.size());
  write(offset + head.size(), data.data(), data.size());
  write(offset + head.size() + data.size(), tail.data(), tail.size());
  char nh[4];
  if (format_ == DbfMemoFormat::Fpt) PutBe32(nh, static_cast<uint32_t>(next));
  else PutLe32(nh, static_cast<uint32_t>(next));
  write(0, nh, 4);
  size_ = std::max<uint64_t>(size_, offset + blocks * blockSize_);
  windowLen_ = 0;
  return static_cast<uint32_t>(block);
}

void DbfMemo::WriteFailed() const {
  throw DbfError("cannot write memo file " + path_.string() + ": " + std::strerror(errno));
}

DbfMemo::Mark DbfMemo::Position() const {
  Mark m;
  m.size = size_;
  if (!ReadFull(fd_, 0, m.next, 4)) Fail("read error");
  return m;
}

void DbfMemo::RollBack(const Mark& mark) noexcept {
  FileCalls().Ftruncate(fd_, static_cast<off_t>(mark.size));
  WriteFull(fd_, 0, mark.next, 4);
  size_ = mark.size;
  windowLen_ = 0;
}

void DbfMemo::Sync() {
  if (fd_ >= 0 && FileCalls().Fdatasync(fd_) != 0)
    throw DbfError("cannot write memo file " + path_.string() + ": " + std::strerror(errno));
}

}  // namespace lexi
