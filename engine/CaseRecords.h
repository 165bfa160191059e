#pragma once
// Per-case keyword records: for every counted case, the weighted frequency of
// each of its keywords per text variable and co-occurrence unit, kept so that
// the crosstab, clustering, retrieval and classification can work per case
// without reading the texts again.
//
// The records live in one typed store, `CaseRecordStore`:
//   - a case table: record number, the typed cross-tabulation values, the
//     word total (and the word total of each text variable) of every valid
//     case, in reading order. A case stays in the table even when cleaning
//     the word list removes all its keyword rows, so N and the group sizes
//     always come from here;
//   - keyword rows of (keyword id, text variable, unit, frequency, order),
//     stored case by case, in reading order, and within a case in the byte
//     order of their row texts (see below);
//   - a keyword dictionary (keyword text <-> id) with the total frequency and
//     the number of rows of every keyword, so `GetWordTotal` is a look-up.
// The keyword rows sit in one of two back-ends with the same interface:
// `KeywordCases` keeps them in memory (24 bytes a row, 16 where every row
// has text variable 1 and unit 1), `WordTable` appends
// them to the private work file "WORDREC.DAT" in the run's temp folder, so
// resident memory stays flat however many rows a count makes. Everything
// else is shared, so both give identical results.
//
// The row texts (TAB-joined fields) are produced on demand for the readers
// that want them:
//   case row:    "!!!!!!" TAB record number {TAB cross value} [TAB "1"]
//   keyword row: keyword TAB record number {TAB cross value}
//                [TAB text-variable number] + OccurrenceUnitSuffix
// where the bracketed text-variable field is there only with more than one
// text variable. Slots of a case row: 1 word total, 2 = 1, 3 record number,
// 4 = 1; of a keyword row: 1 weighted frequency in the unit, 2 = 1,
// 3 record number, 4 order of the row's first appearance in the case (the
// case row being 1). Slots 5 and 6 are 0.
//
// Cross values are typed (`CrossValue`): a number, a text, or empty. In row
// texts a number is written in the general number format and a TAB inside a
// text value is written as a space, so fields never shift. The groups of a
// cross variable (`GetTempValue`) are numbers in numeric order, then texts in
// byte order, then the empty value as its own group "Missing".
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/WordLists.h"
#include "platform/XbaseValue.h"

namespace lexi {

// ------------------------------------------------------------ Keys and units

// The co-occurrence unit of the per-case records (the dendrogram window's
// `OccIndicator`, `AnalysisOptions::OccIndicator`; -1 = none selected).
enum class OccurrenceUnit : int {
  None = -1,
  SameCase = 0,
  SameDocument = 1,
  SameParagraph = 2,
  SameSentence = 3,
  UserSection = 4,
  WindowOfWords = 5,
};
// The unit of an item index; anything out of 0..5 is None.
OccurrenceUnit OccurrenceUnitFromItem(int item);

// The tokenizer's counters and the word number when a keyword is counted.
struct UnitCounters {
  uint32_t paragraph = 1;
  uint32_t sentence = 1;
  uint32_t section = 1;
  uint32_t word = 1;
};
// The number that stands for the unit in a row: the matching counter, or 1
// for the case, the document and no unit.
uint32_t UnitNumber(OccurrenceUnit unit, const UnitCounters& counters);
// TAB "1" for the case and the document; TAB unit number TAB "1" for the
// paragraph, sentence, section and window; TAB "1" TAB "1" with no unit.
std::string OccurrenceUnitSuffix(OccurrenceUnit unit, uint32_t unitNumber);

// A cross-tabulation value of a case.
struct CrossValue {
  enum class Kind : uint8_t { Empty, Number, Text };
  Kind kind = Kind::Empty;
  double number = 0.0;
  std::string text;

  static CrossValue Empty() { return {}; }
  // A NaN is the empty value.
  static CrossValue Num(double x);
  // An empty text is the empty value.
  static CrossValue Txt(std::string s);
  // A value read from the data file: blank numeric, date and logical fields
  // (Null) and blank character fields are empty; character values lose their
  // trailing blanks; a date is its "YYYYMMDD" text, a logical "T" or "F".
  static CrossValue FromXValue(const XValue& value);

