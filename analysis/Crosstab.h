#pragma once
// The crosstab: keywords (rows, in the order of the keyword list) by groups
// (columns): the values of a cross-tabulation variable, the cases, the text
// variables, or the keywords themselves ("<other keywords>", co-occurrence),
// tabulated from the per-case keyword records; then, per keyword, the chosen
// association statistic with its probability, and the cell texts of the
// crosstab grid (counts or percentages, headings, statistic columns).
//
// `CrosstabState` holds what the main window keeps for the crosstab:
// `CrosstabMatrix`, `CrossGroupList`, the flags `CrosstabBusy`,
// `CrosstabReady` and `StatisticsCached`, and the statistic of every keyword.
// The window calls `BuildCrosstab` and `ComputeCrosstabStatistics` with the
// run's data (`CrosstabInput`) and the page's choices (`CrosstabChoices`),
// then shows `GridRowCount` x `GridColCount` cells from `CellText` (computed
// on demand: a table by cases can be very wide).
//
// Choices of the value and the groups:
//   - every valid case of the case table counts once, with its own group
//     (also when cleaning the word list removed its keyword rows); the
//     value of a keyword in a case sums all its records in the case (text
//     variables, occurrence units), or is 1 when it has any ("Case
//     occurrence");
//   - "<other keywords>" counts, per case, every ordered pair of the case's
//     keywords once (1, or the product of their frequencies in the case);
//   - "<variables>" with "Case occurrence" counts a keyword once per case and
//     text variable.
// Statistics (cross variables only): chi-square and the likelihood ratio
// from the keyword's row of the matrix, over every group of the variable;
// F, the ordinal measures and the correlations from the keyword's value per
// case against the case's value of the variable, over the cases whose value
// is not empty. A variable with text values gets chi-square and the
// likelihood ratio only.
// Agreement ("<variables>" with more than one text variable): one
// coefficient per keyword between the text variables, in a last column
// (AgreementStatistics.h); computed anew on every statistics pass.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analysis/CrosstabTable.h"
#include "engine/CaseRecords.h"
#include "engine/Matrices.h"
#include "engine/Probability.h"
#include "engine/WordLists.h"

namespace lexi {

class UiServices;
class VariableInfoList;

// Items of `TForm1.StatType`.
enum class StatisticType : int {
  None = 0,
  ChiSquare = 1,
  LikelihoodRatio = 2,
  StudentF = 3,
  TauA = 4,
  TauB = 5,
  TauC = 6,
  SomersD = 7,
  SomersDxy = 8,
  SomersDyx = 9,
  Gamma = 10,
  SpearmanRho = 11,
  PearsonR = 12,
};
inline constexpr int kStatisticTypeCount = 13;
// The grid heading of a statistic ("Chi2", "G2", "F", "Tau-a", ..., "r");
// "" for None.
std::string_view StatisticHeading(int statType);
// "P (1-tail)" when statType is above 3 and one tail is chosen, else "P (2-tails)".
std::string_view ProbabilityHeading(int statType, bool oneTail);
// Whether the P shown for a statistic type is doubled with two tails (the
// ordinal and correlation types, above 3).
inline bool TwoTailsDoubles(int statType) { return statType > 3; }

// The crosstab page's choices that the build and the statistics read.
struct CrosstabChoices {
  int CrossWithIndex = 0;  // 0 "<other keywords>", 1 "<cases number>", 2.. variables, last "<variables>"
  int ValueKind = 0;       // `TForm1.Lexitune`: 0 "Keyword frequency", 1 "Case occurrence"
  int DisplayStat = 0;     // 0 count, 1 row, 2 column, 3 total percent, 4 words or cases, 5 category
  int StatType = 0;        // StatisticType
  bool OneTail = false;    // `TForm1.OneTail` (else two tails)
  bool RelFreq = true;     // `TForm1.RelFreq`: relative frequencies for F, ordinal and correlations
  int PctDecimals = 1;     // the percentage-decimals box
  int AgreeType = 0;       // `TForm1.AgreeType` (AgreementType) while its box is shown

  bool Occurrence() const { return ValueKind == 1; }
};

// What the crosstab reads from the run.
struct CrosstabInput {
  const CaseRecordStore* Store = nullptr;  // the per-case records of the last count
  StringList* KeywordFreqList = nullptr;   // rows; slots 3 and 4 receive the statistic
  double ProcessedWords = 0;               // words read by the last count
  std::vector<std::string> TextVariables;  // names, in command-line order
  std::vector<std::string> CrossVariables;
  const VariableInfoList* Variables = nullptr;  // value labels (none: values shown as they are)
  UiServices* Ui = nullptr;                // progress, Stop, event pumping (none: silent)
  TeststatState* Teststat = nullptr;       // DropLeadingZero is cleared by a build
};

// The statistic of one keyword: the explicit "has value" flag beside the
// value and its one-tailed (or upper-tail) P.
struct KeywordStatistic {
  bool HasValue = false;
  double Value = 0;
  double P = 1;
};

class CrosstabState {
 public:
  // ---- Shared state of the crosstab ----
  bool CrosstabBusy = false;
  bool CrosstabReady = false;
  bool StatisticsCached = false;
  // keywords x groups (square for "<other keywords>"); none before the
  // first build. Sparse for "<cases number>", dense for the other choices;
  // read it only through CrosstabTable's interface.
  std::unique_ptr<CrosstabTable> CrosstabMatrix;
  TS_StringList CrossGroupList;
  CrossGroups Groups;  // the typed groups behind CrossGroupList
  // How the table by cases is stored (sparse; dense gives the same cells
  // and serves as the comparison).
  CrosstabTable::Storage ByCasesStorage = CrosstabTable::Storage::Sparse;
  // The run clock of the last build (the status line's elapsed time).
  std::chrono::steady_clock::time_point StartTime{}, EndTime{};

