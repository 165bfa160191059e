/*
 * Keeps the keyword counts of each case for crosstab output. CaseRecordStore takes cases one at a
 * time: BeginCase, then AddCount/AddCountById or AddOrderedRows, then EndCase or AbandonCase.
 * Keywords and cross-variable values become ids, and each case's ordered rows are appended as one
 * run to a row storage. That storage is KeywordCases (memory blocks, narrow 16-byte rows when no
 * row needs a text variable or unit number) or WordTable (a temporary file behind an append
 * buffer). A CaseEntry records each case's first row, row count, record number and word total, and
 * per-keyword, per-text-variable and per-unit totals are kept alongside. Readers walk cases
 * through CaseCursor in storage or record-number order to build per-keyword case lists, render
 * rows as tab-separated text with ItemStats, or group cases for one crosstab column; CleanWordList
 * compacts the storage in place.
 */
#include "engine/CaseRecords.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numeric>
#include <stdexcept>
#include <system_error>

#include "engine/NumberFormat.h"
#include "engine/WordMap.h"
#include "platform/TextFile.h"

namespace lexi {

namespace case_records_detail {

// Decimal text of an unsigned number.
struct Decimal {
  // 24 bytes hold the 20 digits of the largest uint64_t.
  char buf[24];
  size_t len;
  explicit Decimal(uint64_t n) {
    // The buffer fits every value, so to_chars cannot fail here.
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    len = static_cast<size_t>(r.ptr - buf);
  }
  std::string_view view() const { return {buf, len}; }
};

// Byte order of a + TAB against b + TAB (how two row texts compare when
// they differ first in a field that a TAB ends).
int CompareField(std::string_view a, std::string_view b) {
  // Example: "ab" against "abc" compares equal bytes, then TAB (9) against 'c', so "ab" sorts
  // first; against "ab\x01", the byte 1 is below TAB, so "ab" sorts second.
  const size_t n = std::min(a.size(), b.size());
  if (n > 0) {
    if (int c = std::memcmp(a.data(), b.data(), n); c != 0) return c < 0 ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  const unsigned char ca = a.size() > n ? static_cast<unsigned char>(a[n]) : '\t';
  const unsigned char cb = b.size() > n ? static_cast<unsigned char>(b[n]) : '\t';
  if (ca != cb) return ca < cb ? -1 : 1;
  // Reached only when the longer field's next byte is itself a TAB: a + TAB is then a prefix of b
  // + TAB, so the shorter field sorts first.
  return a.size() < b.size() ? -1 : 1;
}

// Numbers compare as their decimal texts, so 10 sorts before 9 ('1' < '9'), matching the order of
// the row texts.
int CompareNumberField(uint32_t a, uint32_t b) {
  if (a == b) return 0;
  return CompareField(Decimal(a).view(), Decimal(b).view());
}

// These units give each row a unit number; every other unit stores 1.
bool UnitHasNumber(OccurrenceUnit unit) {
  return unit == OccurrenceUnit::SameParagraph || unit == OccurrenceUnit::SameSentence ||
         unit == OccurrenceUnit::UserSection || unit == OccurrenceUnit::WindowOfWords;
}

// Gregorian date of a Julian day number, as "YYYYMMDD".
std::string JulianToDtos(int32_t julian) {
  // Integer arithmetic only, in 64 bits so that the intermediate products stay in range.
  int64_t l = int64_t{julian} + 68569;
  const int64_t n = 4 * l / 146097;
  l = l - (146097 * n + 3) / 4;
  const int64_t i = 4000 * (l + 1) / 1461001;
  l = l - 1461 * i / 4 + 31;
  const int64_t j = 80 * l / 2447;
  const int64_t d = l - 2447 * j / 80;
  l = j / 11;
  const int64_t m = j + 2 - 12 * l;
  const int64_t y = 100 * (n - 49) + i + l;
  char buf[32];
  // Zero-padded fields give eight characters for years 0 to 9999.
  std::snprintf(buf, sizeof buf, "%04lld%02lld%02lld", static_cast<long long>(y), static_cast<long long>(m),
                static_cast<long long>(d));
  return buf;
}

// A key that is equal exactly for equal values (numbers by value), made
// into key.
void ValueKey(const CrossValue& v, std::string& key) {
  // The kind comes first, so a number and a text whose bytes happen to match still get different
  // keys.
  key.assign(1, static_cast<char>(v.kind));
  if (v.kind == CrossValue::Kind::Number) {
    // -0.0 and 0.0 compare equal but have different bits; mapping to +0.0 gives them one key, as
    // operator== treats them.
    double x = v.number == 0.0 ? 0.0 : v.number;  // -0 is 0
    uint64_t bits = std::bit_cast<uint64_t>(x);
    key.append(reinterpret_cast<const char*>(&bits), sizeof bits);
  } else if (v.kind == CrossValue::Kind::Text) {
    key += v.text;
  }
}

uint64_t Mix(uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return x;
}

uint64_t RowHash(uint32_t keyword, uint16_t textVar, uint32_t unit) {
  // The keyword fills the high half and the unit the low half, and the multiplied text variable is
  // XORed over both before Mix spreads the bits into the low bits the probe mask uses.
  return Mix((uint64_t{keyword} << 32 | unit) ^ (uint64_t{textVar} * 0x9E3779B97F4A7C15ULL));
}

[[noreturn]] void ThrowFileError(const std::string& what, const std::filesystem::path& path) {
  // errno is read when the message is built, so this must be called straight after the failing
  // call.
  throw FileError(what + " " + path.string() + ": " + std::generic_category().message(errno));
}

// Writes every byte at the given offset, or throws FileError.
void WriteAllAt(int fd, const char* p, size_t left, off_t at, const std::filesystem::path& path) {
  while (left > 0) {
    // pwrite writes at an explicit offset, leaving no shared file position. A partial write
    // continues from where it stopped, and EINTR retries the same call.
    const ssize_t n = ::pwrite(fd, p, left, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowFileError("Cannot write the word table", path);
    }
    p += n;
    left -= static_cast<size_t>(n);
    at += n;
  }
}

}  // namespace case_records_detail

namespace crd = case_records_detail;

// ------------------------------------------------------------ Keys and units

OccurrenceUnit OccurrenceUnitFromItem(int item) {
  // Items 0 to 5 map directly onto the enum values; anything else is None.
  if (item < 0 || item > 5) return OccurrenceUnit::None;
  return static_cast<OccurrenceUnit>(item);
}

uint32_t UnitNumber(OccurrenceUnit unit, const UnitCounters& c) {
  switch (unit) {
    case OccurrenceUnit::SameParagraph: return c.paragraph;
    case OccurrenceUnit::SameSentence: return c.sentence;
    case OccurrenceUnit::UserSection: return c.section;
    case OccurrenceUnit::WindowOfWords: return c.word;
    // Case, document and none have no unit number and count as unit 1.
    default: return 1;
  }
}

std::string OccurrenceUnitSuffix(OccurrenceUnit unit, uint32_t unitNumber) {
  // Examples: SameSentence with 12 gives "\t12\t1", SameCase gives "\t1", and None gives "\t1\t1".
  if (unit == OccurrenceUnit::SameCase || unit == OccurrenceUnit::SameDocument) return "\t1";
  if (unit == OccurrenceUnit::None) return "\t1\t1";
  std::string s = "\t";
  s += crd::Decimal(unitNumber).view();
  s += "\t1";
  return s;
}

CrossValue CrossValue::Num(double x) {
  CrossValue v;
  if (std::isnan(x)) return v;  // not a number: no value
  v.kind = Kind::Number;
  v.number = x;
  return v;
}

CrossValue CrossValue::Txt(std::string s) {
  CrossValue v;
  // An empty text is stored as the empty value, so "" and a missing value fall into one group.
  if (s.empty()) return v;
  v.kind = Kind::Text;
  v.text = std::move(s);
  return v;
}

CrossValue CrossValue::FromXValue(const XValue& value) {
  switch (value.type) {
    case XValue::Type::Null: return Empty();
    case XValue::Type::Numeric: return Num(value.number);
    case XValue::Type::Logical: return Txt(value.logical ? "T" : "F");
    // An empty date becomes the empty value; any other date becomes its eight-digit text.
    case XValue::Type::Date: return value.date.empty() ? Empty() : Txt(crd::JulianToDtos(value.date.julian));
    case XValue::Type::Character: {
      std::string s = value.text;
      while (!s.empty() && s.back() == ' ') s.pop_back();
      return Txt(std::move(s));
    }
  }
  return Empty();
}

std::string CrossValue::Text() const {
  switch (kind) {
    case Kind::Empty: return {};
    case Kind::Number: return FormatGeneral(number);
    case Kind::Text: {
      std::string s = text;
      for (char& ch : s)
        if (ch == '\t' || ch == '\r' || ch == '\n') ch = ' ';
      return s;
    }
  }
  return {};
}

bool operator==(const CrossValue& a, const CrossValue& b) {
  if (a.kind != b.kind) return false;
  if (a.kind == CrossValue::Kind::Number) return a.number == b.number;
  if (a.kind == CrossValue::Kind::Text) return a.text == b.text;
  return true;
}

bool CrossValueLess(const CrossValue& a, const CrossValue& b) {
  // Numbers, then texts, then the empty value.
  auto rank = [](CrossValue::Kind k) {
    return k == CrossValue::Kind::Number ? 0 : k == CrossValue::Kind::Text ? 1 : 2;
  };
  if (a.kind != b.kind) return rank(a.kind) < rank(b.kind);
  if (a.kind == CrossValue::Kind::Number) return a.number < b.number;
  // Empty values compare equal, so the sort keeps no order among them.
  if (a.kind == CrossValue::Kind::Text) return a.text < b.text;  // bytes, unsigned
  return false;
}

std::string BuildCaseKey(std::string_view prefix, uint32_t recNo, std::span<const CrossValue> crossValues,
                         int textVarCount, int textVarNo) {
  // Example: prefix "W", record 7, one text cross value "x", two text variables, textVarNo 2 give
  // "W\t7\tx\t2". A negative textVarNo is written as 0.
  std::string key(prefix);
  key += '\t';
  key += crd::Decimal(recNo).view();
  for (const CrossValue& v : crossValues) {
    key += '\t';
    key += v.Text();
  }
  if (textVarCount > 1) {
    key += '\t';
    key += crd::Decimal(static_cast<uint64_t>(std::max(textVarNo, 0))).view();
  }
  return key;
}

void FieldSpec::AddFieldSpec(std::string_view name, std::string_view type, int width, int decimals) {
  std::string t(type);
  // "B" becomes DOUBLE of width 8 and "I" becomes N of width 6, both with 0 decimals; other types
  // keep the width and decimals given. Each field appends "name,type,width,decimals;".
  if (t == "B") {
    t = "DOUBLE";
    width = 8;
    decimals = 0;
  } else if (t == "I") {
    t = "N";
    width = 6;
    decimals = 0;
  }
  Text.append(name);
  Text += ',';
  Text += t;
  Text += ',';
  Text += std::to_string(width);
  Text += ',';
  Text += std::to_string(decimals);
  Text += ';';
}

// ---------------------------------------------------------- KeywordCases

namespace case_records_detail {
// A keyword row in the narrow form of the memory back-end.
struct NarrowRow {
  // Holds only frequency, keyword and order; CopyOut restores textVar and unit as 1 and spare as
  // 0.
  double frequency;
  uint32_t keyword;
  uint32_t order;
};
static_assert(sizeof(NarrowRow) == 16, "narrow rows are two thirds of a wide one");
}  // namespace case_records_detail

void KeywordCases::FreeBlock::operator()(std::byte* block) const {
  // The deleter carries the byte count the block was allocated with, which the allocator needs to
  // free it.
  HugePageAllocator<std::byte>().deallocate(block, bytes);
}

KeywordCases::~KeywordCases() {
  // The block made ahead is freed with its future, once it is made.
  if (next_.valid()) next_.wait();
}

KeywordCases::Block KeywordCases::NewBlock() {
  // The block size depends on the form, so a narrow storage takes fewer bytes for the same
  // kBlockRows rows.
  const size_t blockBytes = kBlockRows * RowBytes();
  auto make = [blockBytes] { return Block(HugePageAllocator<std::byte>().allocate(blockBytes), FreeBlock{blockBytes}); };
  Block block;
  if (next_.valid()) {
    try {
      // get() consumes the future. A failure of the background allocation is ignored here, and the
      // block is made again below.
      block = next_.get();
    } catch (...) {
      // A block that could not be made ahead is made here, where a
      // failure is this thread's error.
    }
  }
  if (!block) block = make();
  // A block is made ahead only once two blocks are already held, so a small storage never
  // allocates a spare block.
  if (blocks_.size() >= 2) {
    try {
      // The lambda captures make by value, and with it the block size, so the task does not depend
      // on this object.
      next_ = std::async(std::launch::async, [make] {
        Block ahead = make();
        // One write per small page: each page is given (and zeroed) now.
        volatile std::byte* p = ahead.get();
        for (size_t at = 0; at < ahead.get_deleter().bytes; at += 4096) p[at] = std::byte{0};
        return ahead;
      });
    } catch (...) {
      // No thread or no memory to spare: a block made ahead only saves
      // time, so the next one is made when it is needed.
    }
  }
  return block;
}

size_t KeywordCases::RowBytes() const {
  return form_ == Form::Wide ? sizeof(KeywordRow) : sizeof(crd::NarrowRow);
}

void KeywordCases::CheckFits(const KeywordRow* rows, size_t count, const char* what) const {
  if (form_ == Form::Wide) return;
  // One pass without branches: the common case is that every row fits.
  uint32_t misfit = 0;
  // XOR with 1 is zero only for 1, and OR gathers every row: textVar 2 gives 2 ^ 1 = 3, which
  // makes misfit non-zero.
  for (size_t i = 0; i < count; ++i) misfit |= (rows[i].textVar ^ 1u) | (rows[i].unit ^ 1u);
  if (misfit != 0)
    throw std::logic_error(std::string(what) + ": a row with a text variable or unit other than 1 in narrow storage");
}

void KeywordCases::CopyIn(size_t b, uint64_t offset, const KeywordRow* rows, size_t n) {
  if (form_ == Form::Wide) {
    // memmove: a caller may write back rows it read from this storage.
    std::memmove(blocks_[b].get() + offset * sizeof(KeywordRow), rows, n * sizeof(KeywordRow));
    return;
  }
  // offset counts rows in the narrow layout, so the address steps 16 bytes per row.
  auto* out = reinterpret_cast<crd::NarrowRow*>(blocks_[b].get()) + offset;
  for (size_t i = 0; i < n; ++i) out[i] = crd::NarrowRow{rows[i].frequency, rows[i].keyword, rows[i].order};
}

void KeywordCases::CopyOut(size_t b, uint64_t offset, size_t n, KeywordRow* out) const {
  if (form_ == Form::Wide) {
    std::memcpy(out, blocks_[b].get() + offset * sizeof(KeywordRow), n * sizeof(KeywordRow));
    return;
  }
  const auto* in = reinterpret_cast<const crd::NarrowRow*>(blocks_[b].get()) + offset;
  for (size_t i = 0; i < n; ++i) {
    KeywordRow& r = out[i];
    r.frequency = in[i].frequency;
    r.keyword = in[i].keyword;
    r.unit = 1;
    r.order = in[i].order;
    r.textVar = 1;
    r.spare = 0;
  }
}

void KeywordCases::Append(const KeywordRow* rows, size_t count) {
  CheckFits(rows, count, "KeywordCases::Append");
  while (count > 0) {
    // Blocks are addressed as kBlockRows == 1 << kBlockShift: the low bits give the row within a
    // block and the shift gives the block.
    const uint64_t offset = size_ & (kBlockRows - 1);
    // A block is added only at a block boundary with no block yet at that index; after a Truncate
    // to a mid-block count, the partly filled block is reused.
    if (offset == 0 && (size_ >> kBlockShift) == blocks_.size()) {
      // Owned before the vector grows: a failed growth frees the block.
      Block block = NewBlock();
      blocks_.push_back(std::move(block));
    }
    // Example: with 3 rows left in the block and count 10, 3 rows go here and 7 go to the next
    // block on the next pass.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count, kBlockRows - offset));
    CopyIn(static_cast<size_t>(size_ >> kBlockShift), offset, rows, n);
    rows += n;
    count -= n;
    size_ += n;
  }
}

void KeywordCases::Read(uint64_t first, size_t count, KeywordRow* out) const {
  // The range is checked before any row is copied, so an out-of-range call reads nothing.
  if (first + count > size_) throw std::out_of_range("KeywordCases::Read beyond the rows");
  while (count > 0) {
    const uint64_t offset = first & (kBlockRows - 1);
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count, kBlockRows - offset));
    CopyOut(static_cast<size_t>(first >> kBlockShift), offset, n, out);
    out += n;
    count -= n;
    first += n;
  }
}

