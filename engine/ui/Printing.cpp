/*
 * Prints through QPrinter, either to a chosen device or to a PDF file, and reports failures in
 * error boxes. PrintOutput holds that target: its constructor sets up the printer, and Finish is
 * called after painting to commit the PDF or report the failure. GridPrinter turns a table view's
 * model into pages: MetricsFor scales the screen's column widths to printer pixels, Paginate
 * passes them to GridPagination, and Print paints the requested range with the title on each page.
 * A picture is printed on one page, stretched to a rectangle or fitted within margins, or shown in
 * a print preview.
 */
#include "engine/ui/Printing.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QTableView>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "engine/UiHelpers.h"
#include "engine/ui/PlatformPalette.h"
#include "engine/ui/QtText.h"
#include "platform/AtomicFile.h"
#include "platform/TextFile.h"

namespace lexi {

namespace printing_detail {

std::string PathText(const std::filesystem::path& p) { return FromQString(QString::fromStdString(p.string())); }

// The default page a printout is counted on before its printer is chosen.
QPageLayout DefaultPageLayout() {
  // A4 portrait with 10 mm margins, used both for PDF output and for counting grid pages before
  // any printer exists.
  return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                     QPageLayout::Millimeter);
}

// The printable area in device pixels, from (0, 0).
QRect PrintableArea(const QPrinter& printer) {
  // Only the size of the page rectangle is kept, so drawing starts at (0, 0).
  const QRectF r = printer.pageRect(QPrinter::DevicePixel);
  return QRect(0, 0, int(r.width()), int(r.height()));
}

// Draws the picture stretched into the rectangle: an image from its
// pixels, a painted picture by its painter, scaled.
void DrawPicture(QPainter& painter, const QtPicture& picture, const QRect& target) {
  // An empty picture draws nothing, which also keeps the scale factors below from dividing by
  // zero.
  if (picture.size.isEmpty()) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (!picture.image.isNull()) {
    // The image is stretched to the target and does not keep its own proportions.
    painter.drawImage(target, picture.image);
    return;
  }
  // Painted into a bitmap at up to the printed size (at most 4,000 pixels
  // each way), scaled: texts keep their place in the picture whatever the
  // printer's resolution.
  const QSize size = target.size().boundedTo(QSize(4000, 4000));
  QImage bitmap(size, QImage::Format_RGB32);
  bitmap.fill(Qt::white);
  {
    QPainter band(&bitmap);
    band.setRenderHint(QPainter::Antialiasing);
    // Each side is bounded on its own: an 800x600 picture for a 6000x4500 target is painted at
    // 4000x4000 (scales 5 and 6.67), and drawImage then stretches that back to 6000x4500.
    band.scale(double(size.width()) / picture.size.width(), double(size.height()) / picture.size.height());
    const QRect whole(QPoint(0, 0), picture.size);
    band.setClipRect(whole);
    picture.paint(band, whole);
  }
  painter.drawImage(target, bitmap);
}

// Any alignment other than centre or right prints left-aligned.
Qt::Alignment AlignmentOf(CellAlignment a) {
  switch (a) {
    case CellAlignment::Center: return Qt::AlignCenter;
    case CellAlignment::Right: return Qt::AlignRight | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

}  // namespace printing_detail

// ---- PrintOutput ----

PrintOutput::PrintOutput(const PrintTarget& target) {
  // A device from the dialog is cast to QPrinter without a check, so it must be one.
  if (target.device) {
    printer_ = std::static_pointer_cast<QPrinter>(target.device);
  } else if (!target.pdfFile.empty()) {
    pdfFile_ = target.pdfFile;
    try {
      // Qt writes the PDF to the writer's work path; Finish commits it only when it was painted
      // and is not empty.
      pdf_ = std::make_unique<AtomicFileWriter>(pdfFile_);
    } catch (const FileError&) {
      // printer_ stays null, so Printer() returns null and Finish reports that the file could not
      // be made.
      return;  // Finish tells the user
    }
    printer_ = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setOutputFileName(QString::fromStdString(pdf_->ReleaseWorkPath().string()));
    printer_->setPageLayout(printing_detail::DefaultPageLayout());
  }
  // A page range is set only when either end was given; zero for both leaves the whole document.
  if (printer_ && (target.fromPage > 0 || target.toPage > 0)) printer_->setFromTo(target.fromPage, target.toPage);
}

PrintOutput::~PrintOutput() = default;

bool PrintOutput::Finish(UiServices& ui, bool painted) {
  // With a device target, having no printer or painting that never started gives an error box.
  if (pdfFile_.empty()) {
    if (!printer_) ShowErrorBox(ui, "No printer was chosen: nothing was printed.");
    else if (!painted) ShowErrorBox(ui, "The printout could not be started on the printer " +
                                            FromQString(printer_->printerName()) + ".");
    return printer_ && painted;
  }
  const std::string cannot = "Cannot make the file " + printing_detail::PathText(pdfFile_) + ".";
  printer_.reset();
  std::error_code ec;
  // A work file that is empty or whose size cannot be read counts as a failure even when painting
  // reported success; the writer is dropped without Commit.
  if (!pdf_ || !painted || std::filesystem::file_size(pdf_->ReleaseWorkPath(), ec) == 0 || ec) {
    pdf_.reset();
    ShowErrorBox(ui, cannot);
    return false;
  }
  try {
    pdf_->Commit();
  } catch (const FileError&) {
    ShowErrorBox(ui, cannot);
    return false;
  }
  return true;
}

// ---- The grid printer ----

GridPrintSource GridPrintSourceOf(const QTableView& view, GridKind kind) {
  // Hidden columns get width 0, so they print as nothing; the screen resolution falls back to 96
  // when the view reports none.
  GridPrintSource s;
  s.model = view.model();
  s.kind = kind;
  s.font = view.font();
  s.headingFont = view.horizontalHeader()->font();
  s.screenDpi = view.logicalDpiX() > 0 ? view.logicalDpiX() : 96;
  const int columns = s.model ? s.model->columnCount() : 0;
  s.columnWidths.reserve(size_t(columns));
  for (int c = 0; c < columns; ++c) s.columnWidths.push_back(view.isColumnHidden(c) ? 0 : view.columnWidth(c));
  return s;
}

// Sizes in printer pixels for one resolution and page width, worked out once for each pagination
// or print.
struct GridPrinter::Metrics {
  double scale = 1;
  int rowHeight = 1;
  int titleHeight = 0;
  std::vector<int> widths;
  QFont font, headingFont;  // the cells' fonts, shrunk with the columns
};

namespace printing_detail {

// A keyword-in-context line reads across the whole grid: columns up to
// this much wider than the page are shrunk to its width (fonts with them)
// rather than continued on another page.
constexpr double kKwicMostShrunkWidth = 1.5;

// fit below 1 scales the point size, or the pixel size kept at 1 or more: 10 pt at fit 0.8 becomes
// 8 pt; a font sized neither way stays as it is.
QFont Shrunk(QFont font, double fit) {
  if (fit >= 1) return font;
  if (font.pointSizeF() > 0)
    font.setPointSizeF(font.pointSizeF() * fit);
  else if (font.pixelSize() > 0)
    font.setPixelSize(std::max(1, int(font.pixelSize() * fit)));
  return font;
}

}  // namespace printing_detail

GridPrinter::GridPrinter(GridPrintSource source) : s_(std::move(source)) {}

GridPrinter::Metrics GridPrinter::MetricsFor(int resolution, int pageWidth) const {
  Metrics m;
  // scale turns screen pixels into printer pixels: 1200 dpi over a 96 dpi screen gives 12.5.
  m.scale = resolution / s_.screenDpi;
  double fit = 1;
  // Only KWIC grids shrink, and only when their total width is above the page width and at most
  // 1.5 times it: 12000 on a 10000 page gives fit 0.833, while 16000 keeps fit 1.
  if (s_.kind == GridKind::Kwic && pageWidth > 0) {
    double total = 0;
    for (int w : s_.columnWidths) total += w * m.scale;
    if (total > pageWidth && total <= pageWidth * printing_detail::kKwicMostShrunkWidth) fit = pageWidth / total;
  }
  m.font = printing_detail::Shrunk(s_.font, fit);
  m.headingFont = printing_detail::Shrunk(s_.headingFont, fit);
  // Row height is the taller unshrunk font's height plus 6 screen pixels, scaled and then shrunk
  // by fit, so rows shrink along with their fonts.
  const double cell = std::max(QFontMetricsF(s_.font).height(), QFontMetricsF(s_.headingFont).height()) + 6;
  m.rowHeight = std::max(1, int(std::ceil(cell * m.scale * fit)));
  // The title band is 1.8 lines of the unshrunk cell font and is never shrunk.
  m.titleHeight = int(std::ceil(QFontMetricsF(s_.font).height() * 1.8 * m.scale));
  m.widths.reserve(s_.columnWidths.size());
  // Rounded down when shrunk, so the line stays inside the page.
  for (int w : s_.columnWidths)
    m.widths.push_back(fit < 1 ? int(std::floor(w * m.scale * fit)) : int(std::lround(w * m.scale)));
  return m;
}

GridPagination GridPrinter::Paginate(const QRect& area, int resolution) const {
  const Metrics m = MetricsFor(resolution, area.width());
  GridPrintMetrics g;
  g.pageWidth = area.width();
  g.pageHeight = area.height();
  g.titleHeight = m.titleHeight;
  g.rowHeight = m.rowHeight;
  g.columnWidths = m.widths;
  // Rows are counted from the model at the time of the call; a null model gives 0.
  g.dataRows = s_.model ? s_.model->rowCount() : 0;
  g.headingRow = s_.headingRow;
  return GridPagination(g);
}

int GridPrinter::DefaultPageCount() const {
  // Counted at 1200 dpi on the default A4 page in the grid's orientation, before a printer is
  // chosen, so a real printer's page count may differ.
  constexpr int kResolution = 1200;
  QPageLayout page = printing_detail::DefaultPageLayout();
  page.setOrientation(PageOrientation());
  return Paginate(page.paintRectPixels(kResolution).translated(0, 0), kResolution).PageCount();
}

bool GridPrinter::Print(QPrinter& printer, const QString& title, int from, int to) const {
  QPainter painter;
  // When the painter cannot begin on the printer, the result is false and nothing is printed.
  if (!painter.begin(&printer)) return false;
  const QRect area = printing_detail::PrintableArea(printer);
  const Metrics m = MetricsFor(printer.resolution(), area.width());
  const GridPagination pages = Paginate(area, printer.resolution());
  // The range is clamped to existing pages: 3 to the maximum on a 5-page grid prints pages 3 to 5,
  // and a start of 7 prints only page 5.
  from = std::clamp(from, 1, pages.PageCount());
  to = std::clamp(to, from, pages.PageCount());
  for (int p = from; p <= to; ++p) {
    // A new page is started only between pages, never before the first.
    if (p > from) printer.newPage();
    PrintPage(painter, area, m, title, pages.Page(p));
  }
  return painter.end();
}

void GridPrinter::PrintPage(QPainter& painter, const QRect& area, const Metrics& m, const QString& title,
                            const GridPage& page) const {
  // The title, centred.
  QFont titleFont = s_.font;
  // A KWIC title gets its point size from KwicTitleFontSize, which is given the heading size (9
  // when the heading font has no point size), the page width, and a measure of the title in
  // printer pixels at a trial size.
  if (s_.kind == GridKind::Kwic) {
    const auto width = [&](double size) {
      QFont f = s_.font;
      f.setPointSizeF(size);
      return QFontMetricsF(f).horizontalAdvance(title) * m.scale;
    };
    const double heading = s_.headingFont.pointSizeF() > 0 ? s_.headingFont.pointSizeF() : 9;
    titleFont.setPointSizeF(KwicTitleFontSize(heading, area.width(), width));
  }
  painter.setFont(titleFont);
  painter.setPen(Qt::black);
  painter.drawText(QRect(0, 0, area.width(), m.titleHeight), Qt::AlignCenter, title);

  // Column 0 comes first on every page, followed by the page's columns from firstColumn up to, but
  // not including, lastColumn.
  std::vector<int> columns{0};
  for (int c = page.firstColumn; c < page.lastColumn; ++c) columns.push_back(c);
  // Grid lines are half the scale wide but at least 1 pixel; the text padding is 2 screen pixels,
  // scaled.
  const QPen grid(QColor(160, 160, 160), std::max(1.0, m.scale / 2));
  const int pad = int(std::lround(2 * m.scale));
  const auto cell = [&](int row, int column, int x, int y, int w) {
    // Row 0 is the heading and data rows start at 1, hence model row row - 1; colours from
    // GridCellPrintColor take the place of a white background and black text.
    const auto colors = GridCellPrintColor(s_.kind, row, column);
    const QRect r(x, y, w, m.rowHeight);
    painter.fillRect(r, colors ? ToQColor(colors->background) : QColor(Qt::white));
    painter.setPen(grid);
    painter.drawRect(r);
    painter.setPen(colors ? ToQColor(colors->text) : QColor(Qt::black));
    const QString text = row == 0 ? s_.model->headerData(column, Qt::Horizontal).toString()
                                  : s_.model->data(s_.model->index(row - 1, column)).toString();
    painter.setFont(row == 0 ? m.headingFont : m.font);
    // In KWIC grids, too long a text in column 1 is elided on its left so its right end stays
    // visible.
    painter.drawText(r.adjusted(pad, 0, -pad, 0), printing_detail::AlignmentOf(GridCellAlignment(s_.kind, column)),
                     column == 1 && s_.kind == GridKind::Kwic
                        ? QFontMetricsF(painter.font(), painter.device()).elidedText(text, Qt::ElideLeft, r.width() - 2 * pad)
                        : text);
  };
  // The heading row, then the page's rows; column 0 on every page.
  const auto printRow = [&](int row, int y) {
    int x = 0;
    for (int c : columns) {
      // Column 0 is cut to the page width so a very wide first column cannot overrun the page; a
      // width of 0 is skipped and moves x by nothing.
      const int w = c == 0 ? std::min(m.widths.empty() ? 0 : m.widths[0], area.width()) : m.widths[size_t(c)];
      if (w > 0) cell(row, c, x, y, w);
      x += w;
    }
  };
  const int headingRows = s_.headingRow ? 1 : 0;
  if (s_.headingRow) printRow(0, m.titleHeight);
  // A data row's y is the title band, then the heading row if any, then the rows from firstRow:
  // with titleHeight 300, rowHeight 200, a heading and firstRow 40, row 40 sits at 500 and row 41
  // at 700.
  for (int r = page.firstRow; r < page.lastRow; ++r)
    printRow(r + 1, m.titleHeight + (r - page.firstRow + headingRows) * m.rowHeight);
}

bool PrintTheGrid(UiServices& ui, std::string& printTitle, const std::string& proposedTitle,
                  const GridPrintSource& grid) {
  // Without a model nothing is asked and nothing is printed.
  if (!grid.model) return false;
  const auto title = ui.InputText("Print title", "Title:", proposedTitle);
  if (!title) return false;
  // The title entered is stored in printTitle before printing, even when printing is then
  // cancelled or fails.
  printTitle = *title;
  return PrintGridTitled(ui, printTitle, grid);
}

bool PrintGridTitled(UiServices& ui, const std::string& title, const GridPrintSource& grid) {
  if (!grid.model) return false;
  const GridPrinter printer(grid);
  PrintChoice choice;
  // The print dialog is offered the page count of the default A4 page as its last page.
  choice.lastPage = printer.DefaultPageCount();
  const auto target = ui.ChoosePrinter(choice);
  if (!target) return false;
  PrintOutput out(*target);
  // A target that gave no printer goes straight to Finish, which reports it.
  if (!out.Printer()) return out.Finish(ui, false);
  // Only KWIC grids set the chosen printer's orientation, taken from the grid printer.
  if (grid.kind == GridKind::Kwic) out.Printer()->setPageOrientation(printer.PageOrientation());
  const int from = target->fromPage > 0 ? target->fromPage : 1;
  // With no end page, all pages are asked for; Print clamps the range to the real count.
  const int to = target->toPage > 0 ? target->toPage : std::numeric_limits<int>::max();
  const bool painted = printer.Print(*out.Printer(), ToQString(title), from, to);
  return out.Finish(ui, painted);
}

// ---- Pictures ----

namespace printing_detail {

// A picture printed on one page after the print dialog: prepare sets up the
// printer before painting starts, place gives the rectangle the picture is
// stretched into on the printable area.
bool PrintPictureOnPage(UiServices& ui, const QtPicture& picture, const std::function<void(QPrinter&)>& prepare,
                        const std::function<QRect(QPainter&, QPrinter&, const QRect&)>& place) {
  ui.ProcessEvents();
  if (picture.size.isEmpty()) return false;
  const auto target = ui.ChoosePrinter(PrintChoice{});
  if (!target) return false;
  PrintOutput out(*target);
  QPrinter* printer = out.Printer();
  if (!printer) return out.Finish(ui, false);
  // prepare runs before painting begins, so a page orientation it sets applies to the first page.
  prepare(*printer);
  QPainter painter;
  bool painted = painter.begin(printer);
  if (painted) {
    const QRect area = PrintableArea(*printer);
    DrawPicture(painter, picture, place(painter, *printer, area));
    painted = painter.end();
  }
  return out.Finish(ui, painted);
}

}  // namespace printing_detail

bool PrintGraphic(UiServices& ui, const QtPicture& picture) {
  const int w = picture.size.width(), h = picture.size.height();
  return printing_detail::PrintPictureOnPage(
      ui, picture,
      [&](QPrinter& printer) {
        // The orientation follows the picture's shape as judged by PictureIsLandscape.
        printer.setPageOrientation(PictureIsLandscape(w, h) ? QPageLayout::Landscape : QPageLayout::Portrait);
      },
      [&](QPainter&, QPrinter&, const QRect& area) {
        // PrintGraphicRect places a rectangle of ratio w/h within the printable area.
        const PageRect rect = PrintGraphicRect(double(w) / h, area.width(), area.height());
        return QRect(rect.left, rect.top, rect.width, rect.height);
      });
}

bool PrintPictureBand(UiServices& ui, const QtPicture& picture, const QFont& font, double left, double width,
                      int linesFromTop) {
  return printing_detail::PrintPictureOnPage(
      ui, picture, [](QPrinter&) {},
      [&](QPainter& painter, QPrinter& printer, const QRect& area) {
        painter.setFont(font);
        // left and width are fractions of the printable width, and the height keeps the picture's
        // proportions: half of 8000 px gives w 4000, and a 400x300 picture then gets h 3000. top
        // is linesFromTop lines of font measured on the printer.
        const int w = int(std::lround(area.width() * width));
        const int h = int(std::lround(double(w) * picture.size.height() / picture.size.width()));
        const int top = linesFromTop * QFontMetrics(font, &printer).height();
        return QRect(int(std::lround(area.width() * left)), top, w, h);
      });
}

bool PrintPreview(UiServices& ui, const QtPicture& picture, QWidget* parent) {
  if (picture.size.isEmpty()) return false;
  PrintChoice choice;
  choice.preview = true;
  const auto target = ui.ChoosePrinter(choice);
  if (!target) return false;
  PrintOutput out(*target);
  QPrinter* printer = out.Printer();
  if (!printer) return out.Finish(ui, false);
  bool painted = false;
  // Used for direct printing and as the preview's paint handler, which may call it more than once;
  // painted holds the result of the last call.
  const auto paintPage = [&](QPrinter* device) {
    QPainter painter;
    painted = painter.begin(device);
    if (!painted) return;
    const QRect area = printing_detail::PrintableArea(*device);
    const PageRect room = PreviewRect(area.width(), area.height());
    // The picture keeps its proportions inside the margins.
    const QSize fitted = picture.size.scaled(room.width, room.height, Qt::KeepAspectRatio);
    printing_detail::DrawPicture(painter, picture, QRect(QPoint(room.left, room.top), fitted));
    painted = painter.end();
  };
  // When the dialog turns preview off, the page is printed at once and finished as usual.
  if (!target->preview) {
    paintPage(printer);
    return out.Finish(ui, painted);
  }
  // On the preview path the result is true once the dialog closes, and Finish is not called here.
  QPrintPreviewDialog dialog(printer, parent);
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, paintPage);
  dialog.exec();
  return true;
}

}  // namespace lexi
