#include "platform/DbfTable.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "platform/DbfBytes.h"
#include "platform/FileSystemCalls.h"
#include "platform/IniFile.h"
#include "platform/PathLookup.h"
#include "platform/TextFile.h"
#include "platform/XbaseExpr.h"

namespace lexi {

using namespace dbfbytes;
namespace fs = std::filesystem;

namespace {

constexpr uint32_t kBacklink = 263;  // Visual FoxPro: database container path after the field list

bool IsVfp(uint8_t v) { return v == 0x30 || v == 0x31 || v == 0x32; }
bool KnownVersion(uint8_t v) {
  return v == 0x03 || v == 0x83 || v == 0x8B || v == 0xE5 || v == 0xF5 || IsVfp(v);
}

[[noreturn]] void NotDbf(const fs::path& path, const std::string& why) {
  throw DbfError("not a dBASE file: " + path.string() + " (" + why + ")");
}

std::string Hex2(unsigned v) {
  char b[8];
  std::snprintf(b, sizeof b, "0x%02X", v & 0xFFu);
  return b;
}

bool AllBytes(std::string_view s, char c) {
  return std::all_of(s.begin(), s.end(), [c](char x) { return x == c; });
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\0')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

// A decimal number as N and F fields hold it ("+" and "," tolerated);
// nothing when the text is not entirely a number.
std::optional<double> ParseNumber(std::string_view s) { return ParseDecimal(Trim(s)); }

// A D field's "YYYYMMDD"; nothing for blanks or an invalid date.
std::optional<XDate> ParseYmd(std::string_view s) {
  XDate date = s.size() == 8 ? XbaseDateFromDtos(s) : XDate{};
  if (date.empty()) return std::nullopt;
  return date;
}

std::string Shortest(double v) {
  char b[64];
  auto [ptr, ec] = std::to_chars(b, b + sizeof b, v);
  return std::string(b, ptr);
}

bool MemoType(char t) { return t == 'M' || t == 'G' || t == 'P'; }

// The stored shape of a field to create or add.
DbfField FieldFromSpec(const DbfFieldSpec& spec, bool vfp) {
  DbfField f;
  f.name = spec.name;
  if (f.name.empty() || f.name.size() > 10 || f.name.find('\0') != std::string::npos)
    throw DbfError("invalid field name \"" + spec.name + "\" (1 to 10 characters)");
  f.type = static_cast<char>(cp1252::ToUpper(static_cast<unsigned char>(spec.type)));
  f.decimals = 0;
  switch (f.type) {
    case 'C':
      if (spec.width < 1 || spec.width > 65535)
        throw DbfError("field " + f.name + ": character width must be 1 to 65535");
      f.width = spec.width;
      break;
    case 'N':
    case 'F':
      if (spec.width < 1 || spec.width > 254 || spec.decimals < 0 || spec.decimals > 15 ||
          (spec.decimals > 0 && spec.decimals >= spec.width))
        throw DbfError("field " + f.name + ": invalid numeric width " + std::to_string(spec.width) + "," +
                       std::to_string(spec.decimals));
      f.width = spec.width;
      f.decimals = spec.decimals;
      break;
    case 'L': f.width = 1; break;
    case 'D': f.width = 8; break;
    case 'B': f.width = 8; break;
    case 'I': f.width = 4; break;
    case 'Y': f.width = 8; break;
    case 'T': f.width = 8; break;
    case 'M':
    case 'G':
    case 'P': f.width = vfp ? 4 : 10; break;
    default:
      throw DbfError("field " + f.name + ": unsupported field type '" + std::string(1, spec.type) + "'");
  }
  return f;
}

// One 32-byte field descriptor.
std::string Descriptor(const DbfField& f, bool vfp) {
  std::string d(32, '\0');
  std::memcpy(d.data(), f.name.data(), f.name.size());
  d[11] = f.type;
  if (vfp) PutLe32(d.data() + 12, static_cast<uint32_t>(f.offset));
  if (f.type == 'C') {  // long character fields keep the high byte in the decimals byte
    d[16] = static_cast<char>(f.width & 0xFF);
    d[17] = static_cast<char>(f.width >> 8);
  } else {
    d[16] = static_cast<char>(f.width);
    d[17] = static_cast<char>(f.decimals);
  }
  return d;
}

// Bytes of an empty value: zero for binary fields, blanks otherwise.
std::string BlankBytes(const DbfField& f) {
  bool binary = (f.type == 'B' && f.width == 8) || f.type == 'I' || f.type == 'Y' || f.type == 'T' ||
                (f.IsMemoPointer() && f.width == 4);
  return std::string(static_cast<size_t>(f.width), binary ? '\0' : ' ');
}

std::string Upper(std::string_view s) { return cp1252::ToUpper(s); }

struct Header {
  uint8_t version = 0, flags = 0, codePage = 0;
  uint32_t count = 0, headerLength = 0, recordLength = 0;
  uint32_t terminator = 0;  // offset of the 0x0D after the descriptors
  std::string bytes;        // the whole header as stored
  std::vector<DbfField> fields;
  int nullFlagsOffset = -1, nullFlagsWidth = 0;
};

// Reads and checks a table header against the file size; every lie about
// lengths or counts is an error here, so records can be read blindly.
Header ReadHeader(int fd, uint64_t size, const fs::path& path) {
  Header h;
  char top[32];
  if (size < 32 || !ReadFull(fd, 0, top, 32)) NotDbf(path, "file too short");
  h.version = static_cast<uint8_t>(top[0]);
  if (!KnownVersion(h.version)) NotDbf(path, "unknown version byte " + Hex2(h.version));
  h.count = Le32(top + 4);
  h.headerLength = Le16(top + 8);
  h.recordLength = Le16(top + 10);
  h.flags = static_cast<uint8_t>(top[28]);
  h.codePage = static_cast<uint8_t>(top[29]);
  if (h.headerLength < 33 || h.headerLength > size)
    NotDbf(path, "header length " + std::to_string(h.headerLength) + " does not fit the file");
  h.bytes.resize(h.headerLength);
  if (!ReadFull(fd, 0, h.bytes.data(), h.headerLength)) NotDbf(path, "read error");
  const char* b = h.bytes.data();
  uint32_t pos = 32;
  int offset = 1;
  int nullBit = 0;
  while (pos < h.headerLength && b[pos] != 0x0D) {
    if (pos + 32 > h.headerLength) NotDbf(path, "field list not terminated");
    const char* d = b + pos;
    DbfField f;
    size_t nameLen = strnlen(d, 11);
    f.name.assign(d, nameLen);
    f.type = static_cast<char>(cp1252::ToUpper(static_cast<unsigned char>(d[11])));
    int len = static_cast<unsigned char>(d[16]);
    int dec = static_cast<unsigned char>(d[17]);
    uint8_t flags = static_cast<uint8_t>(d[18]);
    if (f.name.empty()) NotDbf(path, "field without a name");
    f.offset = offset;
    if (f.type == 'C') {
      f.width = len + 256 * dec;
      f.decimals = 0;
    } else {
      f.width = len;
      f.decimals = dec;
    }
    if (f.width == 0) NotDbf(path, "field " + f.name + " has width 0");
    auto widthIs = [&](std::initializer_list<int> ok) {
      if (std::find(ok.begin(), ok.end(), f.width) == ok.end())
        NotDbf(path, "field " + f.name + " of type " + std::string(1, f.type) + " has width " +
                         std::to_string(f.width));
    };
    switch (f.type) {
      case 'C': case 'N': case 'F': case 'L': break;
      case 'D': widthIs({8}); break;
      case 'B': widthIs({8, 10, 4}); break;
      case 'I': widthIs({4}); break;
      case 'Y': case 'T': widthIs({8}); break;
      case 'M': case 'G': case 'P': widthIs({10, 4}); break;
      case '0': break;
      default:
        throw DbfError("unsupported field type '" + std::string(1, d[11]) + "' of field " + f.name + " in " +
                       path.string());
    }
    offset += f.width;
    if (f.type == '0') {  // Visual FoxPro null flags: a system field, not shown
      h.nullFlagsOffset = f.offset;
      h.nullFlagsWidth = f.width;
    } else {
      if (IsVfp(h.version) && (flags & 0x02)) f.nullBit = nullBit++;
      h.fields.push_back(std::move(f));
    }
    pos += 32;
  }
  if (pos >= h.headerLength) NotDbf(path, "field list not terminated");
  if (h.fields.empty()) NotDbf(path, "no fields");
  h.terminator = pos;
  if (static_cast<uint32_t>(offset) > h.recordLength)
    NotDbf(path, "record length " + std::to_string(h.recordLength) + " shorter than its fields (" +
                     std::to_string(offset) + ")");
  if (h.nullFlagsOffset >= 0 && nullBit > h.nullFlagsWidth * 8) NotDbf(path, "null flags too short");
  if (h.nullFlagsOffset < 0)
    for (auto& f : h.fields) f.nullBit = -1;
  uint64_t need = uint64_t(h.headerLength) + uint64_t(h.count) * h.recordLength;
  if (need > size)
    throw DbfError("damaged dBASE file: " + path.string() + " (the header claims " + std::to_string(h.count) +
                   " records, the file holds " + std::to_string((size - h.headerLength) / h.recordLength) + ")");
  return h;
}

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) FileCalls().Close(fd);
  }
};