void KeywordCases::Write(uint64_t first, const KeywordRow* rows, size_t count) {
  if (first + count > size_) throw std::out_of_range("KeywordCases::Write beyond the rows");
  CheckFits(rows, count, "KeywordCases::Write");
  while (count > 0) {
    const uint64_t offset = first & (kBlockRows - 1);
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count, kBlockRows - offset));
    CopyIn(static_cast<size_t>(first >> kBlockShift), offset, rows, n);
    rows += n;
    count -= n;
    first += n;
  }
}

void KeywordCases::Truncate(uint64_t count) {
  if (count >= size_) return;
  size_ = count;
  // Keeps ceil(count / kBlockRows) blocks and frees the rest through their deleters; count 0 frees
  // all of them.
  blocks_.resize(static_cast<size_t>((count + kBlockRows - 1) >> kBlockShift));
}

void KeywordCases::Flush() {
  if (!next_.valid()) return;
  try {
    // Waits for a block that is still being made ahead, then frees it.
    next_.get();  // freed here
  } catch (...) {
    // Never made: nothing to give back.
  }
}

uint64_t KeywordCases::MemoryBytes() const {
  // A block still being made ahead counts as well, as does the pointer array of blocks_.
  const uint64_t blocks = blocks_.size() + (next_.valid() ? 1 : 0);
  return blocks * kBlockRows * RowBytes() + blocks_.capacity() * sizeof(blocks_[0]);
}

