/*
 * Prints the dictionary on a `QPrinter`. It measures the tree, title and footer fonts in printer
 * pixels, passes those measures with the items to `LayOutDictionaryPrint`, and then draws each
 * page's steps. The step's kind picks the font, or the folder picture for folders. The measures
 * must come before the layout, because the layout places every step from them.
 */
#include "mainwin/ui/DictionaryPrinter.h"

#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>

#include "mainwin/ui/CategoryTreeModel.h"
#include "mainwin/ui/QtText.h"

namespace lexi {

namespace dictprinter_detail {

QFont TreeFontAt(const DictionaryPrintJob& job) {
  QFont f = job.TreeFont;
  // The main tree's font face is kept, but its point size is taken from the print settings.
  f.setPointSize(job.Settings.FontSize);
  return f;
}

// Text positions are the text's top left, as the layout gives them.
void DrawTop(QPainter& painter, const QFont& font, int x, int y, const std::string& text) {
  painter.setFont(font);
  // `drawText` takes a baseline `y`. Adding the ascent, measured on the painter's device, turns
  // the layout's top-left position into that baseline.
  painter.drawText(x, y + QFontMetrics(font, painter.device()).ascent(), ToQString(text));
}

}  // namespace dictprinter_detail

QFont PrintTitleFont() {
  QFont f("Times New Roman", 16, QFont::Bold);
  // The serif hint lets a serif face stand in where this font is not installed.
  f.setStyleHint(QFont::Serif);
  return f;
}

QFont PrintFooterFont() {
  QFont f("Times New Roman", 8);
  f.setStyleHint(QFont::Serif);
  return f;
}

QImage PrintFolderPicture() {
  // The tree's own closed-folder picture.
  return CategoryTreeModel::Images()[0].pixmap(64, 64).toImage();
}

PrintMeasures MeasuresOn(QPrinter& printer, const DictionaryPrintJob& job) {
  // This is the printable area in device pixels, so every measure below uses the same units as the
  // layout's positions.
  const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
  const QFontMetrics tree(dictprinter_detail::TreeFontAt(job), &printer);
  const QFontMetrics title(PrintTitleFont(), &printer);
  const QFontMetrics footer(PrintFooterFont(), &printer);
  PrintMeasures m;
  m.PageWidth = page.width();
  m.PageHeight = page.height();
  m.PhysicalTopOffset = printer.pageLayout().paintRectPixels(printer.resolution()).top();
  // The height of "QW": the font's line height, whatever the letters.
  m.TextHeight = tree.height();
  // One indent level is the advance of three "T"s in the tree font.
  m.IndentWidth = tree.horizontalAdvance("TTT");
  m.TitleHeight = title.height();
  m.TitleWidth = title.horizontalAdvance(ToQString(job.Texts.Title));
  m.FooterHeight = footer.height();
  m.DateWidth = footer.horizontalAdvance(ToQString(job.Texts.Date));
  return m;
}

bool PaintDictionary(QPrinter& printer, const DictionaryPrintJob& job) {
  using dictprinter_detail::DrawTop;
  const PrintMeasures m = MeasuresOn(printer, job);
  const std::vector<PrintPageSteps> pages = LayOutDictionaryPrint(job.Items, m, job.Settings, job.Texts);
  QPainter painter;
  // If painting cannot start, nothing is printed and the call reports failure.
  if (!painter.begin(&printer)) return false;
  painter.setPen(Qt::black);
  const QFont tree = dictprinter_detail::TreeFontAt(job);
  const QFont title = PrintTitleFont();
  const QFont footer = PrintFooterFont();
  const QImage folder = PrintFolderPicture();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  for (size_t p = 0; p < pages.size(); ++p) {
    // A new page is started before every page except the first. If that fails, painting ends and
    // the call fails.
    if (p > 0 && !printer.newPage()) {
      painter.end();
      return false;
    }
    for (const PrintStep& s : pages[p].Steps) {
      switch (s.Kind) {
        case PrintStepKind::Title: DrawTop(painter, title, s.X, s.Y, s.Text); break;
        case PrintStepKind::Folder: painter.drawImage(QRect(s.X, s.Y, s.Size, s.Size), folder); break;
        case PrintStepKind::Bullet:
        case PrintStepKind::Text: DrawTop(painter, tree, s.X, s.Y, s.Text); break;
        // Every other step kind is drawn in the footer font.
        default: DrawTop(painter, footer, s.X, s.Y, s.Text); break;
      }
    }
  }
  return painter.end();
}

}  // namespace lexi
