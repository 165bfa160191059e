// The grid printer on a crosstab by cases: 2,000 rows by 50,001 columns,
// each cell made only when asked for. Times the page count (known before
// the print dialog) and the printing of one chosen page to PDF, and counts
// the cells read.
//   QT_QPA_PLATFORM=offscreen taskset -c 2 build/release/bench/grid_print_bench [rows] [columns]
#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QStyleFactory>
#include <QTableView>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "bench/BenchUtil.h"
#include "engine/ui/Printing.h"
#include "platform/Folders.h"

namespace {

// Model that builds each cell's text only when data() asks for it, counting those reads in reads
// so the bench can report how many cells printing one page touched.
class LazyGrid : public QAbstractTableModel {
 public:
  LazyGrid(int rows, int columns) : rows_(rows), columns_(columns) {}
  int rowCount(const QModelIndex& = {}) const override { return rows_; }
  int columnCount(const QModelIndex& = {}) const override { return columns_; }
  // Only DisplayRole requests are counted; other roles get an empty QVariant. Column 0 is
  // "KEYWORD_<row>" and the rest hold a value in 0..12, e.g. row 1, column 2 gives (7 + 2) % 13 =
  // 9.
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole) return {};
    ++reads;
    return index.column() == 0 ? QString("KEYWORD_%1").arg(index.row()) : QString::number((index.row() * 7 + index.column()) % 13);
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return section == 0 ? QString("Keyword") : QString::number(section);
  }
  mutable long reads = 0;

 private:
  int rows_, columns_;
};

}  // namespace

int main(int argc, char** argv) {
  using lexi::bench::Clock;
  using lexi::bench::Ms;
  // The platform is only set when the caller left it unset, and it has to be set before
  // QApplication is constructed for it to take effect.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  // std::atoi yields 0 for non-numeric text, which gives an empty grid.
  const int rows = argc > 1 ? std::atoi(argv[1]) : 2000;
  const int columns = argc > 2 ? std::atoi(argv[2]) : 50001;
  LazyGrid model(rows, columns);
  QTableView view;
  view.setModel(&model);
  // The page count depends on these widths: 50 px per column and 120 px for the keyword column.
  view.horizontalHeader()->setDefaultSectionSize(50);
  view.setColumnWidth(0, 120);

  lexi::PrivateTempFolder dir;
  std::vector<double> counts;
  int pages = 0;
  // The print source is rebuilt every round, so each timing includes reading the column widths,
  // not just splitting the grid into pages.
  for (int i = 0; i < 3; ++i) {
    const auto t0 = Clock::now();
    const lexi::GridPrintSource source = lexi::GridPrintSourceOf(view, lexi::GridKind::Crosstab);
    pages = lexi::GridPrinter(source).DefaultPageCount();
    counts.push_back(Ms(t0, Clock::now()));
  }
  // With three sorted samples, counts[1] is the median.
  std::sort(counts.begin(), counts.end());
  const lexi::GridPrinter printer(lexi::GridPrintSourceOf(view, lexi::GridKind::Crosstab));
  std::vector<double> prints;
  long reads = 0;
  for (int i = 0; i < 3; ++i) {
    lexi::PrintTarget target;
    target.pdfFile = dir.path() / "page.pdf";
    lexi::PrintOutput out(target);
    model.reads = 0;
    const auto t0 = Clock::now();
    // The middle page, e.g. 40 pages gives page 21; from and to are the same, so one page is
    // printed.
    const int page = pages / 2 + 1;
    printer.Print(*out.Printer(), "Count of keyword frequency by <cases number> (sorted by keyword)", page, page);
    lexi::SilentUiServices ui;
    out.Finish(ui, true);
    prints.push_back(Ms(t0, Clock::now()));
    // Only the last round's read count is kept; it is printed beside the median time.
    reads = model.reads;
  }
  std::sort(prints.begin(), prints.end());
  std::printf("%d x %d grid: %d pages on A4 portrait\n", rows, columns, pages);
  std::printf("  page count (with the column widths read): %.1f ms (median of 3)\n", counts[1]);
  std::printf("  one page printed to PDF: %.1f ms (median of 3), %ld cells read\n", prints[1], reads);
  return 0;
}