// ------------------------------------------------------------- WordTable

namespace case_records_detail {
// Rows that fill about one MiB.
constexpr size_t kWordTableBufferRows = (size_t{1} << 20) / sizeof(KeywordRow);
}

WordTable::WordTable(const std::filesystem::path& tempFolder) : path_(tempFolder / std::string(kFileName)) {
  // O_TRUNC starts an empty table, mode 0600 limits it to the owner, and O_CLOEXEC keeps the
  // descriptor from child processes.
  fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd_ < 0) crd::ThrowFileError("Cannot create the word table", path_);
  // Reserving the full buffer keeps appends from reallocating before a flush.
  buffer_.reserve(crd::kWordTableBufferRows);
}

WordTable::~WordTable() {
  if (fd_ >= 0) ::close(fd_);
  std::error_code ec;
  // The file is removed with errors ignored, since a destructor must not throw.
  std::filesystem::remove(path_, ec);
}

// Buffered rows always follow the first written_ rows in the file, so they are written at written_
// rows in and written_ then advances. Read calls this on a const object.
void WordTable::FlushBuffer() const {
  const char* p = reinterpret_cast<const char*>(buffer_.data());
  size_t left = buffer_.size() * sizeof(KeywordRow);
  off_t at = static_cast<off_t>(written_ * sizeof(KeywordRow));
  crd::WriteAllAt(fd_, p, left, at, path_);
  written_ += buffer_.size();
  buffer_.clear();
}

