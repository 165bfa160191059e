#pragma once
// The report file for the host, "LEXITUNE.OUT" in the program folder: the
// keyword frequency statistics written anew at Close, and any result grid
// appended to it as pages of fixed-width text. cp1252, CRLF line ends,
// numbers with "." as decimal separator whatever the process locale.
//
// The output dialog is shown through UiServices::ChooseChecks; which of its
// choices are available, their labels and which are hidden is decided here
// (FrequencyReportChoices), so the window only shows them.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/AnalysisOptions.h"
#include "engine/UiServices.h"

namespace lexi {

// "LEXITUNE.OUT" in the program folder: the existing spelling when there is
// one, else that name.
std::filesystem::path HostOutputFile(const std::filesystem::path& programFolder);
// Deletes every file of the program folder named "LEXITUNE.OUT" in any
// letter case, so the host never reads an earlier run's report. Errors are
// ignored (a file that cannot be removed is left).
void DeleteHostOutputFile(const std::filesystem::path& programFolder);

// The totals the report shows, as the last count and frequency table left
// them.
struct FrequencyReportTotals {
  double TotalWordsRead = 0;
  int64_t ValidCaseCount = 0;
  double ExcludedWordsCount = 0;  // weighted like TotalWordsRead
  int64_t CategorizedCount = 0;
  double ProcessedWords = 0;
  double IncludedWordTotal = 0;
  int64_t IncludedWordCount = 0;
  double ProcessingSeconds = 0;
};

// A result grid as text: row 0 the header, column 0 the row labels.
using ReportGrid = std::vector<std::vector<std::string>>;

// The lines of the statistics part of the report (without the grids): the
// title with the text variables' names joined without separator, the
// options block (a list that is on but names no file reads "None"), and with withStatistics the word count statistics. A
// ratio whose denominator is 0 (no valid case, a count too fast to time) is
// left blank.
std::vector<std::string> FrequencyReportLines(const std::vector<std::string>& textVariables,
                                              const AnalysisOptions& options, const FrequencyReportTotals& totals,
                                              bool withStatistics);

// The lines a grid adds to the report: the title, then pages of 15 data
// columns each repeating column 0, each optionally headed by the subtitle.
std::vector<std::string> GridOutputLines(const ReportGrid& grid, const std::string& title,
                                         const std::string& subtitle);

// Writes the lines as the report file, replacing what it held. Throws
// FileError with a message that names the file when it cannot be written.
void WriteHostOutputFile(const std::filesystem::path& file, const std::vector<std::string>& lines);
// Appends lines to the report file, after an empty line when the file
// exists (the file is read and written anew, whole or not at all). Throws
// FileError like WriteHostOutputFile.
void AppendLinesToOutput(const std::filesystem::path& file, std::vector<std::string> lines);
// Appends a grid to the report file: its lines, after an empty line when the
// file exists. Throws FileError like WriteHostOutputFile.
void AppendGridToOutput(const std::filesystem::path& file, const ReportGrid& grid, const std::string& title,
                        const std::string& subtitle);

// The texts of the choices the labels of the output dialog are made of.
struct ReportCaptions {
  std::string Show;           // the `Show` choice: "All", "Included", "Leftover"
  std::string SortWordList;   // the frequency table's sort choice
  std::string KwicWord;       // the key-word-in-context word
  std::string KwicOrder;      // its sort choice
  std::string CrossValue;     // "Keyword frequency" or "Case occurrence"
  std::string CrossWith;      // the crosstab variable
  std::string SortTableList;  // the crosstab's sort choice
  std::string DisplayStat;    // the crosstab's statistic choice
};

// What the other outputs of the dialog can offer. A writer that is not
// there leaves its choice unavailable.
struct ReportExtras {
  // The crosstab is built (`CrosstabReady`); its writer appends the grid
  // with the given title (the crosstab's grid can be very wide, so it is
  // turned into text only when chosen).
  bool CrosstabReady = false;
  std::function<void(const std::filesystem::path&, const std::string& title)> SaveCrossMatrix;
  std::function<void(const std::filesystem::path&)> SaveKwic;        // set when a list exists
  std::function<void(const std::filesystem::path&)> AppendDendrogram;  // set when one was computed
};

// The output dialog: its caption, its group and its help topic (shared with
// the add-words dialog).
inline constexpr const char* kOutputDialogCaption = "Output Dialog";
inline constexpr const char* kOutputGroupCaption = "Output to TABULON notebook";
inline constexpr int kOutputDialogHelpTopic = 2;

// The output dialog's choices, in order: SaveLexitune, SaveFrequencyMatrix,
// SaveCrossMatrix, SaveKwic, OutputDendrogram.
enum ReportChoice { kSaveLexitune, kSaveFrequencyMatrix, kSaveCrossMatrix, kSaveKwic, kOutputDendrogram };
std::vector<CheckChoice> FrequencyReportChoices(const ReportCaptions& captions, const ReportExtras& extras);

// Everything the report is made of.
struct FrequencyReportInput {
  std::vector<std::string> TextVariables;
  FrequencyReportTotals Totals;
  ReportGrid FrequencyGrid;
  ReportCaptions Captions;
  ReportExtras Extras;
};

// The output step of Close: shows the output dialog; on OK calls
// saveOptions, writes the report file anew and appends the chosen outputs.
// Returns false when the dialog was cancelled (the file is left as it was).
// Throws FileError when the report file cannot be written.
bool WriteFrequencyReport(const std::filesystem::path& hostOutputFile, const FrequencyReportInput& input,
                          const AnalysisOptions& options, const std::function<void()>& saveOptions, UiServices& ui);

}  // namespace lexi
