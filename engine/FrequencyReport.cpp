/*
 * Builds the keyword frequency report as text lines and writes it as the host output file in the
 * program folder. FrequencyReportLines gives the title, the options and the optional statistics,
 * and GridOutputLines lays a grid out in pages of 15 data columns. The Append functions reread the
 * file, add a blank line and the new lines, and rewrite it whole. WriteFrequencyReport asks which
 * parts to write and saves the options. It then writes every chosen part into an AtomicFileWriter
 * work file and commits it only when all parts succeeded. Failures surface as FileError naming the
 * report file.
 */
#include "engine/FrequencyReport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>

#include "engine/NumberFormat.h"
#include "engine/UiHelpers.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "platform/PathLookup.h"
#include "platform/TextFile.h"

namespace fs = std::filesystem;

namespace lexi {

namespace freqreport_impl {

constexpr const char* kHostOutputName = "LEXITUNE.OUT";
constexpr size_t kColumnsPerPage = 15;

// Strings of different lengths differ at once; otherwise each byte pair is compared through
// cp1252::ToUpper.
bool SameNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (cp1252::ToUpper(static_cast<unsigned char>(a[i])) != cp1252::ToUpper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// A whole number as the report prints it: rounded half to even.
std::string Rounded(double x) {
  // nearbyint follows the current rounding mode, which is half to even by default, so 2.5 prints 2
  // and 3.5 prints 4.
  return std::to_string(static_cast<long long>(std::nearbyint(x)));
}

// FormatNumber(10, 1, x) without its surrounding spaces, with the leading
// zero kept; blank when the ratio has no denominator.
std::string Ratio(double numerator, double denominator) {
  // With no valid cases, "Words per case" and "Included words per record" stay blank.
  if (denominator == 0) return {};
  return TrimSpaces(FormatNumber(10, 1, numerator / denominator, false));
}

std::string StatLine(const char* leftLabel, const std::string& left, const char* rightLabel,
                     const std::string& right) {
  // The left value is padded to 10 so that the right-hand labels line up down the block.
  return std::string(leftLabel) + PadRight(left, 10) + rightLabel + right;
}

// Rows may be shorter than the grid, and a missing cell prints empty.
std::string Cell(const std::vector<std::string>& row, size_t column) {
  return column < row.size() ? row[column] : std::string();
}

std::vector<std::string> ExistingLines(const fs::path& file) {
  std::error_code ec;
  // A missing file, or one whose existence cannot be checked, gives no lines, so appending starts
  // a new file. A file that exists but cannot be read raises FileError with its name.
  if (!fs::exists(file, ec)) return {};
  try {
    return ReadTextLines(file);
  } catch (const FileError&) {
    throw FileError("The report file " + file.string() + " cannot be read.");
  }
}

}  // namespace freqreport_impl

fs::path HostOutputFile(const fs::path& programFolder) {
  return ResolvePathNoCase(programFolder, freqreport_impl::kHostOutputName);
}

void DeleteHostOutputFile(const fs::path& programFolder) {
  std::error_code ec;
  std::vector<fs::path> found;
  // Every name equal to LEXITUNE.OUT regardless of case is collected first and removed after the
  // scan, so the directory is not changed while it is iterated. An unreadable folder and failed
  // removals are passed over silently.
  for (fs::directory_iterator it(programFolder, ec), end; !ec && it != end; it.increment(ec))
    if (freqreport_impl::SameNoCase(it->path().filename().string(), freqreport_impl::kHostOutputName))
      found.push_back(it->path());
  for (const auto& p : found) fs::remove(p, ec);
}

std::vector<std::string> FrequencyReportLines(const std::vector<std::string>& textVariables,
                                              const AnalysisOptions& options, const FrequencyReportTotals& totals,
                                              bool withStatistics) {
  using namespace freqreport_impl;
  std::vector<std::string> lines;
  // The variable names follow one another with no separator.
  std::string title = "KEYWORD FREQUENCY ANALYSIS: ";
  for (const auto& v : textVariables) title += v;
  lines.push_back(title);
  // The embedded CRLFs put blank lines around "Options" once the lines are written.
  lines.push_back("\r\n Options\r\n");
  // A list that is on but names no file is no list.
  auto list = [](bool on, const std::string& file) { return on && !file.empty() ? file : std::string("None"); };
  lines.push_back("   Categorization list: " + list(options.SubstitutionActive, options.ChangeL));
  lines.push_back("    Exclusion list: " + list(options.ExclusionActive, options.ExclusionL));
  if (options.InBraces) lines.push_back("    Words within braces have been excluded");
  if (options.IgnoreBracket) lines.push_back("    Words within bracket have been excluded");
  if (options.InBracket) lines.push_back("    Only words within square brackets have been included");
  if (options.ProcessNumeric) lines.push_back("    Process numeric characters");
  if (!options.ValidChar2.empty()) lines.push_back("    Valid characters: " + options.ValidChar2);
  // A SkipSize of 10 prints "1/10".
  if (options.SampleOnly) lines.push_back("    Random sample of cases: 1/" + std::to_string(options.SkipSize));
  lines.push_back("");

  if (withStatistics) {
    const auto& t = totals;
    const double cases = static_cast<double>(t.ValidCaseCount);
    lines.push_back(" Word Count Statistics\r\n");
    // Double totals go through Rounded, and integer counts through to_string.
    lines.push_back(StatLine("          Total words processed: ", Rounded(t.TotalWordsRead),
                             "           Number of cases: ", std::to_string(t.ValidCaseCount)));
    lines.push_back(StatLine("           Total words excluded: ", Rounded(t.ExcludedWordsCount),
                             "            Words per case: ", Ratio(t.TotalWordsRead, cases)));
    lines.push_back(StatLine("            Total words changed: ", std::to_string(t.CategorizedCount),
                             " Included words per record: ", Ratio(t.ProcessedWords, cases)));
    lines.push_back(StatLine("           Total words included: ", Rounded(t.IncludedWordTotal),
                             "           Processing time: ",
                             TrimSpaces(FormatNumber(10, 1, t.ProcessingSeconds, false))));
    // Words per second stays blank when no processing time was recorded, which avoids dividing by
    // zero.
    lines.push_back(StatLine("      Number of different words: ", std::to_string(t.IncludedWordCount),
                             "          Words per second: ",
                             t.ProcessingSeconds > 0 ? Rounded(t.TotalWordsRead / t.ProcessingSeconds) : ""));
  }
  return lines;
}

std::vector<std::string> GridOutputLines(const ReportGrid& grid, const std::string& title,
                                         const std::string& subtitle) {
  using namespace freqreport_impl;
  size_t columns = 0;
  for (const auto& row : grid) columns = std::max(columns, row.size());
  // Column 0 holds the row labels and is repeated on every page.
  const size_t dataColumns = columns > 0 ? columns - 1 : 0;
  // Each page takes 15 data columns, with at least one page. For example, 32 columns give 31 data
  // columns on 3 pages: columns 1-15, 16-30 and 31.
  const size_t pages = std::max<size_t>(1, (dataColumns + kColumnsPerPage - 1) / kColumnsPerPage);

  std::vector<std::string> lines{title, ""};
  for (size_t p = 0; p < pages; ++p) {
    // Page headers appear only when there is more than one page, with a blank line between pages.
    if (pages > 1) {
      if (p > 0) lines.push_back("");
      lines.push_back("    Page " + std::to_string(p + 1) + " of " + std::to_string(pages) + "\r\n");
    }
    if (!subtitle.empty()) {
      lines.push_back(" " + subtitle);
      lines.push_back("");
    }
    const size_t first = 1 + p * kColumnsPerPage;
    const size_t last = std::min(columns, first + kColumnsPerPage);
    for (size_t r = 0; r < grid.size(); ++r) {
      std::string line = RightAlign(Cell(grid[r], 0), 15);
      for (size_t c = first; c < last; ++c) {
        std::string cell = TrimSpaces(Cell(grid[r], c));
        // Header cells are centred in 10 and data cells are right-aligned in 7 plus 3 spaces, also
        // 10, so each header sits over its numbers.
        line += r == 0 ? CenterText(cell, 10) : RightAlign(cell, 7) + "   ";
      }
      lines.push_back(line);
      // A blank line follows the header row only.
      if (r == 0) lines.push_back("");
    }
  }
  return lines;
}

// Failures are raised again with the file's name and the original message.
void WriteHostOutputFile(const fs::path& file, const std::vector<std::string>& lines) {
  try {
    WriteTextLines(file, lines);
  } catch (const FileError& e) {
    throw FileError("The report file for the host cannot be written: " + file.string() + " (" + e.what() + ")");
  }
}

void AppendLinesToOutput(const fs::path& file, std::vector<std::string> added) {
  std::vector<std::string> lines = freqreport_impl::ExistingLines(file);
  std::error_code ec;
  // The separating blank line is added only when the file already existed, even if it was empty.
  if (fs::exists(file, ec)) lines.push_back("");
  lines.reserve(lines.size() + added.size());
  for (auto& l : added) lines.push_back(std::move(l));
  WriteHostOutputFile(file, lines);
}

void AppendGridToOutput(const fs::path& file, const ReportGrid& grid, const std::string& title,
                        const std::string& subtitle) {
  AppendLinesToOutput(file, GridOutputLines(grid, title, subtitle));
}

std::vector<CheckChoice> FrequencyReportChoices(const ReportCaptions& c, const ReportExtras& extras) {
  // The frequency label says "keywords" only when Show is "Included".
  const bool included = c.Show == "Included";
  std::string label2 = c.Show + (included ? " keywords sorted by " : " words sorted by ") + c.SortWordList;
  std::string label1 = c.KwicWord + " sorted by " + c.KwicOrder;
  std::string label3 = c.CrossValue + " by " + c.CrossWith + " sorted by " + c.SortTableList + " (" +
                       c.DisplayStat + ")";
  std::vector<CheckChoice> choices(5);
  // Never shown: the statistics are always written.
  choices[kSaveLexitune] = {"Keyword frequency statistics", true, true, true};
  choices[kSaveFrequencyMatrix] = {"Current frequency matrix:", true, true, false, label2};
  // The crosstab entry is preset only when a crosstab is ready and a saver is supplied.
  choices[kSaveCrossMatrix] = {"Current crosstabulation matrix:", false,
                               extras.CrosstabReady && static_cast<bool>(extras.SaveCrossMatrix), false, label3};
  choices[kSaveKwic] = {"Current keyword-in-context matrix:", false, static_cast<bool>(extras.SaveKwic), false,
                        label1};
  const bool dendrogram = static_cast<bool>(extras.AppendDendrogram);
  // Never shown: checked exactly when a dendrogram was computed.
  choices[kOutputDendrogram] = {"Keyword dendrogram", dendrogram, dendrogram, true};
  return choices;
}

bool WriteFrequencyReport(const fs::path& hostOutputFile, const FrequencyReportInput& input,
                          const AnalysisOptions& options, const std::function<void()>& saveOptions, UiServices& ui) {
  ui.SetStatusText("Total Word > 0");
  auto chosen = ui.ChooseChecks(CheckDialog(kOutputDialogCaption, kOutputGroupCaption, kOutputDialogHelpTopic),
                                FrequencyReportChoices(input.Captions, input.Extras));
  // A cancelled dialog writes nothing and does not save the options.
  if (!chosen) return false;
  // A choice beyond the returned list counts as unchecked.
  auto on = [&](ReportChoice c) { return static_cast<size_t>(c) < chosen->size() && (*chosen)[c]; };
  if (saveOptions) saveOptions();

  // The whole report is made in a work file of the program folder and put
  // in place at once: a failure of any part leaves no report at all.
  const auto cannotWrite = [&](const FileError& e) {
    return FileError("The report file for the host cannot be written: " + hostOutputFile.string() + " (" +
                     e.what() + ")");
  };
  // The writer is held in an optional so that a failure to create it can be raised with the
  // report's name.
  std::optional<AtomicFileWriter> work;
  try {
    work.emplace(hostOutputFile);
  } catch (const FileError& e) {
    throw cannotWrite(e);
  }
  const fs::path report = work->ReleaseWorkPath();
  try {
    // The header and statistics start the work file; the other parts are appended to it, and only
    // when some words were processed.
    WriteHostOutputFile(report, FrequencyReportLines(input.TextVariables, options, input.Totals, on(kSaveLexitune)));
    if (input.Totals.ProcessedWords > 0) {
      const auto& c = input.Captions;
      if (on(kSaveFrequencyMatrix))
        AppendGridToOutput(report, input.FrequencyGrid,
                           " Frequency table of " + c.Show + " words sorted by " + c.SortWordList, "");
      // The dendrogram part also needs its appender supplied, whatever the choice says.
      if (on(kOutputDendrogram) && input.Extras.AppendDendrogram) input.Extras.AppendDendrogram(report);
      if (on(kSaveCrossMatrix) && input.Extras.CrosstabReady && input.Extras.SaveCrossMatrix)
        input.Extras.SaveCrossMatrix(report, " " + c.CrossValue + " by " + c.CrossWith + " sorted by " +
                                                 c.SortTableList + " (" + c.DisplayStat + ")");
      if (on(kSaveKwic) && input.Extras.SaveKwic) input.Extras.SaveKwic(report);
    }
  } catch (const FileError& e) {
    // The parts name the work file; the user knows the report's own name.
    std::string text = e.what();
    // Every occurrence of the work path in the message is replaced.
    for (size_t at; (at = text.find(report.string())) != std::string::npos;)
      text.replace(at, report.string().size(), hostOutputFile.string());
    throw FileError(text);
  }
  try {
    // The report reaches its own name only here, after every part has been written.
    work->Commit();
  } catch (const FileError& e) {
    throw cannotWrite(e);
  }
  return true;
}

}  // namespace lexi