void WordTable::Append(const KeywordRow* rows, size_t count) {
  while (count > 0) {
    // Example: with 5 free places and 12 rows appended, 5 rows fill the buffer and are flushed,
    // and 7 wait in the empty buffer.
    const size_t n = std::min(count, crd::kWordTableBufferRows - buffer_.size());
    buffer_.insert(buffer_.end(), rows, rows + n);
    rows += n;
    count -= n;
    size_ += n;
    if (buffer_.size() == crd::kWordTableBufferRows) FlushBuffer();
  }
}

void WordTable::Read(uint64_t first, size_t count, KeywordRow* out) const {
  if (first + count > size_) throw std::out_of_range("WordTable::Read beyond the rows");
  // Rows still in the buffer are flushed first, so pread sees every row asked for.
  if (first + count > written_) FlushBuffer();
  char* p = reinterpret_cast<char*>(out);
  size_t left = count * sizeof(KeywordRow);
  off_t at = static_cast<off_t>(first * sizeof(KeywordRow));
  while (left > 0) {
    const ssize_t n = ::pread(fd_, p, left, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // pread returning 0 before all bytes are read means the file is shorter than expected; this
      // is reported as EIO.
      if (n == 0) errno = EIO;
      crd::ThrowFileError("Cannot read the word table", path_);
    }
    p += n;
    left -= static_cast<size_t>(n);
    at += n;
  }
}

void WordTable::Write(uint64_t first, const KeywordRow* rows, size_t count) {
  if (first + count > size_) throw std::out_of_range("WordTable::Write beyond the rows");
  // Flushed first, so a later flush cannot write older buffered copies over the rows written here.
  FlushBuffer();
  const char* p = reinterpret_cast<const char*>(rows);
  size_t left = count * sizeof(KeywordRow);
  off_t at = static_cast<off_t>(first * sizeof(KeywordRow));
  crd::WriteAllAt(fd_, p, left, at, path_);
}

void WordTable::Truncate(uint64_t count) {
  if (count >= size_) return;
  // After the flush, every row lies in the file, and ftruncate cuts the rows past count from it.
  FlushBuffer();
  if (::ftruncate(fd_, static_cast<off_t>(count * sizeof(KeywordRow))) != 0)
    crd::ThrowFileError("Cannot shorten the word table", path_);
  size_ = written_ = count;
}

// Only the buffer is counted; the rows themselves lie on disk.
uint64_t WordTable::MemoryBytes() const { return buffer_.capacity() * sizeof(KeywordRow); }

// -------------------------------------------------------- CaseRecordStore

uint32_t CaseRecordStore::ValueDictionary::Intern(const CrossValue& value) {
  // key is a reused buffer; equal values, -0 and 0 included, find the same id.
  crd::ValueKey(value, key);
  auto it = index.find(key);
  if (it != index.end()) return it->second;
  const auto id = static_cast<uint32_t>(values.size());
  values.push_back(value);
  // The stored zero is made +0, so the value shown for the id matches its key.
  if (value.kind == CrossValue::Kind::Number && value.number == 0.0) values.back().number = 0.0;
  try {
    index.emplace(key, id);
  } catch (...) {
    // Dropping the value keeps values and index the same length when the insert fails.
    values.pop_back();
    throw;
  }
  return id;
}

CaseRecordStore::CaseRecordStore(const Layout& layout, bool workOnDisk, const std::filesystem::path& tempFolder)
    : layout_(layout), onDisk_(workOnDisk) {
  // The upper limit is the range of KeywordRow's 16-bit textVar.
  if (layout_.textVarCount < 1 || layout_.textVarCount > 0xFFFF)
    throw std::invalid_argument("CaseRecordStore: the number of text variables must be 1 to 65535");
  if (layout_.crossVarCount < 0) throw std::invalid_argument("CaseRecordStore: negative number of cross variables");
  if (workOnDisk)
    rows_ = std::make_unique<WordTable>(tempFolder);
  else
    rows_ = std::make_unique<KeywordCases>(layout_.textVarCount == 1 && !crd::UnitHasNumber(layout_.unit)
                                               ? KeywordCases::Form::Narrow
                                               : KeywordCases::Form::Wide);
  // One value dictionary per cross variable; each case keeps one id per variable in crossIds_.
  values_.resize(static_cast<size_t>(layout_.crossVarCount));
}

CaseRecordStore::~CaseRecordStore() = default;

uint32_t CaseRecordStore::InternKeyword(std::string_view keyword) {
  auto it = keywordIndex_.find(keyword);
  if (it != keywordIndex_.end()) return it->second;
  const auto id = static_cast<uint32_t>(keywords_.size());
  keywords_.emplace_back(keyword);
  // The index key views the stored string, not the caller's, so it stays valid after the argument
  // is gone.
  keywordIndex_.emplace(std::string_view(keywords_.back()), id);
  // keywordFreq_ and keywordRows_ run in step with keywords_ and start each new id at zero.
  keywordFreq_.push_back(0.0);
  keywordRows_.push_back(0);
  return id;
}

std::optional<uint32_t> CaseRecordStore::KeywordId(std::string_view keyword) const {
  auto it = keywordIndex_.find(keyword);
  if (it == keywordIndex_.end()) return std::nullopt;
  return it->second;
}

void CaseRecordStore::BeginCase(uint32_t recNo, const std::vector<CrossValue>& crossValues) {
  // Any change of cases invalidates the per-keyword case lists.
  byKeywordBuilt_ = false;
  if (caseOpen_) throw std::logic_error("CaseRecordStore::BeginCase: a case is already open");
  if (crossValues.size() != static_cast<size_t>(layout_.crossVarCount))
    throw std::invalid_argument("CaseRecordStore::BeginCase: wrong number of cross values");
  caseOpen_ = true;
  openRecNo_ = recNo;
  openCross_.clear();
  for (size_t v = 0; v < crossValues.size(); ++v) openCross_.push_back(values_[v].Intern(crossValues[v]));
  openRows_.clear();
  openRowsOrdered_ = false;
  givenRows_ = {};
  // The open-row index keeps its size and is only emptied; -1 marks a free slot.
  std::fill(openSlots_.begin(), openSlots_.end(), -1);
}

void CaseRecordStore::AddCount(std::string_view keyword, int textVarNo, uint32_t unitNumber, double weight) {
  if (!caseOpen_) throw std::logic_error("CaseRecordStore::AddCount: no case is open");
  AddCountById(InternKeyword(keyword), textVarNo, unitNumber, weight);
}

