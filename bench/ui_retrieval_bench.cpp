// The keyword retrieval dialog on long hit lists.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 2 ui_retrieval_bench [HITS] [REPORTED]
//
// Fills the hit grid's model with HITS paragraph hits (default 100,000),
// fits it, and paints its top and bottom; then writes the retrieved
// segments report of REPORTED document hits (default 1,000) read from a
// data file of memo texts. Prints the times.
#include <QApplication>
#include <QScrollBar>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/ui/KeywordRetrieveDialog.h"
#include "analysis/ui/ReportDialog.h"
#include "bench/BenchUtil.h"
#include "engine/UiServices.h"
#include "platform/DbfTable.h"
#include "platform/Folders.h"

namespace retrieval_ui_bench {

using lexi::bench::Clock;
using lexi::bench::Rng;
using lexi::bench::Seconds;

const char* const kWords[] = {"the",  "cat",  "sat",   "on",   "mat",   "while", "dog",  "ran",  "far",
                              "away", "from", "home",  "snow", "fell",  "again", "road", "night", "day"};
constexpr size_t kWordCount = sizeof(kWords) / sizeof(kWords[0]);

// Every fifteenth gap is ".\r\n" rather than a space, so 30 words give two lines and 400 words
// give 27.
std::string Words(Rng& rng, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    if (i) s += (i % 15 == 0) ? ".\r\n" : " ";
    s += kWords[rng.Next() % kWordCount];
  }
  return s;
}

}  // namespace retrieval_ui_bench

int main(int argc, char** argv) {
  using namespace retrieval_ui_bench;
  QApplication app(argc, argv);
  // HITS and REPORTED default to 100,000 and 1,000.
  const size_t hits = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100'000;
  const size_t reported = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1'000;
  lexi::SilentUiServices ui;
  lexi::RunState state(ui);
  lexi::AnalysisOptions options;
  // The hit texts and the memo texts share this Rng, so the memos continue its sequence after the
  // grid rows.
  Rng rng;
  {
    lexi::TKeywordRetrieveDlg d;
    lexi::TKeywordRetrieveDlg::Host host;
    host.State = &state;
    host.Options = &options;
    d.SetHost(host);
    d.resize(900, 600);
    d.show();
    d.Result.Unit = lexi::RetrievalUnit::Paragraphs;
    // Grid row 0 holds the headings; every hit adds a case number, a 30-word text, an AGE of
    // 0..89, the variable and paragraph 1.
    d.Result.Grid.push_back({"Case #", "Text", "AGE", "Variable", "Paragraph"});
    for (size_t i = 0; i < hits; ++i)
      d.Result.Grid.push_back({std::to_string(i + 1), Words(rng, 30), std::to_string(rng.Next() % 90), "TEXT", "1"});
    d.Result.Hits = static_cast<int64_t>(hits);
    d.Result.MatchedWords = {"cat", "dog"};
    const auto start = Clock::now();
    d.ShowResults();
    d.HitGrid->viewport()->repaint();
    // Scrolling to the maximum puts the last rows in view, so the second repaint paints the bottom
    // of the grid.
    d.HitGrid->verticalScrollBar()->setValue(d.HitGrid->verticalScrollBar()->maximum());
    d.HitGrid->viewport()->repaint();
    std::printf("%zu hits: model filled, grid fitted, top and bottom painted: %.3f s\n", hits, Seconds(start));
  }
  lexi::PrivateTempFolder temp;
  const auto data = temp.path() / "TEXTS.DBF";
  {
    // A single memo field; each of the REPORTED records gets a 400-word memo.
    auto t = lexi::DbfTable::Create(data, {{"TEXT", 'M', 10, 0}});
    for (size_t i = 0; i < reported; ++i) {
      t->Append();
      t->SetMemo(0, Words(rng, 400));
      t->Post();
    }
    t->Close();
  }
  // The table is reopened after Close so that the report reads the records from the file.
  auto table = lexi::DbfTable::Open(data);
  lexi::TKeywordRetrieveDlg d;
  lexi::TKeywordRetrieveDlg::Host host;
  host.State = &state;
  host.Options = &options;
  // The lambda keeps a reference to table; table is declared before d, so it is destroyed after d.
  host.SearchInput = [&] {
    lexi::TextSearchInput in;
    in.Table = table.get();
    in.TextVariables = {"TEXT"};
    return in;
  };
  d.SetHost(host);
  d.ShowReportModally = false;
  d.Result.Unit = lexi::RetrievalUnit::Documents;
  d.Result.Grid.push_back({"Case #", "Text", "Variable"});
  // The grid rows hold only case numbers and placeholder text; the segments themselves come from
  // the memos through SearchInput.
  for (size_t i = 0; i < reported; ++i) d.Result.Grid.push_back({std::to_string(i + 1), "Click to see record", "TEXT"});
  d.Result.Hits = static_cast<int64_t>(reported);
  d.Result.MatchedWords = {"cat", "dog", "snow"};
  d.ShowResults();
  // ShowResults is outside the timed span, which covers only the report button's work.
  const auto start = Clock::now();
  d.ReportBtnClick();
  std::printf("segments report of %zu document hits built and shown in the editor: %.3f s (%zu paragraphs)\n",
              reported, Seconds(start), d.LastReport()->Doc.Document.paragraphs.size());
  return 0;
}