  // ---- The passes ----
  // The whole build (tabulation, then ComputeCrosstabStatistics). Does
  // nothing when no word was processed or a build runs. Whatever happens,
  // ends with CrosstabBusy clear. CrosstabReady is set only when the
  // tabulation and the statistics end complete: a Stop or an error leaves
  // the table as far as it was filled (the grid shows it), with
  // CrosstabReady and StatisticsCached clear, so that the readers of the
  // matrix do not open on a partial table and the next call builds anew.
  void BuildCrosstab(const CrosstabInput& in, const CrosstabChoices& choices);
  // The statistic columns, the statistic cache (slots 3 and 4 of the
  // keyword list and Statistic()), then the percent display. refresh first
  // rebuilds the groups. With StatisticsCached, shows the cached results.
  // On a table that a Stop or an error left partial, builds the whole
  // table instead. Sets CrosstabReady when it ends complete, clears it and
  // StatisticsCached when stopped or failed.
  void ComputeCrosstabStatistics(const CrosstabInput& in, const CrosstabChoices& choices, bool refresh);

  // Removes rows (1-based, of the table as built) from the table, the grid
  // and the statistics; the keyword list is the caller's.
  void RemoveRows(std::span<const int> rows);

  // ---- Results ----
  // The statistic of the keyword in row r (1-based) of the last pass.
  const KeywordStatistic& Statistic(int row) const;
  // The cached statistic of a keyword; nullptr when none.
  const KeywordStatistic* CachedStatistic(std::string_view keyword) const;
  // The keyword of every row, in the order of the table as built.
  const std::vector<std::string>& RowLabels() const { return rowLabels_; }
  // Whether the grid has the statistic and probability columns.
  bool ShowsStatistic() const { return showStatistic_; }
  // The agreement type of the grid's agreement column; 0 when it has none.
  int ShownAgreement() const { return agreeType_; }

  // ---- The grid ----
  // Keywords + 1 rows (2 with no keyword); groups + 1 columns, + 2 more
  // with a statistic, + 1 with an agreement coefficient.
  int GridRowCount() const;
  int GridColCount() const;
  // Row 0: headings; column 0: keywords; then the count or percent cells
  // ("" when the count rounds to 0), the statistic and its P.
  std::string CellText(int row, int col) const;
  // Every cell, row by row.
  std::vector<std::vector<std::string>> GridTexts() const;

  // A keyword taken out of `KeywordFreqList` outside a count: its first row
  // goes with its matrix row and statistic, and with "<other keywords>"
  // also its column (matrix, heading, group), so the table stays in step
  // with the list. Nothing happens when no row has that label.
  void RemoveKeyword(std::string_view keyword);

 private:
  // Each returns false when a Stop ended it early.
  bool Tabulate(const CrosstabInput& in, const CrosstabChoices& choices);
  bool StatisticsPass(const CrosstabInput& in, const CrosstabChoices& choices, bool refresh);
  bool ComputeStatistics(const CrosstabInput& in, const CrosstabChoices& choices);
  // The agreement coefficient of every keyword between the text variables
  // (the table by "<variables>"), into the statistic slots and the last
  // column. Computed anew on every statistics pass, whatever
  // StatisticsCached says; no progress and no Stop (one pass over the
  // records, then one short computation per keyword).
  void AgreementPass(const CrosstabInput& in, const CrosstabChoices& choices);
  std::string AgreementText(double value) const;
  // The keyword list's index of row r (0-based) as built; -1 when it left the list.
  int ListIndexOf(const StringList& list, int r) const;
  void PrepareDisplay(const CrosstabInput& in, const CrosstabChoices& choices);
  // The row, total and column-sum denominators of the percent display.
  void ComputeTableDenominators();
  std::string CountText(int row, int col) const;

  // Built with the table.
  std::vector<std::string> rowLabels_;   // keyword of each row
  std::vector<std::string> headings_;    // heading of each group column
  bool built_ = false;
  bool tableComplete_ = false;  // the last tabulation ran to its end
  // The statistic columns.
  bool showStatistic_ = false;
  int agreeType_ = 0;
  int agreementDecimals_ = 1;
  int statType_ = 0;
  bool oneTail_ = false;
  bool dropLeadingZero_ = false;
  std::vector<KeywordStatistic> rowStatistics_;
  std::unordered_map<std::string, KeywordStatistic> cache_;
  // The percent display.
  int displayStat_ = 0;
  bool occurrence_ = false;
  std::string percentFormat_ = "%3.1f%%";
  std::vector<double> rowDenominator_, colDenominator_;
  double totalDenominator_ = 0;
};

// ---- Output for the host ----

// The title of the crosstab in the report: " " + value kind + " by " +
// crosstab variable + " sorted by " + sort choice + " (" + display choice + ")".
std::string CrossMatrixTitle(std::string_view valueKind, std::string_view crossWith, std::string_view sortBy,
                             std::string_view display);
// Appends the crosstab grid to the host report `hostOutputFile`
// ("LEXITUNE.OUT") in the report's grid layout (AppendGridToOutput). Throws FileError when it cannot be read or written.
void SaveCrossMatrix(const std::filesystem::path& hostOutputFile, const std::vector<std::vector<std::string>>& grid,
                     std::string_view title);

}  // namespace lexi
