#pragma once
// What the host statistics program tells us about its data file: the
// command line (data file, text variables, "/", cross-tabulation
// variables), the variable descriptions "<data file>.STR" and value labels
// "<data file>.VLB" kept beside the data file, missing values, value labels
// and valid dBASE field names.
//
// ".STR": TAB-separated lines; line 0 is a header ("1111111" in files we
// create); every further line describes one variable:
//   1 name, 2-4 host descriptors, 5 decimals, 6 missing-value code,
//   7 values below the low bound are missing (1), 8 low bound,
//   9 values above the high bound are missing (1), 10 high bound,
//   11 0-based ".STR" number of the variable whose value labels are shared
//   (-1 none), 12 a flag kept as read, 13 unused, 14 and the rest the label
//   (further TABs included). An empty field keeps the default.
// ".VLB": blocks of a header "NAME<TAB>n" followed by exactly n lines
//   "value = label" (labels usually in single quotes, no TAB).
//
// Numbers in these files and in the data file's text fields are read with
// "." as decimal separator whatever the process locale.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Probability.h"
#include "platform/XbaseValue.h"

namespace lexi {

class UiServices;

// The integer missing value, kept beside MissingValue (-1.66E308).
inline constexpr int32_t MissingInteger = -214748364;
// MissingValue and MissingInteger as the host writes them.
inline constexpr std::string_view MissingValueText = "-1.66E308";
inline constexpr std::string_view MissingIntegerText = "-214748364";

// ---------------------------------------------------------------------------
// The command line: argument 1 the data file, then the text variables, the
// last "/" at position 3 or later, then the cross-tabulation variables.
// `args` holds arguments 1 .. ParamCount (no program name).

// The 1-based position of the argument after the last "/" among arguments
// 3 .. ParamCount; ParamCount + 2 when there is none.
int FirstCrossParamIndex(const std::vector<std::string>& args);
// FirstCrossParamIndex - 3 (never below 0).
int TextVarCount(const std::vector<std::string>& args);
// Arguments from FirstCrossParamIndex to the last.
int CrossVarCount(const std::vector<std::string>& args);

struct HostCommandLine {
  std::string DataFileName;
  std::vector<std::string> TextVariables;
  std::vector<std::string> CrossVariables;

  static HostCommandLine Parse(const std::vector<std::string>& args);

  // Matches every text and cross-tabulation variable to a field of the data
  // file regardless of letter case and replaces it by the field's own
  // spelling, so that exact comparisons later (".STR" lines,
  // IndexOfVariable) find it. Returns the error message for the user when a
  // variable is missing or unknown; empty when all were found.
  std::string ResolveVariables(const std::vector<std::string>& fieldNames);
};

// ---------------------------------------------------------------------------
// One host variable.
struct VariableInfo {
  std::string Name;              // at most 10 characters
  uint8_t TypeCode = 0;          // left 0 by the readers
  uint8_t Decimals = 0;          // ".STR" field 5
  uint8_t SpareFlag = 0;         // not used
  std::string MissingCode;       // field 6, at most 20 characters; empty when none
  std::string LowBound;          // field 8, at most 20 characters
  std::string HighBound;         // field 10, at most 20 characters
  uint8_t MissingBelowLow = 1;   // field 7
  uint8_t MissingAboveHigh = 1;  // field 9
  std::string Label;             // field 14 and the rest of the line
  std::vector<std::string> ValueLabels;  // "value = label" lines
  int32_t SharedLabelsIndex = -1;        // field 11
  uint8_t Flag12 = 0;                    // field 12, kept but not used
};

// The missing-value test of one variable with its texts converted once.
struct MissingRule {
  double code = MissingValue;
  double low = -1.6e307;
  double high = 1.7e308;
  bool belowLowIsMissing = true;
  bool aboveHighIsMissing = true;

  static MissingRule Of(const VariableInfo& info);
  // Missing when x is MissingValue, MissingInteger, the code, a bound, or
  // beyond a bound whose flag is set.
  bool IsMissing(double x) const;
};

class VariableInfoList {
 public:
  // Empties the list, then appends one record per field name, in order,
  // filled from "<data file>.STR" and "<data file>.VLB" (found regardless of
  // letter case). Missing files leave the records at their defaults. Lines
  // that cannot be used entirely (a bad number, a truncated block, a shared
  // label variable that does not exist) are used as far as they go; the
  // result describes what was skipped, one text per problem.
  std::vector<std::string> LoadVariableInfo(const std::filesystem::path& dataFileName,
                                            const std::vector<std::string>& fieldNames);
  // Reads one variable of another data file the same way and appends it.
  std::vector<std::string> AddVariableInfoFrom(const std::filesystem::path& dataFileName,
                                               const std::string& varName);

  // Position of the first record whose Name equals `name` exactly; -1 when none.
  int IndexOfVariable(std::string_view name) const;