  bool IsEmpty() const { return kind == Kind::Empty; }
  // The value as it stands in a row text: a number in the general number
  // format, a text with each TAB (and CR, LF) written as a space, the empty
  // value as "".
  std::string Text() const;
  friend bool operator==(const CrossValue& a, const CrossValue& b);
};

// Order of cross values: numbers ascending, then texts in byte order, then
// the empty value. Negative and large numbers take their numeric place.
bool CrossValueLess(const CrossValue& a, const CrossValue& b);

// prefix + the case key: TAB record number, TAB each cross value in crosstab
// order, then, with more than one text variable, TAB textVarNo.
std::string BuildCaseKey(std::string_view prefix, uint32_t recNo,
                         std::span<const CrossValue> crossValues, int textVarCount, int textVarNo);

// The text of a case row's first field.
inline constexpr std::string_view kCaseRowWord = "!!!!!!";

// ------------------------------------------------------ Field specification

// A table layout as one string: "name,type,width,decimals;" per field.
// Type "B" is written as "DOUBLE,8,0" and "I" as "N,6,0".
struct FieldSpec {
  std::string Text;
  void ClearFieldSpec() { Text.clear(); }
  void AddFieldSpec(std::string_view name, std::string_view type, int width, int decimals);
};

// ------------------------------------------------------------- The rows

// One keyword row as stored (24 bytes).
struct KeywordRow {
  double frequency = 0;  // slot 1: sum of entry weight x case weight
  uint32_t keyword = 0;  // keyword id in the store's dictionary
  uint32_t unit = 1;     // unit number (1 for the case, document, no unit)
  uint32_t order = 2;    // slot 4: order of first appearance in the case
  uint16_t textVar = 1;  // 1-based text-variable number
  uint16_t spare = 0;
};
static_assert(sizeof(KeywordRow) == 24, "keyword rows must stay compact");

// Where keyword rows are kept: an array of rows that grows at its end and
// can be read, overwritten and cut back anywhere.
class RowStorage {
 public:
  virtual ~RowStorage() = default;
  virtual void Append(const KeywordRow* rows, size_t count) = 0;
  virtual uint64_t Size() const = 0;
  // Copies rows [first, first + count) to out.
  virtual void Read(uint64_t first, size_t count, KeywordRow* out) const = 0;
  // Overwrites existing rows from first on.
  virtual void Write(uint64_t first, const KeywordRow* rows, size_t count) = 0;
  virtual void Truncate(uint64_t count) = 0;
  // Makes every appended row durable in the storage (the file).
  virtual void Flush() {}
  // Bytes of memory the storage holds.
  virtual uint64_t MemoryBytes() const = 0;
};

// The memory back-end: rows in blocks of 524,288 (no reallocation peaks),
// taken in huge pages where the system offers them and without writing them
// first: the rows are copied in as they come. Once a storage grows past its
// second block, the block after the one being filled is made on a thread of
// its own, its pages touched there: the system's zeroing of fresh pages
// then costs the appending thread nothing (one block ahead at most, 8 or
// 12 MiB). Rows are kept in one of two
// forms, fixed when the storage is made:
//   Wide:   the whole KeywordRow, 24 bytes (12 MiB blocks);
//   Narrow: frequency, keyword and order only, 16 bytes (8 MiB blocks), for
//           a store whose every row has text variable 1 and unit 1 (one text
//           variable, a unit without numbers). Rows read back get textVar 1,
//           unit 1 and spare 0; a row given with any other text variable or
//           unit cannot be kept and throws std::logic_error, leaving the
//           storage as it was.
class KeywordCases : public RowStorage {
 public:
  enum class Form { Wide, Narrow };
  explicit KeywordCases(Form form = Form::Wide) : form_(form) {}
  ~KeywordCases() override;
  KeywordCases(const KeywordCases&) = delete;
  KeywordCases& operator=(const KeywordCases&) = delete;
  Form GetForm() const { return form_; }

  void Append(const KeywordRow* rows, size_t count) override;
  uint64_t Size() const override { return size_; }
  void Read(uint64_t first, size_t count, KeywordRow* out) const override;
  void Write(uint64_t first, const KeywordRow* rows, size_t count) override;
  void Truncate(uint64_t count) override;
  // The rows are all in: the block made ahead, if any, is given back.
  void Flush() override;
  uint64_t MemoryBytes() const override;

 private:
  static constexpr unsigned kBlockShift = 19;
  static constexpr uint64_t kBlockRows = uint64_t{1} << kBlockShift;
  struct FreeBlock {
    FreeBlock() : bytes(0) {}
    explicit FreeBlock(size_t b) : bytes(b) {}
    size_t bytes;
    void operator()(std::byte* block) const;
  };
  using Block = std::unique_ptr<std::byte[], FreeBlock>;
  // A fresh block: the one made ahead if there is one; from the third
  // block on, the next one is started ahead.
  Block NewBlock();
  size_t RowBytes() const;
  // Throws when a narrow storage is given a row it cannot keep.
  void CheckFits(const KeywordRow* rows, size_t count, const char* what) const;
  // Copies n rows in or out at row offset of block b (n within the block).
  void CopyIn(size_t b, uint64_t offset, const KeywordRow* rows, size_t n);
  void CopyOut(size_t b, uint64_t offset, size_t n, KeywordRow* out) const;