// A new file beside `target`, renamed over it by Commit() only when
// complete; dropped without Commit, it is removed. The atomic writer's
// errors become the table layer's.
class FileBeside {
 public:
  explicit FileBeside(const fs::path& target) : out_(Make(target)) {}
  void Write(std::string_view bytes) {
    try {
      out_->Write(bytes);
    } catch (const FileError& e) {
      throw DbfError(e.what());
    }
  }
  void Commit() {
    try {
      out_->Commit();
    } catch (const FileError& e) {
      throw DbfError(e.what());
    }
  }
  void Prepare() {
    try {
      out_->Prepare();
    } catch (const FileError& e) {
      throw DbfError(e.what());
    }
  }

 private:
  static std::unique_ptr<AtomicFileWriter> Make(const fs::path& target) {
    try {
      return std::make_unique<AtomicFileWriter>(target);
    } catch (const FileError& e) {
      throw DbfError(e.what());
    }
  }
  std::unique_ptr<AtomicFileWriter> out_;
};

// A second name beside an existing file (a hard link), which keeps it when
// the name is replaced; nothing when there is no file.
std::optional<fs::path> KeepAside(const fs::path& file) {
  if (::access(file.c_str(), F_OK) != 0) return std::nullopt;
  std::string name = (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
  // A fresh unforeseeable name, free again for the link.
  const int fd = FileCalls().MakeTemp(name.data(), O_CLOEXEC);
  if (fd < 0) throw DbfError("cannot write " + file.string() + ": " + std::strerror(errno));
  FileCalls().Close(fd);
  FileCalls().Unlink(name.c_str());
  if (FileCalls().Link(file.c_str(), name.c_str()) != 0)
    throw DbfError("cannot write " + file.string() + ": " + std::strerror(errno));
  return fs::path(name);
}

void PutDate(char* header) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  header[1] = static_cast<char>(tm.tm_year % 256);
  header[2] = static_cast<char>(tm.tm_mon + 1);
  header[3] = static_cast<char>(tm.tm_mday);
}

// The memo file's format and extension for a table version; nothing for
// the format we cannot read.
struct MemoKind {
  std::optional<DbfMemoFormat> format;
  const char* ext;
};
MemoKind MemoKindOf(uint8_t version) {
  switch (version) {
    case 0x83: return {DbfMemoFormat::Dbt3, ".DBT"};
    case 0x8B: return {DbfMemoFormat::Dbt4, ".DBT"};
    case 0xE5: return {std::nullopt, ".SMT"};
    default: return {DbfMemoFormat::Fpt, ".FPT"};
  }
}

// The memo file's name beside the table, with the extension in the letter
// case of the table's own.
fs::path MemoPathFor(const fs::path& table, const char* ext) {
  std::string e = ext;
  std::string te = table.extension().string();
  if (!te.empty() && std::islower(static_cast<unsigned char>(te.back()))) e = cp1252::ToLower(e);
  return table.parent_path() / (table.stem().string() + e);
}

}  // namespace

// ---------------------------------------------------------------------------

bool DbfField::IsMemoPointer() const { return MemoType(type) || (type == 'B' && width != 8); }

std::optional<char> DbfTypeFromName(std::string_view name) {
  std::string n = Upper(name);
  if (n.size() == 1 && std::string_view("CNFLDMBIYTGP").find(n[0]) != std::string_view::npos) return n[0];
  static const std::pair<const char*, char> names[] = {
      {"CHARACTER", 'C'}, {"NUMERIC", 'N'}, {"FLOAT", 'F'},    {"LOGICAL", 'L'},   {"DATE", 'D'},
      {"MEMO", 'M'},      {"DOUBLE", 'B'},  {"INTEGER", 'I'},  {"CURRENCY", 'Y'},  {"DATETIME", 'T'},
      {"TIMESTAMP", 'T'}, {"GENERAL", 'G'}, {"PICTURE", 'P'}};
  for (auto& [text, letter] : names)
    if (n == text) return letter;
  return std::nullopt;
}

// ---------------------------------------------------------------------------

std::unique_ptr<DbfTable> DbfTable::Open(const fs::path& path, Mode mode) {
  std::unique_ptr<DbfTable> t(new DbfTable);
  t->Load(path, mode);
  return t;
}

