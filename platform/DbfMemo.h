#pragma once
// Memo files of dBASE tables: ".DBT" of dBASE III (512-byte blocks, text
// ended by 0x1A), ".DBT" of dBASE IV (block size in the header, blocks with
// an 8-byte header) and ".FPT" (big-endian header and block headers).
//
// Reading keeps a window of the file in memory, so a memo costs at most one
// read call and memos read in block order are served from the window.
// Writing only ever appends new blocks at the end of the file and then moves
// the header's next-free pointer: a block that is in use is never rewritten.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lexi {

// Every failure of the dBASE layer: a file that is not what it claims to
// be, a missing memo file, a value that does not fit its field, a table in
// use by another writer. The text names the file and what is wrong.
class DbfError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class DbfMemoFormat { Dbt3, Dbt4, Fpt };

class DbfMemo {
 public:
  // Opens an existing memo file; `writable` for appending memos.
  DbfMemo(const std::filesystem::path& path, DbfMemoFormat format, bool writable);
  ~DbfMemo();
  DbfMemo(const DbfMemo&) = delete;
  DbfMemo& operator=(const DbfMemo&) = delete;

  // Writes an empty memo file (header only). `blockSize` is used by ".FPT"
  // and dBASE IV files (0 = the format's usual size: 64 for ".FPT", 512
  // otherwise); dBASE III blocks are always 512 bytes.
  static void Create(const std::filesystem::path& path, DbfMemoFormat format,
                     uint32_t blockSize = 0);
  // The bytes of such an empty memo file.
  static std::string EmptyFile(DbfMemoFormat format, uint32_t blockSize = 0);

  DbfMemoFormat Format() const { return format_; }
  uint32_t BlockSize() const { return blockSize_; }
  const std::filesystem::path& Path() const { return path_; }

  // The memo starting at `block`; block 0 is "no memo" and gives "".
  // A pointer outside the file or into its 512-byte header (blocks smaller
  // than the header) or a block header that claims more bytes than the
  // file holds is a DbfError.
  std::string Read(uint32_t block) const;
  // The same into out, whose room is used again (a reader of many memos
  // keeps one buffer per text). On an error out holds nothing useful.
  void Read(uint32_t block, std::string& out) const;

  // Writes `data` as a new memo after everything in the file and returns
  // its first block. `fptType` is the ".FPT" block type (1 = text,
  // 0 = picture, 2 = object).
  uint32_t Append(std::string_view data, uint32_t fptType = 1);

  // Flushes written blocks to the disk.
  void Sync();

  // Where the file ends and what its header says is the next free block:
  // taken before memos are appended, so that a change that fails after
  // them can take them back.
  struct Mark {
    uint64_t size = 0;
    char next[4] = {};
  };
  Mark Position() const;
  // Cuts the file back to the mark and restores the header's pointer.
  // Best effort: the failure that called for it is the one reported.
  void RollBack(const Mark& mark) noexcept;

 private:
  // Copies n bytes at `offset` into dst, through the read window.
  void ReadAt(uint64_t offset, size_t n, char* dst) const;
  // Appends n bytes at `offset` to out: from the read window when they fit
  // in it (one copy, no zero fill first).
  void AppendAt(uint64_t offset, size_t n, std::string& out) const;
  // Reads the window from `offset`, at least `need` bytes when the file
  // has them.
  void Fill(uint64_t offset, size_t need) const;
  [[noreturn]] void Fail(const std::string& what) const;
  // A write that failed: the system's reason with the file's name.
  [[noreturn]] void WriteFailed() const;

  std::filesystem::path path_;
  DbfMemoFormat format_;
  int fd_ = -1;
  uint32_t blockSize_ = 512;
  uint64_t size_ = 0;
  mutable std::vector<char> window_;
  mutable uint64_t windowStart_ = 0;
  mutable size_t windowLen_ = 0;
  mutable uint64_t lastMemo_ = 0;  // offset of the memo read last
  mutable bool forward_ = false;   // memos are being read in file order
};

}  // namespace lexi
