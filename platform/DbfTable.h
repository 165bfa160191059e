#pragma once
// dBASE tables: reading, editing, appending and deleting records, creating
// a table from a field list, and adding fields to an existing table.
//
// Versions read: 0x03 (no memo), 0x83 (dBASE III, ".DBT"), 0x8B (dBASE IV,
// ".DBT"), 0xF5 (FoxPro, ".FPT"), 0x30/0x31/0x32 (Visual FoxPro, ".FPT",
// header followed by a 263-byte backlink) and 0xE5 (whose ".SMT" memo file
// is not supported: reading a memo of it is an error).
//
// A DbfTable is positioned at one record at a time and is the XbaseRecord
// through which expressions, orders and filters read that record. Deleted
// records are visible here (Deleted()); the orders built on top hide them.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DbfMemo.h"
#include "platform/RecordOrder.h"
#include "platform/XbaseValue.h"

namespace lexi {

// The kind of a field as the program classifies it for statistics and
// exports: numeric widths decide between the integer classes.
enum class DbfFieldClass {
  String,    // C
  SmallInt,  // N with no decimals and at most 4 digits
  Integer,   // N with no decimals and 5 to 9 digits, I
  Float,     // other N, F
  Double,    // B (8-byte double)
  Currency,  // Y
  Date,      // D
  DateTime,  // T
  Boolean,   // L
  Memo,      // M
  Blob,      // G, P, binary memo B
};

struct DbfField {
  std::string name;  // as stored (cp1252), at most 10 characters
  char type = 'C';   // upper-case type letter
  int width = 0;     // bytes in the record (a long C field's full length)
  int decimals = 0;  // 0 for a long C field
  int offset = 0;    // from the record start (byte 0 is the deletion mark)
  int nullBit = -1;  // Visual FoxPro: bit of the field in _NullFlags
  bool IsMemoPointer() const;
};

// A field to create or add. Fixed-size types take their own width (L 1,
// D 8, B 8, I 4, Y 8, T 8, M/G/P 10 or 4 in Visual FoxPro) whatever is
// given; a C field may be up to 65,535 characters long.
struct DbfFieldSpec {
  std::string name;
  char type = 'C';
  int width = 0;
  int decimals = 0;
};

// The type letter of a type name: a letter itself, or CHARACTER, NUMERIC,
// FLOAT, LOGICAL, DATE, MEMO, DOUBLE (B), INTEGER (I), CURRENCY (Y),
// DATETIME/TIMESTAMP (T), GENERAL (G), PICTURE (P), regardless of case.
std::optional<char> DbfTypeFromName(std::string_view name);

// Fills whole records of a table in one pass (DbfTable::FillRecords, a
// rewrite that adds fields): the bytes of many records without a setter
// call and a write per record.
class DbfRecordFiller {
 public:
  virtual ~DbfRecordFiller() = default;
  // The table's fields and where its null flags start (-1: none), before
  // the first record.
  virtual void Begin(const std::vector<DbfField>& fields, int nullFlagsOffset) = 0;
  // Record recno (1-based, one the header counts): its bytes may be changed.
  virtual void Fill(uint32_t recno, char* record) = 0;
};

// Field values written into a record's bytes as the setters of DbfTable
// write them, for fillers. nullFlagsOffset as given to Begin.
// The number in f; the reason when it does not fit (the record unchanged).
std::optional<std::string> DbfPutNumber(char* record, const DbfField& f, int nullFlagsOffset, double value);
// f blank, as SetNull leaves it.
void DbfPutNull(char* record, const DbfField& f, int nullFlagsOffset);

class DbfTable final : public XbaseRecord, public XbaseTable {
 public:
  enum class Mode { Read, Write };

  // Opens a table. Write mode takes an exclusive advisory lock (flock) on
  // the table file; a second writer gets a DbfError. Throws DbfError for a
  // file that is not a readable dBASE table or whose memo file is missing.
  static std::unique_ptr<DbfTable> Open(const std::filesystem::path& path, Mode mode = Mode::Read);

  // Creates (or replaces) a table with these fields and opens it for
  // writing. Version 0x03, or 0xF5 with an ".FPT" memo file when a memo
  // field is present. The file appears complete or not at all.
  static std::unique_ptr<DbfTable> Create(const std::filesystem::path& path,
                                          const std::vector<DbfFieldSpec>& fields);

  ~DbfTable() override;
  DbfTable(const DbfTable&) = delete;
  DbfTable& operator=(const DbfTable&) = delete;