  // Whether x is a missing value of the variable at `index`. A position
  // outside the list has the defaults of a variable without description.
  bool IsMissingValue(int index, double x) const;
  MissingRule MissingRuleOf(int index) const;

  // The label of a value, "Missing" for a missing value, else the value.
  std::string ValueLabelText(const std::string& value, std::string_view varName) const;
  // The value (in the general number format) whose label is `label`; the
  // label itself when no label matches or the variable is unknown.
  std::string ValueOfLabel(const std::string& label, std::string_view varName) const;
  // Fills `strings` with the variable's labels alone, or with lines
  // value TAB label; leaves it untouched when the variable is unknown.
  void GetValueLabels(std::string_view varName, std::vector<std::string>& strings, bool labelsOnly) const;

  void Clear();
  void Append(VariableInfo info);
  int Count() const { return static_cast<int>(items_.size()); }
  const VariableInfo& operator[](int index) const { return items_.at(static_cast<size_t>(index)); }
  const std::vector<VariableInfo>& Items() const { return items_; }

 private:
  std::vector<VariableInfo> items_;
  std::unordered_map<std::string, int> firstIndex_;
};

// Shows what the loading of the variable descriptions skipped, as one
// warning; nothing when the list is empty.
void ShowSkippedVariableInfo(UiServices& ui, const std::vector<std::string>& skipped);

// ---------------------------------------------------------------------------
// Writing the lines that the export and the classification add.

// The ".STR" header line of a file we create.
inline constexpr std::string_view StrFileHeader = "1111111";
// The ".STR" line of a new count or occurrence variable, or of a percentage
// variable; `appendTabs` adds the four TABs that the export in append mode
// and the classification write after the label.
std::string StrCountLine(std::string_view name, std::string_view label, bool appendTabs = false);
std::string StrPercentLine(std::string_view name, std::string_view label, bool appendTabs = false);
// A ".VLB" block: "NAME<TAB>n" and the value-label lines unchanged.
std::vector<std::string> VlbBlock(std::string_view name, const std::vector<std::string>& valueLabels);
// Appends lines to "<data file>.STR" (created with its header line when
// missing) or "<data file>.VLB", keeping every byte already there.
void AppendStrLines(const std::filesystem::path& dataFileName, const std::vector<std::string>& lines);
void AppendVlbLines(const std::filesystem::path& dataFileName, const std::vector<std::string>& lines);
// The bytes those two write, for a writer that puts them in place itself
// (with the data file, as one set). Throws FileError when the file exists
// and cannot be read.
std::string StrFileWithLines(const std::filesystem::path& dataFileName, const std::vector<std::string>& lines);
std::string VlbFileWithLines(const std::filesystem::path& dataFileName, const std::vector<std::string>& lines);
// "<data file>.STR" / ".VLB": the existing spelling when there is one.
std::filesystem::path HostMetadataPath(const std::filesystem::path& dataFileName, std::string_view extension);

// ---------------------------------------------------------------------------
// Numbers as the host writes them: optional sign, digits with "." as
// decimal separator, optional exponent, surrounding spaces allowed; no
// locale, no "inf" or "nan".
std::optional<double> ParseHostNumber(std::string_view text);

// Turns `name` into a dBASE field name (first 10 characters; from the
// second on everything but "0"-"9" and "A"-"Z" becomes "_") and tells
// whether it is valid (not empty and beginning with "A"-"Z").
bool MakeFieldName(std::string& name);

// ---------------------------------------------------------------------------
// The valid-case test of the count: whether the current record may be
// counted. Prepared once per count for a table (field positions and missing
// rules are looked up once), then asked once per record.
class CrossValueCheck {
 public:
  CrossValueCheck(const XbaseRecord& table, const VariableInfoList& variables,
                  const std::vector<std::string>& crossVariables, bool includeMissing);
  // Valid when missing values are included; otherwise invalid when some
  // cross-tabulation value is empty (or cannot be read) or is a number that
  // is missing for its variable. Text values that are not numbers, and
  // values of 30 characters or more, are valid.
  bool CaseHasValidCrossValues() const;

 private:
  struct Item {
    std::optional<int> field;
    MissingRule rule;
  };
  const XbaseRecord& table_;
  std::vector<Item> items_;
  bool includeMissing_;
};

// ---------------------------------------------------------------------------
// The status panel text of the record count: "<kept>/<total> records",
// then " (" + filter text + ")" when a case filter with a text is active
// (an empty one adds nothing); the filter
// text is the filter expression, the category filter text, or both joined by
// " && ". `text` is what the panel shows ("&&" shows as "&"); `hint` is the
// same between two spaces.
struct RecordCountPanel {
  std::string text;
  std::string hint;
};
RecordCountPanel ShowRecordCount(uint32_t keptRecords, uint32_t recordCount, bool filterActive,
                                 const std::string& filterExpression, const std::string& categoryFilterText);

}  // namespace lexi