void DbfTable::Load(const fs::path& path, Mode mode) {
  path_ = path;
  mode_ = mode;
  // O_NONBLOCK: a FIFO or a device given as the data file is refused below
  // instead of waiting in open for a writer.
  fd_ = FileCalls().Open(path.c_str(), (mode == Mode::Write ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) {
    if (errno == ENOENT) throw DbfError("file not found: " + path.string());
    throw DbfError("cannot open " + path.string() + ": " + std::strerror(errno));
  }
  if (mode == Mode::Write && FileCalls().Flock(fd_, LOCK_EX | LOCK_NB) != 0)
    throw DbfError(path.string() + " is in use by another program");
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) NotDbf(path, "not a regular file");
  Header h = ReadHeader(fd_, static_cast<uint64_t>(st.st_size), path);
  version_ = h.version;
  tableFlags_ = h.flags;
  codePage_ = h.codePage;
  headerLength_ = h.headerLength;
  recordLength_ = h.recordLength;
  count_ = h.count;
  fileSize_ = static_cast<uint64_t>(st.st_size);
  std::memcpy(oldDate_, h.bytes.data() + 1, 3);
  fields_ = std::move(h.fields);
  nullFlagsOffset_ = h.nullFlagsOffset;
  nullFlagsWidth_ = h.nullFlagsWidth;

  bool hasMemo = std::any_of(fields_.begin(), fields_.end(), [](const DbfField& f) { return f.IsMemoPointer(); });
  if (!hasMemo) return;
  MemoKind kind = MemoKindOf(version_);
  if (!kind.format) {
    memoError_ = "the memo file of " + path.string() + " (.SMT) has a format that is not supported";
    return;
  }
  std::string stem = path.stem().string();
  fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  auto found = FindPathNoCase(dir, stem + kind.ext);
  if (!found && version_ == 0x03) {  // no version mark for the memo: take whichever is there
    if ((found = FindPathNoCase(dir, stem + ".DBT"))) kind.format = DbfMemoFormat::Dbt3;
  }
  if (!found) throw DbfError("memo file missing: " + MemoPathFor(path, kind.ext).string());
  memoFormat_ = kind.format;
  memoPath_ = *found;
  memo_ = std::make_unique<DbfMemo>(memoPath_, *memoFormat_, mode == Mode::Write);
}

std::unique_ptr<DbfTable> DbfTable::Create(const fs::path& path, const std::vector<DbfFieldSpec>& specs) {
  if (specs.empty()) throw DbfError("a table needs at least one field");
  std::vector<DbfField> fields;
  std::vector<std::string> seen;
  int offset = 1;
  bool hasMemo = false;
  for (const auto& spec : specs) {
    DbfField f = FieldFromSpec(spec, false);
    std::string up = Upper(f.name);
    if (std::find(seen.begin(), seen.end(), up) != seen.end()) throw DbfError("duplicate field name " + f.name);
    seen.push_back(up);
    f.offset = offset;
    offset += f.width;
    hasMemo = hasMemo || f.IsMemoPointer();
    fields.push_back(std::move(f));
  }
  uint64_t headerLength = 32 + 32 * uint64_t(fields.size()) + 1;
  if (offset > 65535) throw DbfError("record too long (" + std::to_string(offset) + " bytes, at most 65535)");
  if (headerLength > 65535) throw DbfError("too many fields");
  std::string bytes(32, '\0');
  bytes[0] = static_cast<char>(hasMemo ? 0xF5 : 0x03);
  PutDate(bytes.data());
  PutLe16(bytes.data() + 8, static_cast<uint32_t>(headerLength));
  PutLe16(bytes.data() + 10, static_cast<uint32_t>(offset));
  bytes[29] = 0x03;  // code page mark: Windows ANSI (1252)
  for (const auto& f : fields) bytes += Descriptor(f, false);
  bytes += '\x0D';
  bytes += '\x1A';

  // A table that another writer holds is not replaced under it.
  Fd old;
  old.fd = FileCalls().Open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (old.fd >= 0 && FileCalls().Flock(old.fd, LOCK_EX | LOCK_NB) != 0)
    throw DbfError(path.string() + " is in use by another program");

  FileBeside table(path);
  table.Write(bytes);
  std::optional<FileBeside> memo;
  if (hasMemo) {
    memo.emplace(MemoPathFor(path, ".FPT"));
    memo->Write(DbfMemo::EmptyFile(DbfMemoFormat::Fpt));
  }
  if (!memo) {
    table.Commit();
    return Open(path, Mode::Write);
  }
  // Both files complete before either is renamed. The table first: a
  // crash before the memo is renamed leaves an empty table beside the old
  // memo file, which no record points into. The old table keeps a second
  // name until then, so that a failure between the renames puts it back.
  table.Prepare();
  memo->Prepare();
  std::optional<fs::path> kept = KeepAside(path);
  bool tableReplaced = false;
  try {
    table.Commit();
    tableReplaced = true;
    memo->Commit();
  } catch (const DbfError&) {
    if (kept && tableReplaced) FileCalls().Rename(kept->c_str(), path.c_str());
    else if (kept) FileCalls().Unlink(kept->c_str());
    throw;
  }
  if (kept) FileCalls().Unlink(kept->c_str());
  return Open(path, Mode::Write);
}

DbfTable::~DbfTable() {
  try {
    if (std::uncaught_exceptions() > uncaughtAtOpen_) Cancel();
    Close();
  } catch (...) {
  }
}

void DbfTable::Close() {
  if (fd_ < 0) return;
  // The file is closed whatever fails; the first failure is thrown.
  std::string failure;
  try {
    if (dirty_) Post();
    FlushAppends();
    // A handle that wrote nothing has nothing to flush (a writer that only
    // held the lock while the file was made anew beside it).
    if (mode_ == Mode::Write && headerTouched_) {
      if (FileCalls().Fdatasync(fd_) != 0) throw DbfError("cannot write " + path_.string() + ": " + std::strerror(errno));
      if (memo_) memo_->Sync();
    }
  } catch (const DbfError& e) {
    failure = e.what();
  }
  FileCalls().Close(fd_);
  fd_ = -1;
  memo_.reset();
  if (!failure.empty()) throw DbfError(failure);
}

std::optional<DbfMemoFormat> DbfTable::MemoFormat() const { return memoFormat_; }

DbfFieldClass DbfTable::FieldClass(int field) const {
  const DbfField& f = Field(field);
  switch (f.type) {
    case 'C': return DbfFieldClass::String;
    case 'N':
      if (f.decimals == 0 && f.width <= 4) return DbfFieldClass::SmallInt;
      if (f.decimals == 0 && f.width <= 9) return DbfFieldClass::Integer;
      return DbfFieldClass::Float;
    case 'F': return DbfFieldClass::Float;
    case 'I': return DbfFieldClass::Integer;
    case 'B': return f.width == 8 ? DbfFieldClass::Double : DbfFieldClass::Blob;
    case 'Y': return DbfFieldClass::Currency;
    case 'D': return DbfFieldClass::Date;
    case 'T': return DbfFieldClass::DateTime;
    case 'L': return DbfFieldClass::Boolean;
    case 'M': return DbfFieldClass::Memo;
    default: return DbfFieldClass::Blob;
  }
}

// --- positioning -----------------------------------------------------------

