#pragma once
// Norm files (".wnorm") and word-frequency files (".wfreq", ".wfl"): the
// keyword frequencies of a count per ten million words, after the settings
// line of that count. A later count is compared with such a file: the
// frequency table gets four columns (expected frequency, deviation, Z and
// its two-tailed probability), computed from one expected share per row.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/AnalysisOptions.h"
#include "engine/FrequencyTable.h"
#include "engine/Lemmatizer.h"
#include "engine/UiServices.h"
#include "platform/TextFile.h"

namespace lexi {

struct RunState;
class CompiledDictionary;

// Frequencies are stored per this many words.
inline constexpr double kNormScale = 10'000'000.0;

// ---- Writing ----

// Why nothing is saved before a count.
inline constexpr const char* kNothingCounted = "No word has been counted yet: there are no frequencies to save.";

// frequency / totalWordsRead x 10,000,000, rounded to the nearest integer
// (halves to even). totalWordsRead must be above 0.
int64_t PerTenMillion(double frequency, double totalWordsRead);

// The lines of a norm file (sortByName: the keywords sorted by name, letter
// case ignored) or of a word-frequency file (the keyword list's order):
// the settings line, then name TAB n for each item of KeywordFreqList.
// Throws NormError when no word was read (TotalWordsRead is 0).
std::vector<std::string> NormFileLines(const RunState& state, const std::string& settingsLine, bool sortByName);

// Writes those lines (cp1252, CR LF) complete or not at all; throws
// NormError or FileError (naming the file), leaving an earlier file as it
// was.
void SaveNormFile(const std::filesystem::path& path, const RunState& state, const std::string& settingsLine,
                  bool sortByName);

class NormError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ---- Reading ----

// A compared file: its settings line and its lines in file order, with a
// hash index of the names (the first line of each name) and, made when
// first needed, the order of the lines by name.
struct ComparisonFile {
  // Moved, never copied: the index views the names in place.
  ComparisonFile() = default;
  ComparisonFile(ComparisonFile&&) = default;
  ComparisonFile& operator=(ComparisonFile&&) = default;
  ComparisonFile(const ComparisonFile&) = delete;
  ComparisonFile& operator=(const ComparisonFile&) = delete;

  struct Line {
    std::string Name;
    int64_t Value = 0;
    bool IsNumber = true;  // the value was an integer (else Value is the file kind's stand-in)
  };
  std::string SettingsLine;
  std::vector<Line> Lines;
  // Views of the names in Lines.
  std::unordered_map<std::string_view, size_t> Index;

  // The line of a name, or nullptr.
  const Line* Find(std::string_view name) const;
  // The positions of the lines sorted by name (byte order; lines of equal
  // names in file order).
  const std::vector<uint32_t>& SortedOrder() const;

 private:
  mutable std::vector<uint32_t> sorted_;
  mutable bool sortedMade_ = false;
};

// The value of a line that is not a number: -9 in a norm file, 0 in a
// word-frequency file.
inline constexpr int64_t kNormNotANumber = -9;
inline constexpr int64_t kFrequencyNotANumber = 0;

// Parses the text of a file: line 1 the settings line; each further line
// the name before its first TAB (lines with an empty name are dropped) and
// the integer after it (notANumber when there is none or it is out of range).
ComparisonFile ParseComparisonFile(std::string_view text, int64_t notANumber);

// The largest norm or word-frequency file compared: a vocabulary of a
// million words takes about 20 MB, and parsing takes about seven times the
// file's size in memory.
inline constexpr uintmax_t kMaxComparisonFileBytes = uintmax_t{64} << 20;

// Keeps the parsed file of the current choice; reads it again only when
// its size or modification time changed. Throws FileError naming the file
// when it cannot be read or is larger than kMaxComparisonFileBytes (the
// kept one stays).
class ComparisonFileCache {
 public:
  const ComparisonFile& Load(const std::filesystem::path& path, int64_t notANumber);
  void Clear();

 private:
  std::filesystem::path path_;
  int64_t notANumber_ = 0;
  std::optional<FileStamp> stamp_;
  std::unique_ptr<ComparisonFile> file_;
};

// ---- Settings ----

// The difference lines between a stored settings line and the current one
// (both as GetSettingString writes them), and whether the level is the
// same.
struct SettingsDifference {
  std::vector<std::string> Lines;
  bool SameLevel = true;
};
SettingsDifference CompareSettingLines(std::string_view stored, std::string_view current);

// `CompareDictionarySettings`: the differences, shown in one information
// message when showWarning is set and there are any. Returns sameLevel.
bool CompareDictionarySettings(std::string_view stored, std::string_view current, bool showWarning, UiServices& ui);

// ---- Z and P ----

// The four added cells of a row with frequency f (as its column shows it),
// expected share p and N words read. Blank (nothing) where they cannot be
// computed: all four when the expected frequency is 0 or below.
struct NormCells {
  std::optional<double> Expected;
  std::optional<double> Deviation;  // per cent
  std::optional<double> Z;
  std::optional<double> P;
};
// zeroSmallDeviation: a deviation of at most 0.1 words is shown as 0 (norm
// files).
NormCells ComputeNormCells(double f, double p, double N, bool zeroSmallDeviation);
// The texts shown: Expected 1 decimal, Deviation 1 decimal + "%", Z 2
// decimals, P 3 decimals; empty for a blank cell.
std::vector<std::string> FormatNormCells(const NormCells& cells);

// The four columns "Expected", "Deviation", "Z", "P (2-tails)".
class NormColumns : public AddedColumns {
 public:
  explicit NormColumns(bool zeroSmallDeviation) : zeroSmallDeviation_(zeroSmallDeviation) {}
  int Count() const override { return 4; }
  std::string_view Header(int i) const override;
  std::string Cell(const RunState& state, double share, double frequency, int i) const override;
  // Cell i of computed cells.
  static std::string Format(const NormCells& cells, int i);

 private:
  bool zeroSmallDeviation_;
};

// The sort box's items that go with the columns: item n sorts by column
// n + 3.
inline constexpr std::string_view kNormSortItems[] = {"Expected frequency", "Deviation", "Z value", "P value"};

// ---- Applying a file to the frequency table ----

// `ApplyNorms` with the file parsed: the table gets the four columns and
// each row its share (only while it shows the included words; otherwise
// the columns go). sameLevel comes from CompareDictionarySettings. True
// when the columns are shown.
bool ApplyNormFile(RunState& state, const ComparisonFile& file, bool sameLevel, const CompiledDictionary& dictionary);

// `ApplyFrequencies` with the file parsed: each line's value goes to the
// row of its word or of the category its word now belongs to; rows whose
// total is above 0.001 get their share. Progress in per cent of the lines.
// lemmatizer: the loaded language while lemmatization is on, else nullptr.
void ApplyFrequencyFile(RunState& state, const ComparisonFile& file, CompiledDictionary& dictionary,
                        const AnalysisOptions& options, TLemmatizer* lemmatizer);

}  // namespace lexi