  Form form_;
  std::vector<Block> blocks_;
  uint64_t size_ = 0;
  std::future<Block> next_;  // the block made ahead, if one is on its way
};

// The disk back-end: the word table, a private work file of raw rows
// (little-endian KeywordRow records, no header), created empty (replacing an
// older one) and removed when the table goes. Writes go through a 1 MB
// buffer. Throws FileError when the file cannot be made, written or read.
class WordTable : public RowStorage {
 public:
  static constexpr std::string_view kFileName = "WORDREC.DAT";
  explicit WordTable(const std::filesystem::path& tempFolder);
  ~WordTable() override;
  WordTable(const WordTable&) = delete;
  WordTable& operator=(const WordTable&) = delete;

  void Append(const KeywordRow* rows, size_t count) override;
  uint64_t Size() const override { return size_; }
  void Read(uint64_t first, size_t count, KeywordRow* out) const override;
  void Write(uint64_t first, const KeywordRow* rows, size_t count) override;
  void Truncate(uint64_t count) override;
  uint64_t MemoryBytes() const override;
  void Flush() override { FlushBuffer(); }
  const std::filesystem::path& FileName() const { return path_; }

 private:
  void FlushBuffer() const;
  std::filesystem::path path_;
  int fd_ = -1;
  uint64_t size_ = 0;                           // rows, buffered ones included
  mutable std::vector<KeywordRow> buffer_;      // appended, not yet written
  mutable uint64_t written_ = 0;                // rows in the file
};

// ------------------------------------------------------------- The groups

// One column group of the crosstab.
struct CrossGroup {
  std::string label;  // item text: keyword, record number, text-variable number, value or "Missing"
  CrossValue value;   // a cross variable's value (empty for other choices)
  double cases = 0;   // slots 1 and 2: number of cases
  double words = 0;   // slot 5: sum of their word totals
};

// The column groups for crosstab item J (`CrossWithIndex`): 0 "<other
// keywords>", 1 "<cases number>", 2..CVC+1 the cross variables, CVC+2
// "<variables>" (more than one text variable).
struct CrossGroups {
  int crossWithIndex = 0;
  std::vector<CrossGroup> groups;   // in column order
  // J = 1 and the cross variables: the 0-based column of every case (by
  // case index), -1 when its group was left out. Empty for J = 0 and for
  // "<variables>", where the column is the row's text variable - 1.
  std::vector<int32_t> caseColumn;
  bool byTextVariable = false;

  // The 0-based column of a keyword row of a case; -1 for none (J = 0).
  int ColumnOf(uint32_t caseIndex, const KeywordRow& row) const {
    if (byTextVariable) return static_cast<int>(row.textVar) - 1;
    return caseIndex < caseColumn.size() ? caseColumn[caseIndex] : -1;
  }
  // Empties list (ClearStats), leaves it unsorted and fills it with the
  // groups as `CrossGroupList`: item text = label, slots 1 and 2 = number of
  // cases, slot 5 = words.
  void FillCrossGroupList(TS_StringList& list) const;
};

// ------------------------------------------------------------- The store

class CaseRecordStore {
 public:
  struct Layout {
    int textVarCount = 1;   // TVC >= 1
    int crossVarCount = 0;  // CVC >= 0
    OccurrenceUnit unit = OccurrenceUnit::SameCase;
  };
  // workOnDisk: the word table in tempFolder, else memory.
  CaseRecordStore(const Layout& layout, bool workOnDisk, const std::filesystem::path& tempFolder = {});
  ~CaseRecordStore();
  CaseRecordStore(const CaseRecordStore&) = delete;
  CaseRecordStore& operator=(const CaseRecordStore&) = delete;

  const Layout& GetLayout() const { return layout_; }
  bool OnDisk() const { return onDisk_; }