void DbfTable::ReadRecord(uint32_t recno, char* dst) {
  FlushAppends();  // the kept new records are read from the file
  if (recno < cacheFirst_ || recno >= cacheFirst_ + cacheCount_) {
    // Read ahead generously when walking forward or backward, a little
    // around a jump.
    bool walking = recno == lastRead_ + 1 || recno + 1 == lastRead_;
    size_t bytes = walking ? 256 * 1024 : 4096;
    uint32_t n = static_cast<uint32_t>(std::max<size_t>(1, bytes / recordLength_));
    uint32_t first = recno;
    if (recno + 1 == lastRead_) first = recno >= n ? recno - n + 1 : 1;
    n = std::min(n, count_ - first + 1);
    cache_.resize(size_t(n) * recordLength_);
    if (!ReadFull(fd_, headerLength_ + uint64_t(first - 1) * recordLength_, cache_.data(), cache_.size()))
      throw DbfError("cannot read " + path_.string() + " (record " + std::to_string(recno) + ")");
    cacheFirst_ = first;
    cacheCount_ = n;
  }
  std::memcpy(dst, cache_.data() + size_t(recno - cacheFirst_) * recordLength_, recordLength_);
  lastRead_ = recno;
}

void DbfTable::Go(uint32_t recno) {
  if (dirty_) Post();
  FlushAppends();
  if (recno < 1 || recno > count_)
    throw DbfError("record " + std::to_string(recno) + " out of range (the table has " + std::to_string(count_) +
                   " records)");
  record_.resize(recordLength_);
  ReadRecord(recno, record_.data());
  recno_ = recno;
}

void DbfTable::RequireRecord() const {
  if (recno_ == 0) throw DbfError("no current record in " + path_.string());
}

void DbfTable::RequireWrite() const {
  if (mode_ != Mode::Write || fd_ < 0) throw DbfError(path_.string() + " is not open for writing");
}

// --- reading ---------------------------------------------------------------

std::optional<int> DbfTable::FieldIndex(std::string_view name) const {
  std::string up = Upper(name);
  for (size_t i = 0; i < fields_.size(); ++i)
    if (Upper(fields_[i].name) == up) return static_cast<int>(i);
  return std::nullopt;
}

XFieldKind DbfTable::FieldKind(int field) const {
  switch (FieldClass(field)) {
    case DbfFieldClass::String: return XFieldKind::Character;
    case DbfFieldClass::Date:
    case DbfFieldClass::DateTime: return XFieldKind::Date;
    case DbfFieldClass::Boolean: return XFieldKind::Logical;
    case DbfFieldClass::Memo: return XFieldKind::Memo;
    case DbfFieldClass::Blob: return XFieldKind::Blob;
    default: return XFieldKind::Numeric;
  }
}

int DbfTable::FieldWidth(int field) const { return Field(field).width; }
int DbfTable::FieldDecimals(int field) const { return Field(field).decimals; }

bool DbfTable::Deleted() const {
  RequireRecord();
  return record_[0] == '*';
}

std::string_view DbfTable::RawField(int field) const {
  RequireRecord();
  const DbfField& f = Field(field);
  return std::string_view(record_).substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.width));
}

namespace {
bool NullFlagSet(const std::string& record, int offset, int bit) {
  if (offset < 0 || bit < 0) return false;
  return (static_cast<unsigned char>(record[static_cast<size_t>(offset + bit / 8)]) >> (bit % 8)) & 1;
}
}  // namespace

std::optional<double> DbfTable::GetNumber(int field) const {
  std::string_view raw = RawField(field);
  const DbfField& f = Field(field);
  if (NullFlagSet(record_, nullFlagsOffset_, f.nullBit)) return std::nullopt;
  switch (f.type) {
    case 'N':
    case 'F':
    case 'C': return ParseNumber(raw);
    case 'B':
      if (f.width != 8 || AllBytes(raw, ' ')) return std::nullopt;
      return std::bit_cast<double>(Le64(raw.data()));
    case 'I':
      if (AllBytes(raw, ' ')) return std::nullopt;
      return static_cast<double>(static_cast<int32_t>(Le32(raw.data())));
    case 'Y':
      if (AllBytes(raw, ' ')) return std::nullopt;
      return static_cast<double>(static_cast<int64_t>(Le64(raw.data()))) / 10000.0;
    default: return std::nullopt;
  }
}

std::optional<bool> DbfTable::GetLogical(int field) const {
  std::string_view raw = RawField(field);
  const DbfField& f = Field(field);
  if (f.type != 'L' || NullFlagSet(record_, nullFlagsOffset_, f.nullBit)) return std::nullopt;
  switch (raw[0]) {
    case 'T': case 't': case 'Y': case 'y': return true;
    case 'F': case 'f': case 'N': case 'n': return false;
    default: return std::nullopt;  // "?" or blank: unknown
  }
}

std::optional<XDate> DbfTable::GetDate(int field) const {
  std::string_view raw = RawField(field);
  const DbfField& f = Field(field);
  if (NullFlagSet(record_, nullFlagsOffset_, f.nullBit)) return std::nullopt;
  if (f.type == 'D') return ParseYmd(raw);
  if (f.type == 'T') {
    if (AllBytes(raw, ' ')) return std::nullopt;
    int32_t day = static_cast<int32_t>(Le32(raw.data()));
    if (day <= 0) return std::nullopt;
    return XDate{day};
  }
  return std::nullopt;
}

std::optional<uint32_t> DbfTable::GetTimeOfDay(int field) const {
  if (Field(field).type != 'T' || !GetDate(field)) return std::nullopt;
  return Le32(RawField(field).data() + 4);
}

DbfMemo& DbfTable::Memo() const {
  if (!memoError_.empty()) throw DbfError(memoError_);
  if (!memo_) throw DbfError("no memo file open for " + path_.string());
  return *memo_;
}

uint32_t DbfTable::MemoBlock(int field) const {
  std::string_view raw = RawField(field);
  const DbfField& f = Field(field);
  if (NullFlagSet(record_, nullFlagsOffset_, f.nullBit)) return 0;
  uint32_t block = 0;
  if (f.width == 4) {
    block = Le32(raw.data());
  } else {
    std::string_view digits = Trim(raw);
    if (!digits.empty()) {
      auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), block);
      if (ec != std::errc() || ptr != digits.data() + digits.size())
        throw DbfError("damaged dBASE file: " + path_.string() + " (bad memo pointer in record " +
                       std::to_string(recno_) + ", field " + f.name + ")");
    }
  }
  return block;
}

std::string DbfTable::GetString(int field) const {
  std::string_view raw = RawField(field);
  const DbfField& f = Field(field);
  if (f.IsMemoPointer()) {
    const uint32_t block = MemoBlock(field);
    if (block == 0) return {};
    return Memo().Read(block);
  }
  switch (f.type) {
    case 'C': {
      if (NullFlagSet(record_, nullFlagsOffset_, f.nullBit)) return {};
      while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\0')) raw.remove_suffix(1);
      return std::string(raw);
    }
    case 'N': case 'F': case 'L': case 'D':
      if (NullFlagSet(record_, nullFlagsOffset_, f.nullBit)) return {};
      return std::string(Trim(raw));
    case 'T': {
      auto date = GetDate(field);
      if (!date) return {};
      uint32_t ms = *GetTimeOfDay(field);
      char b[16];
      std::snprintf(b, sizeof b, "%02u%02u%02u", ms / 3600000 % 100, ms / 60000 % 60, ms / 1000 % 60);
      return XbaseDtos(*date) + b;
    }
    default: {
      auto v = GetNumber(field);
      return v ? Shortest(*v) : std::string();
    }
  }
}