  // Posts a pending change, flushes and closes. Errors are thrown (the
  // destructor swallows them). A table destroyed while an exception is
  // unwinding drops its pending change instead: a record half set by the
  // work that failed is never written.
  void Close();

  const std::filesystem::path& Path() const { return path_; }
  uint8_t Version() const { return version_; }
  uint8_t CodePageMark() const { return codePage_; }
  // Header flag 0x01: a structural ".CDX" index belongs to the table. Our
  // writes do not maintain it.
  bool HasStructuralIndex() const { return (tableFlags_ & 0x01) != 0; }
  std::optional<DbfMemoFormat> MemoFormat() const;
  // The memo file as found beside the table (empty when it has none).
  const std::filesystem::path& MemoPath() const { return memoPath_; }
  uint32_t RecordCount() const override { return count_; }
  // The table as the record orders see it: positioned on a record, or as
  // the list of its fields.
  const XbaseRecord& GoTo(uint32_t recno) override {
    Go(recno);
    return *this;
  }
  const XbaseRecord& FieldRecord() const override { return *this; }
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  const DbfField& Field(int field) const { return fields_.at(static_cast<size_t>(field)); }
  const std::vector<DbfField>& Fields() const { return fields_; }
  DbfFieldClass FieldClass(int field) const;

  // Positions at a record (1..RecordCount()). A pending change is posted
  // first. Out of range is a DbfError.
  void Go(uint32_t recno);
  bool Positioned() const { return recno_ != 0; }

  // XbaseRecord: the positioned record.
  std::optional<int> FieldIndex(std::string_view name) const override;
  XFieldKind FieldKind(int field) const override;
  int FieldWidth(int field) const override;
  int FieldDecimals(int field) const override;
  XValue FieldValue(int field) const override;
  void FieldText(int field, std::string& out) const override;
  uint32_t RecNo() const override { return recno_; }
  bool Deleted() const override;

  // Typed reads of the positioned record. A blank N, F, D, L (or a binary
  // field of spaces) gives nothing, never 0.
  // GetString: C right-trimmed; memo and blob contents; N, F, L, D the
  // stored text trimmed; B, I, Y as numbers in shortest form; T as
  // "YYYYMMDDhhmmss".
  std::string GetString(int field) const;
  std::optional<double> GetNumber(int field) const;
  std::optional<bool> GetLogical(int field) const;
  std::optional<XDate> GetDate(int field) const;
  // Milliseconds after midnight of a T field.
  std::optional<uint32_t> GetTimeOfDay(int field) const;
  // The field's bytes in the record as stored.
  std::string_view RawField(int field) const;

  // Editing (write mode). Values are set in the record buffer and written
  // by Post(); Go() and Append() post a pending change first, Cancel()
  // drops it. A value that does not fit its field is a DbfError and leaves
  // the field unchanged; a number is never stored as asterisks.
  // Appends a blank record and positions at it; it is written by Post().
  void Append();
  void SetNull(int field);  // blank; binary fields become zero
  void SetString(int field, std::string_view text);  // N/F/B/I/Y parse it, L takes T/F/Y/N, D YYYYMMDD
  void SetNumber(int field, double value);
  void SetInteger(int field, int64_t value);
  void SetLogical(int field, bool value);
  void SetDate(int field, XDate date);
  void SetDateTime(int field, XDate date, uint32_t msecOfDay);
  // Memo fields: the text is appended to the memo file as a new block (an
  // empty text clears the pointer).
  void SetMemo(int field, std::string_view text);
  bool Modified() const { return dirty_; }
  // A Post that fails (a full disk, an I/O error) leaves the table and its
  // memo file as they were, drops the change and throws a DbfError with
  // the file's name and the system's reason.
  void Post();
  // Drops the pending change, memos written for it included.
  void Cancel();
  // For a table written record after record: while on, a new record's Post
  // keeps it, and the kept records are written together (a megabyte at a
  // time) at FlushAppends, Go, a Post of a record already written, Close or
  // BatchAppends(false). The kept records are whole or not at all: a
  // failure while they are kept or written (a Post, a memo, the write)
  // leaves the table as it was before them (their memos and the date
  // included), drops them all and throws a DbfError.
  void BatchAppends(bool on);
  void FlushAppends();
  // Lets filler change every counted record, a megabyte of records read
  // and written at a time (write mode); the table's date is set as a Post
  // sets it. A failure throws a DbfError and may leave records changed.
  void FillRecords(DbfRecordFiller& filler);
  // Marks or unmarks the positioned record as deleted, written at once.
  void Delete();
  void Recall();