void CaseRecordStore::AddCountById(uint32_t id, int textVarNo, uint32_t unitNumber, double weight) {
  if (!caseOpen_) throw std::logic_error("CaseRecordStore::AddCount: no case is open");
  if (textVarNo < 1 || textVarNo > layout_.textVarCount)
    throw std::invalid_argument("CaseRecordStore::AddCount: text variable out of range");
  if (id >= keywords_.size()) throw std::out_of_range("CaseRecordStore::AddCountById: unknown keyword id");
  if (openRowsOrdered_) throw std::logic_error("CaseRecordStore::AddCount: the case's rows are already given");
  // Units without numbers store 1, so the counts of one keyword and text variable in a case fall
  // into a single row.
  const uint32_t unit = crd::UnitHasNumber(layout_.unit) ? unitNumber : 1;
  const auto tv = static_cast<uint16_t>(textVarNo);

  // The index grows when it would become more than half full, to at least 64 slots. With 32 open
  // rows in 64 slots, the 33rd row needs 66 slots and the index grows to 128.
  if (openSlots_.size() < 2 * (openRows_.size() + 1)) {
    // Grow the index and re-enter every open row.
    openSlots_.assign(std::max<size_t>(64, openSlots_.size() * 2), -1);
    const size_t mask = openSlots_.size() - 1;
    for (size_t i = 0; i < openRows_.size(); ++i) {
      const KeywordRow& r = openRows_[i];
      size_t s = crd::RowHash(r.keyword, r.textVar, r.unit) & mask;
      while (openSlots_[s] >= 0) s = (s + 1) & mask;
      openSlots_[s] = static_cast<int32_t>(i);
    }
  }
  const size_t mask = openSlots_.size() - 1;
  size_t s = crd::RowHash(id, tv, unit) & mask;
  // Linear probing either finds the row with the same keyword, text variable and unit and adds the
  // weight, or ends on the free slot where the new row goes.
  while (openSlots_[s] >= 0) {
    KeywordRow& r = openRows_[static_cast<size_t>(openSlots_[s])];
    if (r.keyword == id && r.textVar == tv && r.unit == unit) {
      r.frequency += weight;
      return;
    }
    s = (s + 1) & mask;
  }
  KeywordRow row;
  row.frequency = weight;
  row.keyword = id;
  row.unit = unit;
  row.textVar = tv;
  // Order follows the first appearance in the case: the first keyword gets 2, the third new
  // keyword gets 4.
  row.order = static_cast<uint32_t>(openRows_.size() + 2);  // the case row is 1
  openSlots_[s] = static_cast<int32_t>(openRows_.size());
  openRows_.push_back(row);
}

bool CaseRecordStore::RowTextLess(const Layout& layout, std::string_view keywordA, int textVarA, uint32_t unitA,
                                  std::string_view keywordB, int textVarB, uint32_t unitB) {
  // Ranks two rows of one case as their texts would rank: the keyword as a TAB-ended field, then
  // the text variable only when there are several, then the unit number only for units that have
  // numbers, each number compared as decimal text.
  if (int c = crd::CompareField(keywordA, keywordB); c != 0) return c < 0;
  if (layout.textVarCount > 1 && textVarA != textVarB)
    return crd::CompareNumberField(static_cast<uint32_t>(textVarA), static_cast<uint32_t>(textVarB)) < 0;
  if (crd::UnitHasNumber(layout.unit) && unitA != unitB) return crd::CompareNumberField(unitA, unitB) < 0;
  return false;
}

void CaseRecordStore::AddOrderedRows(std::span<const KeywordRow> rows) {
  if (!caseOpen_) throw std::logic_error("CaseRecordStore::AddOrderedRows: no case is open");
  // Ordered rows must be the case's only rows; mixing them with counted rows is refused.
  if (openRowsOrdered_ || !openRows_.empty())
    throw std::logic_error("CaseRecordStore::AddOrderedRows: the case already has rows");
  uint32_t otherUnits = 0;
  for (const KeywordRow& r : rows) {
    if (r.textVar < 1 || r.textVar > layout_.textVarCount)
      throw std::invalid_argument("CaseRecordStore::AddOrderedRows: text variable out of range");
    if (r.keyword >= keywords_.size()) throw std::out_of_range("CaseRecordStore::AddOrderedRows: unknown keyword id");
    // Becomes non-zero when any row has a unit other than 1.
    otherUnits |= r.unit ^ 1u;
  }
  if (otherUnits == 0 || crd::UnitHasNumber(layout_.unit)) {
    // Kept as they are: EndCase stores them from the caller's rows.
    givenRows_ = rows;
  } else {
    // A unit without numbers stores unit 1 whatever the caller gave.
    openRows_.assign(rows.begin(), rows.end());
    // Copied so the units can be set to 1 without touching the caller's rows.
    for (KeywordRow& r : openRows_) r.unit = 1;
    givenRows_ = openRows_;
  }
  openRowsOrdered_ = true;
}

void CaseRecordStore::SortCaseRows() {
  // Rows of one keyword compare by their numbers only.
  std::sort(openRows_.begin(), openRows_.end(), [&](const KeywordRow& a, const KeywordRow& b) {
    // Rows of one keyword pass empty views, which compare equal, so the keyword text is not
    // compared again.
    const bool same = a.keyword == b.keyword;
    return RowTextLess(layout_, same ? std::string_view() : std::string_view(keywords_[a.keyword]), a.textVar, a.unit,
                       same ? std::string_view() : std::string_view(keywords_[b.keyword]), b.textVar, b.unit);
  });
}