  // ---- Storing, case by case (the word count) ----
  // Opens a case: its record number and its cross values in crosstab order
  // (exactly crossVarCount of them); they are copied only when new to the
  // store, so the caller may keep its vector's room for the next case.
  void BeginCase(uint32_t recNo, const std::vector<CrossValue>& crossValues);
  // Counts one keyword in the open case: the row (keyword, text variable,
  // unit) gets weight added to its frequency; a new row takes the next
  // order. The unit number is taken as 1 for the units that have none.
  void AddCount(std::string_view keyword, int textVarNo, uint32_t unitNumber, double weight);
  // The same in two steps, for a caller that counts one keyword many
  // times: the keyword's id (added to the dictionary when new), then the
  // count by id.
  uint32_t KeywordIdFor(std::string_view keyword) { return InternKeyword(keyword); }
  void AddCountById(uint32_t keywordId, int textVarNo, uint32_t unitNumber, double weight);
  // The stored order of two rows of one case (the byte order of their row
  // texts): keyword, then text variable and unit number where the layout
  // has them. For a counter that orders a case's rows itself.
  static bool RowTextLess(const Layout& layout, std::string_view keywordA, int textVarA, uint32_t unitA,
                          std::string_view keywordB, int textVarB, uint32_t unitB);
  // The open case's rows, counted and ordered elsewhere: distinct rows,
  // already in the stored order (RowTextLess), each with its order of first
  // appearance. The case then takes no AddCount, and EndCase keeps the
  // rows as they came. The rows are not copied here: they must stay as
  // they are until EndCase or AbandonCase, which stores them straight from
  // the caller's array.
  void AddOrderedRows(std::span<const KeywordRow> rows);
  // Closes the case: its word total and, optionally, the word total of each
  // text variable (textVarCount values) and the number of co-occurrence
  // units of each text variable that hold a word (for a window of words:
  // its words; kept for paragraphs, sentences, sections and windows only).
  // Its rows are stored in the byte order of their row texts.
  void EndCase(double wordTotal, std::span<const double> textVarWordTotals = {},
               std::span<const uint32_t> textVarUnits = {});
  // Drops the open case, if any (a stopped count).
  void AbandonCase();
  // The end of the count: every row is written out.
  void Finish();

  // "Cleaning word list": drops every keyword row whose keyword isKeyword
  // refuses. The cases stay in the case table; the row-text view no longer
  // shows the case rows of cases left without keyword rows.
  void CleanWordList(const std::function<bool(std::string_view keyword)>& isKeyword);

  // ---- The case table ----
  uint32_t CaseCount() const { return static_cast<uint32_t>(cases_.size()); }
  uint32_t RecordNumber(uint32_t caseIndex) const { return cases_[caseIndex].recNo; }
  double WordTotal(uint32_t caseIndex) const { return cases_[caseIndex].wordTotal; }
  // 0 when the count gave no totals per text variable.
  double TextVarWordTotal(uint32_t caseIndex, int textVarNo) const;
  // Whether every case came with its units per text variable (EndCase).
  bool HasUnitCounts() const { return haveUnits_ && !unitsMissing_; }
  // The units of a text variable holding a word (see EndCase); 0 without them.
  uint32_t TextVarUnits(uint32_t caseIndex, int textVarNo) const;
  uint32_t KeywordRowCount(uint32_t caseIndex) const { return cases_[caseIndex].rowCount; }
  // var: 0-based cross variable.
  const CrossValue& CaseCrossValue(uint32_t caseIndex, int var) const;

  // ---- Keywords ----
  uint32_t KeywordCount() const { return static_cast<uint32_t>(keywords_.size()); }
  const std::string& KeywordText(uint32_t id) const { return keywords_[id]; }
  std::optional<uint32_t> KeywordId(std::string_view keyword) const;
  // kind 0: the keyword's total frequency over its rows; kind 1: its number
  // of rows. 0 for a word without rows.
  double GetWordTotal(std::string_view keyword, int kind) const;
  // For every keyword id, indexOf(its text) (a position in a keyword list).
  std::vector<int32_t> KeywordPositions(const std::function<int(std::string_view)>& indexOf) const;

  // ---- Rows ----
  uint64_t RowCount() const;
  enum class CaseOrder { Reading, RecordNumber };
  // Calls fn for every case with its keyword rows (case by case; reading
  // order, or by record number with ties in reading order) until fn returns
  // false.
  void ForEachCase(const std::function<bool(uint32_t caseIndex, std::span<const KeywordRow> rows)>& fn,
                   CaseOrder order = CaseOrder::Reading) const;
  // The cases (indexes) by record number, ties in reading order.
  std::vector<uint32_t> CasesByRecordNumber() const;
  // The same walk, pulled one case at a time (for a reader that walks
  // something else at the same pace).
  class CaseCursor {
   public:
    CaseCursor(const CaseRecordStore& store, CaseOrder order);
    // The next case and its rows (valid until the next call); false after
    // the last case.
    bool Next(uint32_t& caseIndex, std::span<const KeywordRow>& rows);

