// Fills the frequency table with 200,000 words and paints it offscreen: the
// core rows and status line (FillWordGrid), the item model's reset, the view
// fitted and painted. Prints the time of each step and the total.
//
//   QT_QPA_PLATFORM=offscreen build/release/bench/ui_freq_grid_bench [words] [--standard-model]
//
// --standard-model also fills a QStandardItemModel with one item per cell,
// for comparison.
#include <QApplication>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTableView>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "bench/BenchUtil.h"
#include "engine/UiHelpers.h"
#include "mainwin/ui/FrequencyTableModel.h"
#include "mainwin/ui/QtText.h"

namespace ui_freq_grid_bench {

using lexi::bench::Clock;
using lexi::bench::Ms;

// Distinct pseudo-words with Zipf-like frequencies; every third one a keyword.
void MakeWords(lexi::RunState& s, int n) {
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> len(3, 12), letter('A', 'Z');
  s.WordFreqList.BeginCounting();
  double total = 0;
  int made = 0;
  while (made < n) {
    std::string w;
    for (int k = len(rng); k > 0; --k) w += static_cast<char>(letter(rng));
    if (s.WordFreqList.IndexOf(w) >= 0) continue;
    double freq = std::floor(1e6 / (made + 1)) + 1;
    s.WordFreqList.AppendWithValue(w, made + 1, freq);
    s.WordFreqList.SetValue(s.WordFreqList.Count() - 1, 2, std::min(freq, 50000.0));
    if (made % 3 == 0) s.KeywordFreqList.Add(w);
    total += freq;
    ++made;
  }
  s.WordFreqList.EndCounting();
  s.TotalWordsRead = total * 1.2;
  s.ValidCaseCount = 50000;
}

}  // namespace ui_freq_grid_bench

int main(int argc, char** argv) {
  using namespace ui_freq_grid_bench;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  int n = 200000;
  bool standard = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--standard-model") == 0)
      standard = true;
    else
      n = std::atoi(argv[i]);
  }

  lexi::SilentUiServices ui;
  lexi::RunState s(ui);
  MakeWords(s, n);
  s.CountEndTime = s.CountStartTime + std::chrono::seconds(75);

  lexi::FrequencyTableModel model(s);
  QTableView view;
  view.setModel(&model);
  view.resize(1000, 700);
  view.show();
  app.processEvents();
  s.WordGridFilled = [&] {
    model.Refill();
    lexi::ShowFilledWordGrid(view);
  };

  for (lexi::ShowMode mode : {lexi::ShowMode::All, lexi::ShowMode::Included, lexi::ShowMode::Leftover}) {
    s.Show = mode;
    auto t0 = Clock::now();
    lexi::FillWordGrid(s);  // rows, status line, model reset, column fit
    auto t1 = Clock::now();
    QPixmap shot = view.grab();  // a full paint of the visible rows
    auto t2 = Clock::now();
    view.scrollToBottom();
    QPixmap last = view.grab();
    auto t3 = Clock::now();
    std::printf("show %d: %d rows  fill+reset+fit %.1f ms  paint %.1f ms  paint at end %.1f ms  total %.1f ms\n",
                static_cast<int>(mode), s.WordGrid.RowCount(), Ms(t0, t1), Ms(t1, t2), Ms(t2, t3), Ms(t0, t3));
    if (shot.isNull() || last.isNull()) return 1;
    view.scrollToTop();
  }
  std::printf("status: %s\n", s.LastCountStatus.c_str());

  if (standard) {
    s.Show = lexi::ShowMode::All;
    lexi::FillWordGrid(s);
    auto t0 = Clock::now();
    QStandardItemModel items(s.WordGrid.RowCount(), lexi::kWordGridColumns);
    for (int r = 0; r < s.WordGrid.RowCount(); ++r)
      for (int c = 0; c < lexi::kWordGridColumns; ++c)
        items.setItem(r, c, new QStandardItem(lexi::ToQString(s.WordGrid.Cell(s, r, c))));
    QTableView v2;
    v2.setModel(&items);
    v2.resize(1000, 700);
    v2.show();
    QPixmap shot = v2.grab();
    auto t1 = Clock::now();
    std::printf("QStandardItemModel, one item per cell: %d rows fill+paint %.1f ms\n", s.WordGrid.RowCount(),
                Ms(t0, t1));
  }
  return 0;
}