void CaseRecordStore::EndCase(double wordTotal, std::span<const double> textVarWordTotals,
                              std::span<const uint32_t> textVarUnits) {
  if (!caseOpen_) throw std::logic_error("CaseRecordStore::EndCase: no case is open");
  const size_t tvc = static_cast<size_t>(layout_.textVarCount);
  // Each span is either empty or has exactly one entry per text variable.
  if ((!textVarWordTotals.empty() && textVarWordTotals.size() != tvc) ||
      (!textVarUnits.empty() && textVarUnits.size() != tvc))
    throw std::invalid_argument("CaseRecordStore::EndCase: wrong number of text-variable totals");
  if (!openRowsOrdered_) {
    SortCaseRows();
    givenRows_ = openRows_;
  }
  CaseEntry entry;
  entry.firstRow = rows_->Size();
  entry.rowCount = static_cast<uint32_t>(givenRows_.size());
  entry.recNo = openRecNo_;
  entry.wordTotal = wordTotal;
  // The case's rows go in as one run starting at the storage's old size, which firstRow records.
  rows_->Append(givenRows_.data(), givenRows_.size());
  for (const KeywordRow& r : givenRows_) {
    keywordFreq_[r.keyword] += r.frequency;
    keywordRows_[r.keyword] += 1;
  }
  if (!textVarWordTotals.empty() && !haveTextVarTotals_) {
    haveTextVarTotals_ = true;
    // Cases ended before the first totals were given get zeros, so index case * textVarCount + (t
    // - 1) stays valid: 3 earlier cases and 2 text variables give 6 zeros.
    textVarTotals_.assign(cases_.size() * static_cast<size_t>(layout_.textVarCount), 0.0);
  }
  if (haveTextVarTotals_) {
    if (textVarWordTotals.empty())
      textVarTotals_.insert(textVarTotals_.end(), static_cast<size_t>(layout_.textVarCount), 0.0);
    else
      textVarTotals_.insert(textVarTotals_.end(), textVarWordTotals.begin(), textVarWordTotals.end());
  }
  // Units are kept where they are smaller than a document.
  const OccurrenceUnit u = layout_.unit;
  if (u == OccurrenceUnit::SameParagraph || u == OccurrenceUnit::SameSentence || u == OccurrenceUnit::UserSection ||
      u == OccurrenceUnit::WindowOfWords) {
    if (textVarUnits.empty()) {
      // Noted when any case of a numbered unit comes without unit counts.
      unitsMissing_ = true;
    } else {
      haveUnits_ = true;
      // resize fills zeros for the cases since the last one that gave units, so this case's counts
      // land at its own index.
      textVarUnits_.resize(cases_.size() * tvc, 0);
      textVarUnits_.insert(textVarUnits_.end(), textVarUnits.begin(), textVarUnits.end());
    }
  }
  cases_.push_back(entry);
  // Exactly crossVarCount ids per case, in case order.
  crossIds_.insert(crossIds_.end(), openCross_.begin(), openCross_.end());
  caseOpen_ = false;
  openRowsOrdered_ = false;
  openRows_.clear();
  givenRows_ = {};
}

// The open rows are dropped; keywords and cross values interned for the case stay.
void CaseRecordStore::AbandonCase() {
  caseOpen_ = false;
  openRowsOrdered_ = false;
  openRows_.clear();
  givenRows_ = {};
}

void CaseRecordStore::Finish() {
  // Ends any open case without storing it, then gives back the block made ahead.
  AbandonCase();
  rows_->Flush();
}

void CaseRecordStore::CleanWordList(const std::function<bool(std::string_view keyword)>& isKeyword) {
  byKeywordBuilt_ = false;
  std::vector<char> keep(keywords_.size());
  // Ids are kept for every keyword, removed ones included; only their rows and totals go.
  for (size_t id = 0; id < keywords_.size(); ++id) keep[id] = isKeyword(keywords_[id]) ? 1 : 0;

  // Compact the rows in place: writes never pass the rows still to be read.
  constexpr size_t kChunk = 1 << 16;
  std::vector<KeywordRow> in, out;
  uint64_t writeAt = 0;
  for (CaseEntry& c : cases_) {
    const uint64_t first = c.firstRow;
    uint32_t kept = 0;
    for (uint64_t done = 0; done < c.rowCount;) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(kChunk, c.rowCount - done));
      in.resize(n);
      rows_->Read(first + done, n, in.data());
      out.clear();
      for (const KeywordRow& r : in)
        if (keep[r.keyword]) out.push_back(r);
      // Never overwrites rows still to be read: writeAt is at most first and kept is at most done,
      // so writeAt + kept is at most first + done.
      if (!out.empty()) rows_->Write(writeAt + kept, out.data(), out.size());
      kept += static_cast<uint32_t>(out.size());
      done += n;
    }
    // The cases are visited in storage order, so each case's kept rows start where the previous
    // case's end.
    c.firstRow = writeAt;
    c.rowCount = kept;
    writeAt += kept;
  }
  rows_->Truncate(writeAt);
  rows_->Flush();
  for (size_t id = 0; id < keywords_.size(); ++id) {
    if (!keep[id]) {
      // A removed keyword's totals become zero, so GetWordTotal reports 0 for it.
      keywordFreq_[id] = 0.0;
      keywordRows_[id] = 0;
    }
  }
  // From now on, ForEachRowText leaves out cases that have no rows left.
  cleaned_ = true;
}

double CaseRecordStore::TextVarWordTotal(uint32_t caseIndex, int textVarNo) const {
  // Returns 0 when no case ever gave totals, or the text variable is out of range.
  if (!haveTextVarTotals_ || textVarNo < 1 || textVarNo > layout_.textVarCount) return 0.0;
  return textVarTotals_[size_t{caseIndex} * static_cast<size_t>(layout_.textVarCount) +
                        static_cast<size_t>(textVarNo - 1)];
}

uint32_t CaseRecordStore::TextVarUnits(uint32_t caseIndex, int textVarNo) const {
  const size_t at = size_t{caseIndex} * static_cast<size_t>(layout_.textVarCount) + static_cast<size_t>(textVarNo - 1);
  // The text-variable check comes first; the index check gives 0 for cases stored without unit
  // counts at the end.
  if (textVarNo < 1 || textVarNo > layout_.textVarCount || at >= textVarUnits_.size()) return 0;
  return textVarUnits_[at];
}

const CrossValue& CaseRecordStore::CaseCrossValue(uint32_t caseIndex, int var) const {
  // The case's ids are stored at case * crossVarCount, one per variable.
  const uint32_t id = crossIds_[size_t{caseIndex} * static_cast<size_t>(layout_.crossVarCount) + static_cast<size_t>(var)];
  return values_[static_cast<size_t>(var)].values[id];
}

double CaseRecordStore::GetWordTotal(std::string_view keyword, int kind) const {
  const auto id = KeywordId(keyword);
  if (!id) return 0.0;
  // kind 0 gives the summed frequency; any other kind gives the number of rows.
  return kind == 0 ? keywordFreq_[*id] : static_cast<double>(keywordRows_[*id]);
}

std::vector<int32_t> CaseRecordStore::KeywordPositions(const std::function<int(std::string_view)>& indexOf) const {
  std::vector<int32_t> pos(keywords_.size());
  for (size_t id = 0; id < keywords_.size(); ++id) pos[id] = indexOf(keywords_[id]);
  return pos;
}

uint64_t CaseRecordStore::RowCount() const { return rows_->Size(); }

void CaseRecordStore::ReadCase(uint32_t caseIndex, std::vector<KeywordRow>& buffer, uint64_t& bufferFirst,
                               bool sequential) const {
  const CaseEntry& c = cases_[caseIndex];
  // Nothing is read when the buffer already holds all of the case's rows.
  if (c.firstRow >= bufferFirst && c.firstRow + c.rowCount <= bufferFirst + buffer.size()) return;
  constexpr uint64_t kReadRows = 1 << 15;
  uint64_t n = c.rowCount;
  // Sequential reading takes up to 32768 rows from the case's first row, never past the last row,
  // so the cases that follow are found in the buffer. A case with 10 rows and 100000 rows left
  // reads 32768.
  if (sequential) n = std::max<uint64_t>(n, std::min<uint64_t>(kReadRows, rows_->Size() - c.firstRow));
  buffer.resize(static_cast<size_t>(n));
  if (n > 0) rows_->Read(c.firstRow, static_cast<size_t>(n), buffer.data());
  bufferFirst = c.firstRow;
}