   private:
    const CaseRecordStore& store_;
    std::vector<uint32_t> byRecord_;  // empty: reading order
    uint32_t next_ = 0;
    std::vector<KeywordRow> buffer_;
    uint64_t bufferFirst_ = 0;
  };

  // The cases (indexes in the case table, ascending) holding a row of the
  // keyword id. The index is built on first use, in one pass over the rows,
  // so each look-up costs the number of its cases.
  std::span<const uint32_t> CasesWithKeyword(uint32_t keywordId) const;

  // ---- Row texts ----
  std::string CaseRowText(uint32_t caseIndex) const;
  std::string KeywordRowText(uint32_t caseIndex, const KeywordRow& row) const;
  ItemStats CaseItemStats(uint32_t caseIndex) const;
  ItemStats KeywordItemStats(uint32_t caseIndex, const KeywordRow& row) const;
  // Every row as text with its slots, in stored order: case by case, each
  // case row first. After cleaning, the case rows of cases without keyword
  // rows are not shown. Stops when fn returns false.
  void ForEachRowText(const std::function<bool(std::string_view text, const ItemStats& slots)>& fn,
                      CaseOrder order = CaseOrder::Reading) const;

  // ---- Groups (`TForm1.GetTempValue`) ----
  // The column groups for crosstab item J. keywordFreqList gives the groups
  // of J = 0 (the keywords, text only). J = 1: one group per record number,
  // in numeric order, from every case. A cross variable: one group per
  // value, numbers, texts, then "Missing", from every case, leaving out the
  // values that no keyword row carries. "<variables>": the text variables
  // 1..TVC with every case in each, their words being the word totals of
  // that text variable (0 when EndCase was not given them). Throws
  // std::out_of_range for any other J.
  CrossGroups GetTempValue(int crossWithIndex, const StringList& keywordFreqList) const;
  CrossGroups GetTempValue(int crossWithIndex, std::span<const std::string> keywordFreqList) const;

  // Memory held by the store (case table, dictionaries, rows in memory).
  uint64_t MemoryBytes() const;

 private:
  struct CaseEntry {
    uint64_t firstRow;
    uint32_t rowCount;
    uint32_t recNo;
    double wordTotal;
  };
  struct ValueDictionary {
    std::vector<CrossValue> values;
    std::unordered_map<std::string, uint32_t> index;
    std::string key;  // the key of the value being interned (its room kept)
    uint32_t Intern(const CrossValue& value);
  };
  uint32_t InternKeyword(std::string_view keyword);
  void SortCaseRows();
  void ReadCase(uint32_t caseIndex, std::vector<KeywordRow>& buffer, uint64_t& bufferFirst,
                bool sequential) const;
  std::string CrossFields(uint32_t caseIndex) const;

  Layout layout_;
  bool onDisk_;
  std::unique_ptr<RowStorage> rows_;
  std::vector<CaseEntry> cases_;
  std::vector<uint32_t> crossIds_;        // crossVarCount per case
  std::vector<double> textVarTotals_;     // textVarCount per case, when given
  bool haveTextVarTotals_ = false;
  std::vector<uint32_t> textVarUnits_;    // textVarCount per case, when given
  bool haveUnits_ = false;
  bool unitsMissing_ = false;             // a case came without them
  std::vector<ValueDictionary> values_;   // one per cross variable
  std::deque<std::string> keywords_;
  std::unordered_map<std::string_view, uint32_t> keywordIndex_;
  std::vector<double> keywordFreq_;       // per keyword id
  std::vector<uint64_t> keywordRows_;     // per keyword id
  bool cleaned_ = false;
  // Cases by keyword (CasesWithKeyword): the cases of keyword k are
  // byKeywordCases_[byKeywordStart_[k] .. byKeywordStart_[k + 1]).
  mutable std::vector<uint64_t> byKeywordStart_;
  mutable std::vector<uint32_t> byKeywordCases_;
  mutable bool byKeywordBuilt_ = false;

  // The open case.
  bool caseOpen_ = false;
  uint32_t openRecNo_ = 0;
  std::vector<uint32_t> openCross_;
  std::vector<KeywordRow> openRows_;
  bool openRowsOrdered_ = false;          // the open case's rows came through AddOrderedRows
  std::span<const KeywordRow> givenRows_;  // the rows EndCase stores (the caller's or openRows_)
  std::vector<int32_t> openSlots_;        // open-addressing index into openRows_
};

}  // namespace lexi