 private:
  DbfTable() = default;
  void Load(const std::filesystem::path& path, Mode mode);
  void ReadRecord(uint32_t recno, char* dst);
  void RequireWrite() const;
  void RequireRecord() const;
  void PutField(int field, std::string_view bytes);
  DbfMemo& Memo() const;
  // The memo block a memo field of the positioned record points to (0 for
  // none); a pointer that is not a number is a DbfError.
  uint32_t MemoBlock(int field) const;
  [[noreturn]] void FieldError(int field, const std::string& what) const;
  void TouchHeader();
  void PostAppended(uint64_t offset);
  // Whole records and the end-of-file mark (bytes) written at offset, and
  // the header's count; a failure puts the file back as it was.
  void WriteAppended(uint64_t offset, std::string_view bytes, uint32_t newCount);
  // After a failure: the kept new records are dropped, the table as before
  // them.
  void DropBatch();
  [[noreturn]] void WriteFailed() const;

  std::filesystem::path path_;
  Mode mode_ = Mode::Read;
  int fd_ = -1;
  uint8_t version_ = 0;
  uint8_t tableFlags_ = 0;
  uint8_t codePage_ = 0;
  uint32_t headerLength_ = 0;
  uint32_t recordLength_ = 0;
  uint32_t count_ = 0;
  std::vector<DbfField> fields_;
  int nullFlagsOffset_ = -1;  // Visual FoxPro _NullFlags bytes in the record
  int nullFlagsWidth_ = 0;

  std::optional<DbfMemoFormat> memoFormat_;
  std::filesystem::path memoPath_;
  std::string memoError_;  // set when the memo file cannot be used
  mutable std::unique_ptr<DbfMemo> memo_;

  // The positioned record and a read-ahead cache of neighbouring records.
  uint32_t recno_ = 0;
  std::string record_;
  std::string blankRecord_;  // a new record's bytes, made on the first Append
  bool dirty_ = false;
  bool appending_ = false;
  // Exceptions in flight when the table was opened; more of them at
  // destruction means the table is destroyed by unwinding.
  int uncaughtAtOpen_ = std::uncaught_exceptions();
  std::vector<char> cache_;
  uint32_t cacheFirst_ = 0;
  uint32_t cacheCount_ = 0;
  uint32_t lastRead_ = 0;
  bool headerTouched_ = false;
  char oldDate_[3] = {};      // the header's date as it was opened
  uint64_t fileSize_ = 0;     // the table file's size
  // The memo file before the pending change's memos were appended.
  std::optional<DbfMemo::Mark> memoMark_;
  // Batched appends: the records posted and not yet written (counted in
  // count_), and the memo file before their memos.
  static constexpr size_t kAppendBatchBytes = size_t(1) << 20;
  bool batching_ = false;
  std::string batch_;
  std::optional<DbfMemo::Mark> batchMemoMark_;
  bool batchFoundHeaderTouched_ = false;  // the date was set before the batch
};

// Adds fields to an existing table: writes the table with the new fields
// (zero bytes for B, I, Y, T, blanks otherwise) to a new file beside it
// and renames it over the original only when complete and flushed, so a
// crash leaves either the original or the complete new table. The memo
// file is kept (memo fields added to a table without one create it).
// Holds the table's advisory lock while working. `progress` receives the
// percentage done. Throws DbfError and leaves the table unchanged on any
// failure (unknown version, lying header, duplicate name, record too long).
void DbfAddFields(const std::filesystem::path& path, const std::vector<DbfFieldSpec>& fields,
                  const std::function<void(int percent)>& progress = {});

// The same table with the fields added, written as the new file `out` (in
// another folder) instead of over the table; the caller holds the table's
// lock. A memo field added to a table without a memo file makes an empty
// one beside `out`, named like the table's: its path is returned.
// A filler fills the counted records as they are copied (the table's date
// is then set as a Post sets it).
std::optional<std::filesystem::path> DbfWriteWithAddedFields(const std::filesystem::path& path,
                                                             const std::filesystem::path& out,
                                                             const std::vector<DbfFieldSpec>& fields,
                                                             const std::function<void(int percent)>& progress = {},
                                                             DbfRecordFiller* filler = nullptr);

}  // namespace lexi