std::vector<uint32_t> CaseRecordStore::CasesByRecordNumber() const {
  std::vector<uint32_t> byRecord(CaseCount());
  std::iota(byRecord.begin(), byRecord.end(), 0u);
  // A stable sort keeps cases with one record number in storage order.
  std::stable_sort(byRecord.begin(), byRecord.end(),
                   [&](uint32_t a, uint32_t b) { return cases_[a].recNo < cases_[b].recNo; });
  return byRecord;
}

CaseRecordStore::CaseCursor::CaseCursor(const CaseRecordStore& store, CaseOrder order) : store_(store) {
  // Storage order needs no index; byRecord_ stays empty and selects that mode in Next.
  if (order == CaseOrder::RecordNumber) byRecord_ = store.CasesByRecordNumber();
}

bool CaseRecordStore::CaseCursor::Next(uint32_t& caseIndex, std::span<const KeywordRow>& rows) {
  if (next_ >= store_.CaseCount()) return false;
  const bool reading = byRecord_.empty();
  const uint32_t ci = reading ? next_ : byRecord_[next_];
  // Runs of cases that follow each other in the storage read as one block.
  const bool sequential = reading || (next_ > 0 && ci == byRecord_[next_ - 1] + 1);
  ++next_;
  store_.ReadCase(ci, buffer_, bufferFirst_, sequential);
  const CaseEntry& c = store_.cases_[ci];
  // The span points into the cursor's buffer and stays valid only until the next call to Next.
  rows = c.rowCount > 0 ? std::span<const KeywordRow>(buffer_.data() + (c.firstRow - bufferFirst_), c.rowCount)
                        : std::span<const KeywordRow>();
  caseIndex = ci;
  return true;
}

void CaseRecordStore::ForEachCase(
    const std::function<bool(uint32_t caseIndex, std::span<const KeywordRow> rows)>& fn, CaseOrder order) const {
  CaseCursor cursor(*this, order);
  uint32_t ci = 0;
  std::span<const KeywordRow> rows;
  while (cursor.Next(ci, rows))
    if (!fn(ci, rows)) return;
}

std::span<const uint32_t> CaseRecordStore::CasesWithKeyword(uint32_t keywordId) const {
  // Built on the first call after BeginCase or CleanWordList. Cases are walked in storage order,
  // so the check of each list's last element puts a case in at most one place per keyword.
  if (!byKeywordBuilt_) {
    // One pass: each case once per keyword (its rows of several text
    // variables or units count once), then the lists laid end to end.
    std::vector<std::vector<uint32_t>> lists(keywords_.size());
    ForEachCase([&](uint32_t ci, std::span<const KeywordRow> rows) {
      for (const KeywordRow& r : rows) {
        std::vector<uint32_t>& l = lists[r.keyword];
        if (l.empty() || l.back() != ci) l.push_back(ci);
      }
      return true;
    });
    // Case lists laid end to end: keyword k's cases run from byKeywordStart_[k] to
    // byKeywordStart_[k + 1].
    byKeywordStart_.assign(lists.size() + 1, 0);
    byKeywordCases_.clear();
    for (size_t k = 0; k < lists.size(); ++k) {
      byKeywordCases_.insert(byKeywordCases_.end(), lists[k].begin(), lists[k].end());
      byKeywordStart_[k + 1] = byKeywordCases_.size();
    }
    byKeywordBuilt_ = true;
  }
  // A keyword interned after the lists were built gets an empty span.
  if (keywordId + 1 >= byKeywordStart_.size()) return {};
  return std::span<const uint32_t>(byKeywordCases_.data() + byKeywordStart_[keywordId],
                                   byKeywordStart_[keywordId + 1] - byKeywordStart_[keywordId]);
}

std::string CaseRecordStore::CrossFields(uint32_t caseIndex) const {
  std::string s;
  for (int v = 0; v < layout_.crossVarCount; ++v) {
    s += '\t';
    s += CaseCrossValue(caseIndex, v).Text();
  }
  return s;
}

std::string CaseRecordStore::CaseRowText(uint32_t caseIndex) const {
  // The case row holds the case-row word, the record number, the cross fields and, with several
  // text variables, the text variable 1.
  std::string s(kCaseRowWord);
  s += '\t';
  s += crd::Decimal(cases_[caseIndex].recNo).view();
  s += CrossFields(caseIndex);
  if (layout_.textVarCount > 1) s += "\t1";
  return s;
}

std::string CaseRecordStore::KeywordRowText(uint32_t caseIndex, const KeywordRow& row) const {
  // Example: keyword "rain", record 12, no cross variables, two text variables, row text variable
  // 2, SameSentence unit 5 give "rain\t12\t2\t5\t1".
  std::string s = keywords_[row.keyword];
  s += '\t';
  s += crd::Decimal(cases_[caseIndex].recNo).view();
  s += CrossFields(caseIndex);
  if (layout_.textVarCount > 1) {
    s += '\t';
    s += crd::Decimal(row.textVar).view();
  }
  s += OccurrenceUnitSuffix(layout_.unit, row.unit);
  return s;
}

ItemStats CaseRecordStore::CaseItemStats(uint32_t caseIndex) const {
  ItemStats st;
  // Slot 1 holds the case's word total, slot 3 the record number, and slot 4 order 1, which no
  // keyword row uses (keyword rows start at 2).
  st.Slot(1) = cases_[caseIndex].wordTotal;
  st.Slot(2) = 1;
  st.Slot(3) = cases_[caseIndex].recNo;
  st.Slot(4) = 1;
  return st;
}

ItemStats CaseRecordStore::KeywordItemStats(uint32_t caseIndex, const KeywordRow& row) const {
  ItemStats st;
  st.Slot(1) = row.frequency;
  st.Slot(2) = 1;
  st.Slot(3) = cases_[caseIndex].recNo;
  st.Slot(4) = row.order;
  return st;
}

void CaseRecordStore::ForEachRowText(const std::function<bool(std::string_view text, const ItemStats& slots)>& fn,
                                     CaseOrder order) const {
  ForEachCase(
      [&](uint32_t ci, std::span<const KeywordRow> rows) {
        // After CleanWordList, a case left without keyword rows gives no case row either.
        if (cleaned_ && rows.empty()) return true;
        // Each case row comes before its keyword rows; a false return from fn stops the whole
        // walk.
        if (!fn(CaseRowText(ci), CaseItemStats(ci))) return false;
        for (const KeywordRow& r : rows)
          if (!fn(KeywordRowText(ci, r), KeywordItemStats(ci, r))) return false;
        return true;
      },
      order);
}