XValue DbfTable::FieldValue(int field) const {
  const DbfField& f = Field(field);
  RequireRecord();
  if (NullFlagSet(record_, nullFlagsOffset_, f.nullBit)) return {};
  if (f.IsMemoPointer()) return XValue::Char(GetString(field));
  switch (f.type) {
    case 'C': return XValue::Char(std::string(RawField(field)));
    case 'L': {
      auto v = GetLogical(field);
      return v ? XValue::Log(*v) : XValue{};
    }
    case 'D':
    case 'T': {
      auto v = GetDate(field);
      return v ? XValue::Dat(*v) : XValue{};
    }
    default: {
      auto v = GetNumber(field);
      return v ? XValue::Num(*v) : XValue{};
    }
  }
}

void DbfTable::FieldText(int field, std::string& out) const {
  const DbfField& f = Field(field);
  RequireRecord();
  if (f.IsMemoPointer()) {
    // Straight from the memo file into out: no string of its own.
    const uint32_t block = MemoBlock(field);
    if (block == 0)
      out.clear();
    else
      Memo().Read(block, out);
    return;
  }
  if (f.type == 'C') {
    if (NullFlagSet(record_, nullFlagsOffset_, f.nullBit))
      out.clear();
    else
      out.assign(RawField(field));
    return;
  }
  XbaseRecord::FieldText(field, out);
}

// --- writing ---------------------------------------------------------------

void DbfTable::FieldError(int field, const std::string& what) const {
  const DbfField& f = Field(field);
  std::string shape = std::string(1, f.type) + "(" + std::to_string(f.width) +
                      (f.decimals ? "," + std::to_string(f.decimals) : std::string()) + ")";
  throw DbfError("field " + f.name + " " + shape + " of " + path_.filename().string() + ": " + what);
}

namespace {

// A value's bytes into f: the field is no longer null.
void PutBytes(char* record, const DbfField& f, int nullFlagsOffset, std::string_view bytes) {
  std::memcpy(record + f.offset, bytes.data(), static_cast<size_t>(f.width));
  if (nullFlagsOffset >= 0 && f.nullBit >= 0)
    record[nullFlagsOffset + f.nullBit / 8] &= static_cast<char>(~(1u << (f.nullBit % 8)));
}

}  // namespace

void DbfPutNull(char* record, const DbfField& f, int nullFlagsOffset) {
  PutBytes(record, f, nullFlagsOffset, BlankBytes(f));
  if (nullFlagsOffset >= 0 && f.nullBit >= 0)
    record[nullFlagsOffset + f.nullBit / 8] |= static_cast<char>(1u << (f.nullBit % 8));
}

std::optional<std::string> DbfPutNumber(char* record, const DbfField& f, int nullFlagsOffset, double value) {
  const auto put = [&](std::string_view bytes) { PutBytes(record, f, nullFlagsOffset, bytes); };
  if (std::isnan(value)) return "not a number";
  switch (f.type) {
    case 'N':
    case 'F': {
      if (!std::isfinite(value)) return "the value does not fit";
      if (f.decimals == 0 && std::fabs(value) < 1e15 && value == std::nearbyint(value)) {
        // Whole numbers (most counts) without the formatter: the same text.
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<int64_t>(value)).ptr;
        const size_t len = static_cast<size_t>(end - digits);
        if (len > static_cast<size_t>(f.width)) return "the value " + Shortest(value) + " does not fit";
        char cell[256];
        if (static_cast<size_t>(f.width) <= sizeof cell) {
          std::memset(cell, ' ', static_cast<size_t>(f.width) - len);
          std::memcpy(cell + f.width - len, digits, len);
          put(std::string_view(cell, static_cast<size_t>(f.width)));
          return std::nullopt;
        }
      }
      char buf[400];
      int n = std::snprintf(buf, sizeof buf, "%.*f", f.decimals, value);
      std::string text(buf, static_cast<size_t>(std::max(n, 0)));
      if (!text.empty() && text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
      if (n < 0 || text.size() > static_cast<size_t>(f.width)) return "the value " + Shortest(value) + " does not fit";
      put(std::string(static_cast<size_t>(f.width) - text.size(), ' ') + text);
      return std::nullopt;
    }
    case 'B': {
      if (f.width != 8) return "not a numeric field";
      char b[8];
      PutLe64(b, std::bit_cast<uint64_t>(value));
      put(std::string_view(b, 8));
      return std::nullopt;
    }
    case 'I': {
      double r = std::nearbyint(value);
      if (!(r >= -2147483648.0 && r <= 2147483647.0)) return "the value " + Shortest(value) + " does not fit";
      char b[4];
      PutLe32(b, static_cast<uint32_t>(static_cast<int32_t>(r)));
      put(std::string_view(b, 4));
      return std::nullopt;
    }
    case 'Y': {
      double r = std::nearbyint(value * 10000.0);
      if (!(r >= -9.2233720368547e18 && r <= 9.2233720368547e18)) return "the value " + Shortest(value) + " does not fit";
      char b[8];
      PutLe64(b, static_cast<uint64_t>(static_cast<int64_t>(r)));
      put(std::string_view(b, 8));
      return std::nullopt;
    }
    case 'C': {
      std::string text = Shortest(value);
      if (text.size() > static_cast<size_t>(f.width)) return "the value " + text + " does not fit";
      put(text + std::string(static_cast<size_t>(f.width) - text.size(), ' '));
      return std::nullopt;
    }
    default: return "not a numeric field";
  }
}

void DbfTable::PutField(int field, std::string_view bytes) {
  PutBytes(record_.data(), Field(field), nullFlagsOffset_, bytes);
  dirty_ = true;
}

void DbfTable::Append() {
  RequireWrite();
  if (dirty_) Post();
  if (count_ == 0xFFFFFFFFu) throw DbfError(path_.string() + " is full");
  if (blankRecord_.empty()) {
    // The fields of an open table never change: the blank record is made once.
    blankRecord_.assign(recordLength_, ' ');
    for (const auto& f : fields_) {
      std::string blank = BlankBytes(f);
      std::memcpy(blankRecord_.data() + f.offset, blank.data(), blank.size());
    }
    if (nullFlagsOffset_ >= 0)
      std::memset(blankRecord_.data() + nullFlagsOffset_, 0, static_cast<size_t>(nullFlagsWidth_));
  }
  record_ = blankRecord_;
  recno_ = count_ + 1;
  appending_ = true;
  dirty_ = true;
}

void DbfTable::SetNull(int field) {
  RequireWrite();
  RequireRecord();
  DbfPutNull(record_.data(), Field(field), nullFlagsOffset_);
  dirty_ = true;
}

void DbfTable::SetNumber(int field, double value) {
  RequireWrite();
  RequireRecord();
  if (auto why = DbfPutNumber(record_.data(), Field(field), nullFlagsOffset_, value)) FieldError(field, *why);
  dirty_ = true;
}

