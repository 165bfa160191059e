// The main window's result grids: their colours and alignment on screen,
// and the print buttons of the frequency and crosstab pages.
#include <QHeaderView>

#include "engine/GridPrint.h"
#include "engine/ui/Printing.h"
#include "engine/ui/ResultGridLook.h"
#include "mainwin/ui/MainWindow.h"
#include "mainwin/ui/QtText.h"

namespace lexi {

void TForm1::WirePrinting() {
  // The delegates belong to their views; the "Guidelines" toggles switch them.
  new ResultGridDelegate(GridKind::Frequency, FreqPage->WordGrid);
  new ResultGridDelegate(GridKind::Crosstab, CrossPage->CrossGrid);
  new ResultGridDelegate(GridKind::Phrase, FeaturePage->PhraseGrid);
  connect(FreqPage->PrintWordBtn, &QPushButton::clicked, this, &TForm1::PrintWordBtnClick);
  connect(CrossPage->PrintCrossBtn, &QPushButton::clicked, this, &TForm1::PrintCrossBtnClick);
}

void TForm1::PrintWordBtnClick() {
  QTableView& grid = *FreqPage->WordGrid;
  if (!grid.model() || grid.model()->rowCount() == 0) return;
  // The clicked heading names the order when the rows were last sorted by
  // one; else the sort box does.
  const QString sortText = wordHeaderColumn_ >= 0
                               ? grid.model()->headerData(wordHeaderColumn_, Qt::Horizontal).toString()
                               : FreqPage->SortWordList->currentText();
  const std::string title = WordGridPrintTitle(FromQString(FreqPage->Show->currentText()), FromQString(sortText));
  PrintTheGrid(ui_, PrintTitle, title, GridPrintSourceOf(grid, GridKind::Frequency));
}

void TForm1::PrintCrossBtnClick() {
  QTableView& grid = *CrossPage->CrossGrid;
  if (!grid.model() || grid.model()->rowCount() == 0) return;
  const std::string clicked =
      headerSorted_ ? FromQString(grid.model()->headerData(headerSortColumn_, Qt::Horizontal).toString()) : "";
  const std::string title = CrossGridPrintTitle(
      FromQString(CrossPage->DisplayStat->currentText()), FromQString(CrossPage->Lexitune->currentText()),
      FromQString(CrossPage->CrossWith->currentText()), clicked, FromQString(CrossPage->SortTableList->currentText()));
  PrintTheGrid(ui_, PrintTitle, title, GridPrintSourceOf(grid, GridKind::Crosstab));
}

}  // namespace lexi