void CrossGroups::FillCrossGroupList(TS_StringList& list) const {
  list.ClearStats();
  list.SetSorted(false);
  for (const CrossGroup& g : groups) {
    StringListItem item;
    item.Text = g.label;
    ItemStats& st = item.Stats.emplace();
    // Slots 1 and 2 both hold the group's case count, and slot 5 holds its words.
    st.Slot(1) = g.cases;
    st.Slot(2) = g.cases;
    st.Slot(5) = g.words;
    list.AddItem(std::move(item));
  }
}

CrossGroups CaseRecordStore::GetTempValue(int J, const StringList& keywordFreqList) const {
  std::vector<std::string> keywords;
  // Only item 0 uses the keyword list.
  if (J == 0) {
    keywords.reserve(static_cast<size_t>(keywordFreqList.Count()));
    for (int i = 0; i < keywordFreqList.Count(); ++i) keywords.push_back(keywordFreqList.Strings(i));
  }
  return GetTempValue(J, keywords);
}

CrossGroups CaseRecordStore::GetTempValue(int J, std::span<const std::string> keywordFreqList) const {
  // J selects the grouping: 0 one group per keyword (no counts, no caseColumn), 1 per record
  // number, 2 to cvc + 1 per value of cross variable J - 2, and cvc + 2 per text variable when
  // there are several; any other J throws.
  CrossGroups g;
  g.crossWithIndex = J;
  const int cvc = layout_.crossVarCount;
  const uint32_t n = CaseCount();

  if (J == 0) {
    for (const std::string& k : keywordFreqList) g.groups.push_back(CrossGroup{k, {}, 0, 0});
    return g;
  }

  if (J == 1) {
    // One group per record number, in numeric order.
    std::vector<uint32_t> byRecord(n);
    std::iota(byRecord.begin(), byRecord.end(), 0u);
    std::stable_sort(byRecord.begin(), byRecord.end(),
                     [&](uint32_t a, uint32_t b) { return cases_[a].recNo < cases_[b].recNo; });
    g.caseColumn.assign(n, -1);
    for (size_t k = 0; k < byRecord.size(); ++k) {
      const CaseEntry& c = cases_[byRecord[k]];
      // Cases sharing a record number share one group, so caseColumn maps each case to its group's
      // column.
      if (k == 0 || c.recNo != cases_[byRecord[k - 1]].recNo)
        g.groups.push_back(CrossGroup{std::string(crd::Decimal(c.recNo).view()), {}, 0, 0});
      g.caseColumn[byRecord[k]] = static_cast<int32_t>(g.groups.size() - 1);
    }
    // Sums in reading order.
    for (uint32_t ci = 0; ci < n; ++ci) {
      CrossGroup& grp = g.groups[static_cast<size_t>(g.caseColumn[ci])];
      grp.cases += 1;
      grp.words += cases_[ci].wordTotal;
    }
    return g;
  }

  if (layout_.textVarCount > 1 && J == cvc + 2) {
    g.byTextVariable = true;
    for (int t = 1; t <= layout_.textVarCount; ++t) {
      CrossGroup grp{std::to_string(t), {}, 0, 0};
      // Each case counts once in every text variable's group, and the words come from that
      // variable's totals (0 when none were given).
      for (uint32_t ci = 0; ci < n; ++ci) {
        grp.cases += 1;
        grp.words += TextVarWordTotal(ci, t);
      }
      g.groups.push_back(std::move(grp));
    }
    return g;
  }

  if (J < 2 || J > cvc + 1) throw std::out_of_range("GetTempValue: no crosstab item " + std::to_string(J));

  const int var = J - 2;
  const ValueDictionary& dict = values_[static_cast<size_t>(var)];
  const size_t nv = dict.values.size();
  std::vector<double> cases(nv, 0.0), words(nv, 0.0);
  // Only values held by a case with at least one keyword row become columns; cases with other
  // values get column -1.
  std::vector<char> withRows(nv, 0);
  for (uint32_t ci = 0; ci < n; ++ci) {
    const uint32_t id = crossIds_[size_t{ci} * static_cast<size_t>(cvc) + static_cast<size_t>(var)];
    cases[id] += 1;
    words[id] += cases_[ci].wordTotal;
    if (cases_[ci].rowCount > 0) withRows[id] = 1;
  }
  std::vector<uint32_t> ids;
  for (uint32_t id = 0; id < nv; ++id)
    if (withRows[id]) ids.push_back(id);
  // Numbers come first, then texts, with the empty value last under the label "Missing".
  std::sort(ids.begin(), ids.end(),
            [&](uint32_t a, uint32_t b) { return CrossValueLess(dict.values[a], dict.values[b]); });
  std::vector<int32_t> column(nv, -1);
  for (size_t k = 0; k < ids.size(); ++k) {
    const CrossValue& v = dict.values[ids[k]];
    column[ids[k]] = static_cast<int32_t>(k);
    g.groups.push_back(CrossGroup{v.IsEmpty() ? std::string("Missing") : v.Text(), v, cases[ids[k]], words[ids[k]]});
  }
  g.caseColumn.resize(n);
  for (uint32_t ci = 0; ci < n; ++ci)
    g.caseColumn[ci] = column[crossIds_[size_t{ci} * static_cast<size_t>(cvc) + static_cast<size_t>(var)]];
  return g;
}

uint64_t CaseRecordStore::MemoryBytes() const {
  uint64_t bytes = rows_->MemoryBytes();
  bytes += cases_.capacity() * sizeof(CaseEntry) + crossIds_.capacity() * sizeof(uint32_t) +
           textVarTotals_.capacity() * sizeof(double) + textVarUnits_.capacity() * sizeof(uint32_t);
  bytes += keywordFreq_.capacity() * sizeof(double) + keywordRows_.capacity() * sizeof(uint64_t);
  // Keyword strings of up to 15 characters are counted as fitting inside the string object; longer
  // ones add their capacity.
  for (const std::string& k : keywords_) bytes += sizeof(std::string) + (k.size() > 15 ? k.capacity() + 1 : 0);
  // Each index entry is estimated as a view, an id and two pointers, plus one pointer per bucket.
  bytes += keywordIndex_.size() * (sizeof(std::string_view) + sizeof(uint32_t) + 2 * sizeof(void*)) +
           keywordIndex_.bucket_count() * sizeof(void*);
  return bytes;
}

}  // namespace lexi