void DbfTable::SetInteger(int field, int64_t value) {
  const DbfField& f = Field(field);
  if ((f.type == 'N' || f.type == 'F' || f.type == 'C') && f.decimals == 0) {
    RequireWrite();
    RequireRecord();
    std::string text = std::to_string(value);
    if (text.size() > static_cast<size_t>(f.width)) FieldError(field, "the value " + text + " does not fit");
    std::string pad(static_cast<size_t>(f.width) - text.size(), ' ');
    PutField(field, f.type == 'C' ? text + pad : pad + text);
    return;
  }
  if (f.type == 'I' && (value < INT32_MIN || value > INT32_MAX))
    FieldError(field, "the value " + std::to_string(value) + " does not fit");
  SetNumber(field, static_cast<double>(value));
}

void DbfTable::SetLogical(int field, bool value) {
  RequireWrite();
  RequireRecord();
  if (Field(field).type != 'L') FieldError(field, "not a logical field");
  PutField(field, value ? "T" : "F");
}

void DbfTable::SetDate(int field, XDate date) {
  const DbfField& f = Field(field);
  if (f.type == 'T') return SetDateTime(field, date, 0);
  RequireWrite();
  RequireRecord();
  if (f.type != 'D') FieldError(field, "not a date field");
  if (date.empty()) return SetNull(field);
  std::string ymd = XbaseDtos(date);
  if (ymd.front() == ' ') FieldError(field, "date out of range");
  PutField(field, ymd);
}

void DbfTable::SetDateTime(int field, XDate date, uint32_t msecOfDay) {
  RequireWrite();
  RequireRecord();
  const DbfField& f = Field(field);
  if (f.type == 'D') return SetDate(field, date);
  if (f.type != 'T') FieldError(field, "not a date-time field");
  if (date.empty()) return SetNull(field);
  if (date.julian < 0 || msecOfDay >= 86400000u) FieldError(field, "date-time out of range");
  char b[8];
  PutLe32(b, static_cast<uint32_t>(date.julian));
  PutLe32(b + 4, msecOfDay);
  PutField(field, std::string_view(b, 8));
}

void DbfTable::SetString(int field, std::string_view text) {
  RequireWrite();
  RequireRecord();
  const DbfField& f = Field(field);
  if (f.IsMemoPointer()) return SetMemo(field, text);
  if (f.type == 'C') {
    if (text.size() > static_cast<size_t>(f.width))
      FieldError(field, "a text of " + std::to_string(text.size()) + " characters does not fit");
    PutField(field, std::string(text) + std::string(static_cast<size_t>(f.width) - text.size(), ' '));
    return;
  }
  std::string_view t = Trim(text);
  if (t.empty()) return SetNull(field);
  switch (f.type) {
    case 'L':
      switch (t[0]) {
        case 'T': case 't': case 'Y': case 'y': return SetLogical(field, true);
        case 'F': case 'f': case 'N': case 'n': return SetLogical(field, false);
        default: FieldError(field, "not a logical value: \"" + std::string(text) + "\"");
      }
    case 'D': {
      auto d = ParseYmd(t);
      if (!d) FieldError(field, "not a date (YYYYMMDD): \"" + std::string(text) + "\"");
      return SetDate(field, *d);
    }
    case 'T': {
      auto d = ParseYmd(t.substr(0, 8));
      uint32_t ms = 0;
      bool ok = d && (t.size() == 8 || t.size() == 14);
      if (ok && t.size() == 14) {
        int hh = 0, mm = 0, ss = 0;
        ok = std::sscanf(std::string(t.substr(8)).c_str(), "%2d%2d%2d", &hh, &mm, &ss) == 3 && hh < 24 &&
             mm < 60 && ss < 60 && hh >= 0 && mm >= 0 && ss >= 0;
        ms = static_cast<uint32_t>((hh * 3600 + mm * 60 + ss) * 1000);
      }
      if (!ok) FieldError(field, "not a date-time (YYYYMMDDhhmmss): \"" + std::string(text) + "\"");
      return SetDateTime(field, *d, ms);
    }
    default: {
      auto v = ParseNumber(t);
      if (!v) FieldError(field, "not a number: \"" + std::string(text) + "\"");
      if (f.decimals == 0 && (f.type == 'N' || f.type == 'F') &&
          t.find_first_not_of("+-0123456789") == std::string_view::npos && t.size() <= 18) {
        int64_t i = 0;
        std::from_chars(t.data() + (t[0] == '+'), t.data() + t.size(), i);
        return SetInteger(field, i);
      }
      return SetNumber(field, *v);
    }
  }
}

void DbfTable::SetMemo(int field, std::string_view text) {
  RequireWrite();
  RequireRecord();
  const DbfField& f = Field(field);
  if (!f.IsMemoPointer()) FieldError(field, "not a memo field");
  if (text.empty()) return PutField(field, BlankBytes(f));
  uint32_t type = f.type == 'M' ? 1 : f.type == 'G' ? 2 : 0;
  if (!memoMark_) memoMark_ = Memo().Position();
  uint32_t block = 0;
  try {
    block = Memo().Append(text, type);
  } catch (const DbfError&) {
    // Like a failed Post: the change is dropped, not half written later.
    Cancel();
    DropBatch();
    throw;
  }
  if (f.width == 4) {
    char b[4];
    PutLe32(b, block);
    PutField(field, std::string_view(b, 4));
  } else {
    char b[16];
    std::snprintf(b, sizeof b, "%10u", block);
    PutField(field, std::string_view(b, 10));
  }
}

void DbfTable::TouchHeader() {
  if (headerTouched_) return;
  char d[4] = {};
  PutDate(d);
  if (!WriteFull(fd_, 1, d + 1, 3)) WriteFailed();
  headerTouched_ = true;
}

void DbfTable::WriteFailed() const {
  throw DbfError("cannot write " + path_.string() + ": " + std::strerror(errno));
}

void DbfTable::WriteAppended(uint64_t offset, std::string_view bytes, uint32_t newCount) {
  // What the new records overwrite (the end-of-file mark, or bytes past
  // the counted records) is kept to be put back when the append fails.
  std::string overwritten;
  if (fileSize_ > offset) {
    overwritten.resize(static_cast<size_t>(std::min<uint64_t>(fileSize_ - offset, bytes.size())));
    if (!ReadFull(fd_, offset, overwritten.data(), overwritten.size()))
      throw DbfError("cannot read " + path_.string());
    if (overwritten.size() >= recordLength_ && (overwritten[0] == ' ' || overwritten[0] == '*'))
      throw DbfError(path_.string() +
                     " holds a record after the ones its header counts (a program may have stopped while adding "
                     "it); no record is added, so that it is not overwritten.");
  }
  const auto restore = [&] {
    const int err = errno;
    FileCalls().Ftruncate(fd_, static_cast<off_t>(fileSize_));
    if (!overwritten.empty()) WriteFull(fd_, offset, overwritten.data(), overwritten.size());
    errno = err;
    WriteFailed();
  };
  if (!WriteFull(fd_, offset, bytes.data(), bytes.size())) restore();
  char c[4];
  PutLe32(c, newCount);
  if (!WriteFull(fd_, 4, c, 4)) restore();
  fileSize_ = std::max<uint64_t>(fileSize_, offset + bytes.size());
}

