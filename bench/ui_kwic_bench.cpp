// The keyword-in-context dialog's work on large listings.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 2 ui_kwic_bench [ROWS]
//
// Sorts ROWS synthetic rows (default 1,000,000) by each sort item, appends
// a listing of 100,000 rows to a report file, and builds a formatted
// report of 10,000 rows in the report window's editor. Prints the times.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/KwicGrid.h"
#include "analysis/KwicListing.h"
#include "analysis/KwicReport.h"
#include "analysis/ui/ReportDialog.h"
#include "bench/BenchUtil.h"
#include "engine/Tokenizer.h"
#include "engine/UiServices.h"
#include "platform/Folders.h"

namespace fs = std::filesystem;

namespace kwic_ui_bench {

using lexi::bench::Clock;
using lexi::bench::Rng;
using lexi::bench::Seconds;

const char* const kWords[] = {"the",   "cat",    "sat",  "on",    "mat",   "while", "dog",   "ran",   "far",
                              "away",  "from",   "home", "under", "blue",  "sky",   "snow",  "fell",  "again",
                              "quiet", "river",  "town", "road",  "night", "day",   "light", "stone", "green"};
constexpr size_t kWordCount = sizeof(kWords) / sizeof(kWords[0]);

// Joins n words drawn from kWords with single spaces and no leading or trailing space; n = 0 gives
// an empty string.
std::string Words(Rng& rng, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    if (i) s += ' ';
    s += kWords[rng.Next() % kWordCount];
  }
  return s;
}

// Each row is drawn from one Rng, so the rows depend only on n and on that generator.
std::vector<lexi::KwicRow> MakeRows(size_t n) {
  Rng rng;
  std::vector<lexi::KwicRow> rows(n);
  for (size_t i = 0; i < n; ++i) {
    lexi::KwicRow& r = rows[i];
    // Case numbers fall in 1..200,000, so a million rows repeat case numbers and the case-number
    // sort meets many ties.
    r.RecNo = static_cast<uint32_t>(1 + rng.Next() % 200000);
    // Only the first four words, "the", "cat", "sat" and "on", serve as keywords.
    r.Keyword = kWords[rng.Next() % 4];
    r.Left = Words(rng, 8);
    r.Right = Words(rng, 8);
    // rng % 20001 gives 0..20000, so v runs from -100.00 to 100.00; for example 12345 gives 123.45
    // - 100 = 23.45, which std::to_string writes as "23.450000".
    const double v = static_cast<double>(rng.Next() % 20001) / 100.0 - 100.0;
    r.Cross = {std::to_string(v), rng.Next() % 2 ? "North" : "South"};
    r.Variable = rng.Next() % 2 ? "TEXT" : "NOTE";
  }
  return rows;
}

}  // namespace kwic_ui_bench

int main(int argc, char** argv) {
  using namespace kwic_ui_bench;
  QApplication app(argc, argv);
  const size_t n = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1'000'000;
  // Two cross variables, only the second with value labels, plus several text variables;
  // KwicSortItems derives the list of sort items from this shape.
  lexi::KwicGridShape shape;
  shape.CrossVariables = {"X", "REGION"};
  shape.CrossHasLabels = {false, true};
  shape.SeveralTextVariables = true;
  const std::vector<lexi::KwicRow> rows = MakeRows(n);
  lexi::Tokenizer words;
  const std::vector<std::string> items = lexi::KwicSortItems(shape);
  std::printf("sorting %zu rows (one core as given by taskset)\n", n);
  // Each sort item is timed on its own with wall and CPU time, and the first row of the order is
  // printed.
  for (size_t item = 0; item < items.size(); ++item) {
    const auto start = Clock::now();
    const double cpu = lexi::bench::CpuSeconds();
    const std::vector<size_t> order = lexi::KwicSortOrder(rows, static_cast<int>(item), shape, words);
    std::printf("  %-22s %6.3f s, CPU %6.3f s (first row %zu)\n", items[item].c_str(), Seconds(start), lexi::bench::CpuSeconds() - cpu, order.front());
  }

  lexi::PrivateTempFolder temp;
  // The listing and the report take at most the first 100,000 rows, fewer when ROWS is smaller.
  const std::vector<lexi::KwicRow> listed(rows.begin(), rows.begin() + std::min<size_t>(rows.size(), 100'000));
  std::vector<size_t> order(listed.size());
  // An identity order lists the rows as made, so no sorting falls inside the timed save.
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  {
    const fs::path out = temp.path() / "LEXITUNE.OUT";
    lexi::KwicGridSource grid(listed, order, shape, {});
    const auto start = Clock::now();
    lexi::SaveKwicGrid(out, grid, "Key-Word-in-context for CAT sorted by case number", "", true);
    // The file size is read after the save returns, so the megabytes printed are those the listing
    // wrote.
    std::printf("listing of %zu rows appended: %.3f s (%.1f MB)\n", listed.size(), Seconds(start),
                static_cast<double>(fs::file_size(out)) / 1e6);
  }
  {
    // The report takes only the first 10,000 entries of the listing's order.
    std::vector<size_t> some(order.begin(), order.begin() + std::min<size_t>(order.size(), 10'000));
    lexi::SilentUiServices ui;
    lexi::TReportDlg report(ui);
    const auto start = Clock::now();
    // Clearing the editor's text is inside the timed span, as is loading the built document into
    // the editor.
    report.ClearText();
    lexi::KwicReportInput in;
    in.Rows = &listed;
    in.Order = &some;
    in.Shape = &shape;
    // The rule is kept in a named local because in.Words holds its address for the whole of
    // BuildKwicReport.
    const lexi::WordRule rule = words.WordCutRule();
    in.Words = &rule;
    lexi::BuildKwicReport(report.Doc, in);
    report.LoadEditor();
    std::printf("formatted report of %zu rows built and shown in the editor: %.3f s (%zu paragraphs)\n",
                some.size(), Seconds(start), report.Doc.Document.paragraphs.size());
  }
  return 0;
}
