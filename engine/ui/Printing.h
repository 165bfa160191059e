#pragma once
// The one print path of the program: every printout asks the user-interface
// services for its printer (the print dialog; the scripted services answer
// with a PDF file), then paints through Qt PrintSupport. The grid printer,
// the picture printout and the print preview of the chart windows.
#include <QAbstractItemModel>
#include <QFont>
#include <QPageLayout>
#include <QPrinter>
#include <QString>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/GridPrint.h"
#include "engine/UiServices.h"
#include "engine/ui/Pictures.h"

class QTableView;
class QWidget;

namespace lexi {

class AtomicFileWriter;

// Where a printout goes: the printer the services configured, or a PDF
// file made whole or not at all (its work file is renamed over the target
// only when the printout is complete).
class PrintOutput {
 public:
  explicit PrintOutput(const PrintTarget& target);
  ~PrintOutput();
  PrintOutput(const PrintOutput&) = delete;
  PrintOutput& operator=(const PrintOutput&) = delete;
  // Null when the target named neither a printer nor a file.
  QPrinter* Printer() const { return printer_.get(); }
  // Ends the printout: a PDF file replaces the target when painted is true
  // and it was written; otherwise the work file is removed. False with a
  // clear message shown when the printout could not be made.
  bool Finish(UiServices& ui, bool painted);

 private:
  std::shared_ptr<QPrinter> printer_;
  std::filesystem::path pdfFile_;
  std::unique_ptr<AtomicFileWriter> pdf_;
};

// What a grid printout reads: the view's model (its rows in the order the
// view shows them, the headings from its header data) and, as the view
// shows them, the column widths (column 0 first) and fonts.
struct GridPrintSource {
  const QAbstractItemModel* model = nullptr;
  std::vector<int> columnWidths;  // screen pixels
  QFont font;                     // the cells' font, also the title's
  QFont headingFont;              // the heading row's
  GridKind kind = GridKind::Other;
  double screenDpi = 96;
  // False for a grid that shows no headings (its model has none of its
  // own): no heading row is printed.
  bool headingRow = true;
};
GridPrintSource GridPrintSourceOf(const QTableView& view, GridKind kind);

// The grid printer, one for every grid: the title centred at the top of
// every page, the heading row and column 0 repeated on every page, the
// print colours and alignment of the grid's kind. Only a page's own cells
// are read when it is printed.
class GridPrinter {
 public:
  explicit GridPrinter(GridPrintSource source);
  // The pages on a printable area (device pixels) at a resolution.
  GridPagination Paginate(const QRect& area, int resolution) const;
  // The pages on the default page (A4 portrait), known before a printer is
  // chosen.
  int DefaultPageCount() const;
  // Keyword-in-context listings print across the page, the others upright.
  QPageLayout::Orientation PageOrientation() const {
    return s_.kind == GridKind::Kwic ? QPageLayout::Landscape : QPageLayout::Portrait;
  }
  // Prints pages from .. to (1-based, within the pages on the printer's
  // page); false when painting could not start.
  bool Print(QPrinter& printer, const QString& title, int from, int to) const;

 private:
  struct Metrics;
  // Printer units for a printable width (a keyword-in-context grid
  // slightly wider than the page is shrunk to it).
  Metrics MetricsFor(int resolution, int pageWidth) const;
  void PrintPage(QPainter& painter, const QRect& area, const Metrics& m, const QString& title,
                 const GridPage& page) const;
  GridPrintSource s_;
};

// `TForm1.PrintTheGrid`: the input box "Print title" / "Title:" pre-filled
// with the proposed title (cancelled: nothing printed); the title is kept in
// printTitle; then the print dialog with the pages 1 to the last, and the
// chosen range is printed. True when something was printed.
bool PrintTheGrid(UiServices& ui, std::string& printTitle, const std::string& proposedTitle,
                  const GridPrintSource& grid);

// A grid printed under a title of its window's own (no title box): the
// print dialog with the pages 1 to the last, then the chosen range.
bool PrintGridTitled(UiServices& ui, const std::string& title, const GridPrintSource& grid);

// A picture printed across a band of the page: from `left` of the
// printable width, `width` of it wide (both shares), its height in
// proportion, `linesFromTop` lines of font below the top. True when printed.
bool PrintPictureBand(UiServices& ui, const QtPicture& picture, const QFont& font, double left, double width,
                      int linesFromTop);

// `TForm1.PrintGraphic`: pending messages run; the print dialog; the
// picture on a landscape page when wider than tall, else portrait, in the
// rectangle of PrintGraphicRect. True when printed.
bool PrintGraphic(UiServices& ui, const QtPicture& picture);

// The chart windows' print preview: the picture drawn into the page less
// 5 % on each side, shown in a preview window whose print button prints it
// (the scripted services print it to their PDF at once). True when
// printed or previewed.
bool PrintPreview(UiServices& ui, const QtPicture& picture, QWidget* parent = nullptr);

}  // namespace lexi