void DbfTable::PostAppended(uint64_t offset) {
  if (batching_) {
    // A full batch is written before this record joins it, so that a
    // failure drops this record as an unbatched Post does.
    if (!batch_.empty() && batch_.size() + recordLength_ > kAppendBatchBytes) FlushAppends();
    if (memoMark_ && !batchMemoMark_) batchMemoMark_ = memoMark_;
    batch_ += record_;
  } else {
    std::string bytes = record_;
    bytes += '\x1A';
    WriteAppended(offset, bytes, recno_);
  }
  count_ = recno_;
  appending_ = false;
}

void DbfTable::BatchAppends(bool on) {
  if (!on) FlushAppends();
  batching_ = on;
}

void DbfTable::FlushAppends() {
  if (batch_.empty()) return;
  const uint32_t before = count_ - static_cast<uint32_t>(batch_.size() / recordLength_);
  const uint64_t offset = headerLength_ + uint64_t(before) * recordLength_;
  batch_ += '\x1A';
  try {
    WriteAppended(offset, batch_, count_);
  } catch (const DbfError&) {
    batch_.pop_back();
    DropBatch();
    throw;
  }
  // A table made record after record goes to the disk while it grows.
  FileCalls().StartWriteBack(fd_, static_cast<off_t>(offset), static_cast<off_t>(batch_.size()));
  batchMemoMark_.reset();
  batch_.clear();
}

void DbfTable::DropBatch() {
  if (batch_.empty()) return;
  // The table as it was before the batch: its records, their memos and
  // the date.
  count_ -= static_cast<uint32_t>(batch_.size() / recordLength_);
  batch_.clear();
  if (recno_ > count_) {
    recno_ = 0;
    appending_ = false;
    dirty_ = false;
  }
  if (batchMemoMark_ && memo_) memo_->RollBack(*batchMemoMark_);
  batchMemoMark_.reset();
  if (!batchFoundHeaderTouched_ && headerTouched_) {
    WriteFull(fd_, 1, oldDate_, 3);
    headerTouched_ = false;
  }
}

void DbfTable::FillRecords(DbfRecordFiller& filler) {
  RequireWrite();
  if (dirty_) Post();
  FlushAppends();
  filler.Begin(fields_, nullFlagsOffset_);
  if (count_ == 0) return;
  TouchHeader();
  const uint32_t chunk = std::max<uint32_t>(1, (1u << 20) / recordLength_);
  std::string bytes;
  for (uint32_t first = 1; first <= count_;) {
    const uint32_t n = std::min(chunk, count_ - first + 1);
    const uint64_t offset = headerLength_ + uint64_t(first - 1) * recordLength_;
    bytes.resize(size_t(n) * recordLength_);
    if (!ReadFull(fd_, offset, bytes.data(), bytes.size())) throw DbfError("cannot read " + path_.string());
    for (uint32_t i = 0; i < n; ++i) filler.Fill(first + i, bytes.data() + size_t(i) * recordLength_);
    if (!WriteFull(fd_, offset, bytes.data(), bytes.size())) WriteFailed();
    first += n;
  }
  // The positioned record and the read-ahead hold the old bytes.
  cacheCount_ = 0;
  if (recno_ != 0) ReadRecord(recno_, record_.data());
}

void DbfTable::Post() {
  if (!dirty_) return;
  RequireWrite();
  // A change to a written record comes after the kept new ones.
  if (!appending_) FlushAppends();
  const uint64_t offset = headerLength_ + uint64_t(recno_ - 1) * recordLength_;
  const bool touched = headerTouched_;
  if (batching_ && appending_ && batch_.empty()) batchFoundHeaderTouched_ = touched;
  try {
    TouchHeader();
    if (appending_) PostAppended(offset);
    else if (!WriteFull(fd_, offset, record_.data(), record_.size())) WriteFailed();
  } catch (const DbfError&) {
    // The table is left as it was, and the change is dropped: it is not
    // tried again behind the caller's back (by Go, Append or Close).
    if (!touched && headerTouched_) {
      WriteFull(fd_, 1, oldDate_, 3);
      headerTouched_ = false;
    }
    Cancel();
    DropBatch();
    throw;
  }
  memoMark_.reset();
  if (recno_ >= cacheFirst_ && recno_ < cacheFirst_ + cacheCount_)
    std::memcpy(cache_.data() + size_t(recno_ - cacheFirst_) * recordLength_, record_.data(), recordLength_);
  dirty_ = false;
}

void DbfTable::Cancel() {
  if (!dirty_) return;
  dirty_ = false;
  // Memos written for the dropped change are taken back.
  if (memoMark_ && memo_) memo_->RollBack(*memoMark_);
  memoMark_.reset();
  if (appending_) {
    appending_ = false;
    recno_ = 0;
    record_.clear();
    return;
  }
  ReadRecord(recno_, record_.data());
}

void DbfTable::Delete() {
  RequireWrite();
  RequireRecord();
  record_[0] = '*';
  dirty_ = true;
  Post();
}

void DbfTable::Recall() {
  RequireWrite();
  RequireRecord();
  record_[0] = ' ';
  dirty_ = true;
  Post();
}

// --- adding fields -----------------------------------------------------------

