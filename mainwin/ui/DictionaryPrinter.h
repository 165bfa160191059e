#pragma once
// Paints the dictionary printout: measures the fonts on the printer, lays
// the pages out (mainwin/DictionaryPrint) and draws their steps.
#include <QFont>
#include <QImage>
#include <QPrinter>
#include <string>
#include <vector>

#include "mainwin/DictionaryPrint.h"

namespace lexi {

struct DictionaryPrintJob {
  std::vector<PrintTreeItem> Items;
  QFont TreeFont;  // the main tree's font; printed at the settings' size
  PrintTreeSettings Settings;
  PrintTexts Texts;
};

// The fonts of the printout besides the tree's.
QFont PrintTitleFont();
QFont PrintFooterFont();
// The folder picture printed before each category.
QImage PrintFolderPicture();

// The page and font measures on the printer, in its pixels.
PrintMeasures MeasuresOn(QPrinter& printer, const DictionaryPrintJob& job);
// Prints every page; false when painting could not start or end.
bool PaintDictionary(QPrinter& printer, const DictionaryPrintJob& job);

}  // namespace lexi