namespace {

// Whole records stored after the ones the header counts (a program that
// stopped between writing a record and counting it leaves one), followed
// at most by the end-of-file mark. They are carried into a rewritten table
// as they are, still uncounted; bytes that are not whole records make the
// rewrite a DbfError, since it would lose them.
uint64_t RecordsPastTheCount(int fd, const Header& h, uint64_t size, const fs::path& path) {
  const uint64_t end = h.headerLength + uint64_t(h.count) * h.recordLength;
  uint64_t past = size - end;
  if (past == 0) return 0;
  char last = 0;
  if (!ReadFull(fd, size - 1, &last, 1)) throw DbfError("cannot read " + path.string());
  if (last == 0x1A) --past;
  if (past == 0) return 0;
  const uint64_t whole = past / h.recordLength;
  bool records = past % h.recordLength == 0;
  for (uint64_t i = 0; records && i < whole; ++i) {
    char flag = 0;
    if (!ReadFull(fd, end + i * h.recordLength, &flag, 1)) throw DbfError("cannot read " + path.string());
    records = flag == ' ' || flag == '*';
  }
  if (!records)
    throw DbfError(path.string() + " holds " + std::to_string(past) +
                   " bytes after its last record that are not whole records; new fields are not added, so that "
                   "nothing of the file is lost.");
  return whole;
}


// The new shape of a table that gets fields: its header, the bytes of the
// added fields in a record, and the memo file a new memo field needs.
struct AddedFields {
  std::string header;
  std::string fill;
  std::optional<DbfMemoFormat> newMemoFormat;  // a memo file to make
  const char* memoExt = ".FPT";
  uint64_t records = 0;  // to copy: the counted ones and whole records past them
  std::vector<DbfField> fields;  // every field of the new table
};

AddedFields PlanAddedFields(int in, uint64_t size, const Header& h, const fs::path& path,
                            const std::vector<DbfFieldSpec>& specs) {
  bool vfp = IsVfp(h.version);
  std::vector<std::string> seen;
  for (const auto& f : h.fields) seen.push_back(Upper(f.name));
  std::vector<DbfField> added;
  int offset = static_cast<int>(h.recordLength);
  bool addsMemo = false;
  for (const auto& spec : specs) {
    DbfField f = FieldFromSpec(spec, vfp);
    std::string up = Upper(f.name);
    if (std::find(seen.begin(), seen.end(), up) != seen.end())
      throw DbfError(path.string() + " already has a field " + f.name);
    seen.push_back(up);
    f.offset = offset;
    offset += f.width;
    addsMemo = addsMemo || f.IsMemoPointer();
    added.push_back(std::move(f));
  }
  if (offset > 65535) throw DbfError("record of " + path.string() + " too long with the new fields");
  uint64_t headerLength = h.terminator + 32 * uint64_t(added.size()) + 1 + (vfp ? kBacklink : 0);
  if (headerLength > 65535) throw DbfError("too many fields for " + path.string());

  // A memo field added to a table without a memo file brings one.
  AddedFields out;
  std::string& header = out.header;
  header = h.bytes.substr(0, h.terminator);
  if (addsMemo) {
    MemoKind kind = MemoKindOf(h.version);
    if (!kind.format) throw DbfError("cannot add memo fields to " + path.string() + ": its memo format is not supported");
    if (h.version == 0x03) {
      kind = {DbfMemoFormat::Dbt3, ".DBT"};
      header[0] = static_cast<char>(0x83);
    }
    if (vfp) header[28] = static_cast<char>(header[28] | 0x02);
    fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    if (!FindPathNoCase(dir, path.stem().string() + kind.ext)) {
      out.newMemoFormat = kind.format;
      out.memoExt = kind.ext;
    }
  }
  PutLe16(header.data() + 8, static_cast<uint32_t>(headerLength));
  PutLe16(header.data() + 10, static_cast<uint32_t>(offset));
  for (const auto& f : added) header += Descriptor(f, vfp);
  header += '\x0D';
  if (vfp) {
    std::string backlink = h.bytes.size() >= h.terminator + 1 + kBacklink
                               ? h.bytes.substr(h.terminator + 1, kBacklink)
                               : std::string(kBacklink, '\0');
    header += backlink;
  }
  for (const auto& f : added) out.fill += BlankBytes(f);
  out.records = h.count + RecordsPastTheCount(in, h, size, path);
  out.fields = h.fields;
  out.fields.insert(out.fields.end(), added.begin(), added.end());
  return out;
}

// The records of the table (read from in) with the added fields' bytes,
// after the new header, ended by the end-of-file byte; a megabyte a write.
// A filler fills the counted records on their way.
void CopyWithAddedFields(int in, const Header& h, const fs::path& path, const AddedFields& plan, FileBeside& out,
                         const std::function<void(int percent)>& progress, DbfRecordFiller* filler = nullptr) {
  out.Write(plan.header);
  const uint32_t R = h.recordLength;
  const uint64_t records = plan.records;
  // A megabyte of new records at a time, so that the buffers stay in the
  // processor's cache.
  const uint32_t chunk = std::max<uint32_t>(1, static_cast<uint32_t>((1u << 20) / (R + plan.fill.size())));
  std::string inBuf, outBuf;
  int lastPercent = -1;
  for (uint64_t done = 0; done < records;) {
    uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(chunk, records - done));
    inBuf.resize(size_t(n) * R);
    if (!ReadFull(in, h.headerLength + uint64_t(done) * R, inBuf.data(), inBuf.size()))
      throw DbfError("cannot read " + path.string());
    outBuf.clear();
    outBuf.reserve(size_t(n) * (R + plan.fill.size()));
    for (uint32_t i = 0; i < n; ++i) {
      const size_t at = outBuf.size();
      outBuf.append(inBuf, size_t(i) * R, R);
      outBuf += plan.fill;
      if (filler && done + i < h.count) filler->Fill(static_cast<uint32_t>(done + i + 1), outBuf.data() + at);
    }
    out.Write(outBuf);
    done += n;
    int percent = static_cast<int>(done * 100 / records);
    if (progress && percent != lastPercent) progress(percent);
    lastPercent = percent;
  }
  out.Write("\x1A");
}

// The table's header, read from in (opened by the caller) after checking
// that it is a regular file.
Header ReadHeaderOf(int in, const fs::path& path, uint64_t& size) {
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) NotDbf(path, "not a regular file");
  size = static_cast<uint64_t>(st.st_size);
  return ReadHeader(in, size, path);
}

int OpenForCopy(const fs::path& path) {
  int fd = FileCalls().Open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) throw DbfError("file not found: " + path.string());
    throw DbfError("cannot open " + path.string() + ": " + std::strerror(errno));
  }
  return fd;
}

}  // namespace

void DbfAddFields(const fs::path& path, const std::vector<DbfFieldSpec>& specs,
                  const std::function<void(int percent)>& progress) {
  if (specs.empty()) return;
  Fd in;
  in.fd = OpenForCopy(path);
  if (FileCalls().Flock(in.fd, LOCK_EX | LOCK_NB) != 0) throw DbfError(path.string() + " is in use by another program");
  uint64_t size = 0;
  Header h = ReadHeaderOf(in.fd, path, size);
  const AddedFields plan = PlanAddedFields(in.fd, size, h, path, specs);
  FileBeside out(path);
  CopyWithAddedFields(in.fd, h, path, plan, out, progress);
  // The memo file exists before the table that points into it.
  const fs::path newMemo = MemoPathFor(path, plan.memoExt);
  if (plan.newMemoFormat) DbfMemo::Create(newMemo, *plan.newMemoFormat);
  try {
    out.Commit();
  } catch (const DbfError&) {
    // The table stays without memo fields: the new memo file goes again.
    if (plan.newMemoFormat) FileCalls().Unlink(newMemo.c_str());
    throw;
  }
}

std::optional<fs::path> DbfWriteWithAddedFields(const fs::path& path, const fs::path& out,
                                                const std::vector<DbfFieldSpec>& specs,
                                                const std::function<void(int percent)>& progress,
                                                DbfRecordFiller* filler) {
  Fd in;
  in.fd = OpenForCopy(path);
  uint64_t size = 0;
  Header h = ReadHeaderOf(in.fd, path, size);
  AddedFields plan = PlanAddedFields(in.fd, size, h, path, specs);
  if (filler) {
    filler->Begin(plan.fields, h.nullFlagsOffset);
    // Records written: the table's date, as a Post sets it.
    if (h.count > 0) PutDate(plan.header.data());
  }
  FileBeside work(out);
  CopyWithAddedFields(in.fd, h, path, plan, work, progress, filler);
  std::optional<fs::path> memo;
  if (plan.newMemoFormat) {
    memo = MemoPathFor(out, plan.memoExt);
    DbfMemo::Create(*memo, *plan.newMemoFormat);
  }
  work.Commit();
  return memo;
}

}  // namespace lexi
