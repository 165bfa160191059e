// The main window's Crosstab page: its choices, the builds and statistics
// passes they start, and the grid that shows the table.
#include <QApplication>
#include <QPalette>
#include <QSignalBlocker>
#include <QTimer>
#include <exception>
#include <optional>

#include "analysis/KeywordRetrieval.h"
#include "engine/UiHelpers.h"
#include "engine/ui/WaitCursor.h"
#include "mainwin/HeatMapSource.h"
#include "mainwin/ui/CrosstabTableModel.h"
#include "mainwin/ui/MainWindow.h"
#include "mainwin/ui/PageControls.h"
#include "mainwin/ui/QtText.h"
#include "analysis/ui/ViewGridSource.h"
#include "engine/ui/Printing.h"
#include "maps/ui/CorrespondenceWindow.h"
#include "maps/ui/HeatMapWindow.h"

namespace lexi {

namespace mainwindowcrosstab_impl {

// Sets a box's items and choice without running its handlers; the option
// behind it follows.
void SetComboChoice(QComboBox* combo, const ComboChoice& choice, int& option) {
  // Blocking signals keeps clear, addItem and setCurrentIndex from starting a rebuild.
  const QSignalBlocker block(combo);
  // The list is rebuilt only when the count or any item text differs, so an unchanged list is not
  // cleared.
  bool same = combo->count() == static_cast<int>(choice.Items.size());
  for (int i = 0; same && i < combo->count(); ++i) same = FromQString(combo->itemText(i)) == choice.Items[i];
  if (!same) {
    combo->clear();
    for (const std::string& item : choice.Items) combo->addItem(ToQString(item));
  }
  combo->setCurrentIndex(choice.Index);
  // The option takes the chosen index even when the box was left as it was.
  option = choice.Index;
}

}  // namespace mainwindowcrosstab_impl

CrosstabPageState TForm1::CrossPageState() const {
  const MainSession& s = *session_;
  CrosstabPageState p;
  // The indices are floored at 0, since an empty box or one with nothing chosen reports -1.
  p.CrossWithIndex = std::max(0, CrossPage->CrossWith->currentIndex());
  p.CrossWithCount = CrossPage->CrossWith->count();
  p.CrossVarCount = static_cast<int>(s.Command.CrossVariables.size());
  p.TextVarCount = static_cast<int>(s.Command.TextVariables.size());
  p.StatType = std::max(0, CrossPage->StatType->currentIndex());
  p.AgreeType = std::max(0, CrossPage->AgreeType->currentIndex());
  p.ValueKind = std::max(0, CrossPage->Lexitune->currentIndex());
  return p;
}

// Filled anew for each pass, from the session's current records, keyword list and variables.
CrosstabInput TForm1::CrossInput() {
  MainSession& s = *session_;
  CrosstabInput in;
  in.Store = s.State.CaseRecords.get();
  in.KeywordFreqList = &s.State.KeywordFreqList;
  in.ProcessedWords = s.State.ProcessedWords;
  in.TextVariables = s.Command.TextVariables;
  in.CrossVariables = s.Command.CrossVariables;
  in.Variables = &s.Variables;
  in.Ui = &ui_;
  in.Teststat = &s.Teststat;
  return in;
}

CrosstabChoices TForm1::CrossChoices() const {
  const CrosstabPageState page = CrossPageState();
  CrosstabChoices c;
  c.CrossWithIndex = page.CrossWithIndex;
  c.ValueKind = page.ValueKind;
  c.DisplayStat = std::max(0, CrossPage->DisplayStat->currentIndex());
  // A statistic or an agreement counts only while its box is shown.
  const CrosstabOptionsShown shown = CrosstabOptionsVisibility(page);
  // A hidden statistic or agreement box sends 0, whatever index it still holds.
  c.StatType = shown.Statistic ? page.StatType : 0;
  c.AgreeType = shown.Agreement ? page.AgreeType : 0;
  c.OneTail = CrossPage->OneTail->isChecked();
  c.RelFreq = CrossPage->RelFreq->isChecked();
  c.PctDecimals = session_->Options.PctDecimals;
  return c;
}

// Each option's label and controls share one visibility flag. The buttons are re-gated afterwards,
// as they depend on the same page state.
void TForm1::ApplyCrosstabVisibility() {
  const CrosstabOptionsShown v = CrosstabOptionsVisibility(CrossPageState());
  CrosstabPage& p = *CrossPage;
  p.StatLabel->setVisible(v.Statistic);
  p.StatType->setVisible(v.Statistic);
  p.AgreeLabel->setVisible(v.Agreement);
  p.AgreeType->setVisible(v.Agreement);
  p.ProbabilityLabel->setVisible(v.Probability);
  p.OneTail->setVisible(v.Probability);
  p.TwoTails->setVisible(v.Probability);
  p.FrequencyLabel->setVisible(v.Frequency);
  p.AbsFreq->setVisible(v.Frequency);
  p.RelFreq->setVisible(v.Frequency);
  ApplyCrosstabButtons();
}

void TForm1::ApplyCrosstabButtons() {
  // The gates weigh the page state together with the table's current row and column counts.
  const CrosstabButtonGates gates =
      CrosstabButtonsEnabled(CrossPageState(), Crosstab.GridRowCount(), Crosstab.GridColCount());
  CrossPage->PCOChart->setEnabled(gates.PCOChart);
  // Off by the table's size: the tooltip says so.
  QString hint = QString::fromLatin1(kPCOChartHint);
  if (!gates.PCOChartWhy.empty()) hint += "\n" + ToQString(gates.PCOChartWhy);
  CrossPage->PCOChart->setToolTip(hint);
  CrossPage->HeatBtn->setEnabled(gates.HeatBtn);
  CrossPage->ClassificationBtn->setEnabled(gates.ClassificationBtn);
  CrossPage->ChartRow->setEnabled(gates.ChartRow);
  // The row-chart list follows the row-chart button, both enabled and shown.
  CrossPage->ChartRows->setEnabled(gates.ChartRow);
  CrossPage->ChartRows->setVisible(gates.ChartRow);
}

void TForm1::PCOChartClick() {
  if (!CrosstabWindowMayOpen(Crosstab.CrosstabReady, Crosstab.CrosstabBusy) || !Crosstab.CrosstabMatrix) return;
  const CrosstabTable& table = *Crosstab.CrosstabMatrix;
  // A non-empty message means the table is too large for the map, and nothing is built.
  const std::string tooLarge = CorrespondenceSizeMessage(table.RowCount(), table.Cols());
  if (!tooLarge.empty()) {
    ui_.ShowError(tooLarge);
    return;
  }
  try {
    CorrespondenceInput input;
    // The table's data starts at row 1 and column 1. Column 0 of the cells holds the keyword
    // labels and row 0 the group labels, so a 3x4 table reads cells (1..3, 1..4).
    input.counts = T2dMatrix(table.RowCount(), table.Cols());
    for (int r = 1; r <= table.RowCount(); ++r) {
      for (int c = 1; c <= table.Cols(); ++c) input.counts.Put(r, c, table.Get(r, c));
      input.keywordLabels.push_back(Crosstab.CellText(r, 0));
    }
    for (int c = 1; c <= table.Cols(); ++c) input.groupLabels.push_back(Crosstab.CellText(0, c));
    TPcoDLG window(std::move(input), ui_, session_->DM.SaveChartDialog1, this);
    window.exec();
  } catch (const std::exception& e) {
    ui_.ShowError(e.what());
  }
}

HeatMapInput TForm1::HeatMapSource() const {
  return HeatMapInputOf(Crosstab, session_->State.KeywordFreqList, CrossPageState().ValueKind == kCaseOccurrence);
}

void TForm1::HeatBtnClick() {
  // An empty table, or a map still being prepared, opens nothing.
  if (!CrosstabWindowMayOpen(Crosstab.CrosstabReady, Crosstab.CrosstabBusy) || !Crosstab.CrosstabMatrix) return;
  if (Crosstab.CrosstabMatrix->RowCount() == 0 || Crosstab.CrosstabMatrix->Cols() == 0) return;
  if (heatMapPreparing_) return;
  // The hourglass covers the preparation and the freeing, not the open map.
  std::optional<WaitCursor> wait(std::in_place);
  try {
    ui_.SetStatusText("Reading map");
    HeatMapHost host;
    host.ui = &ui_;
    host.settingsFile = session_->Settings.GlobalSettingsFile;
    host.saveChartDlg = &session_->DM.SaveChartDlg;
    host.pictureFolder = &PictureFolder;
    host.scaleDlg = HeatmapScaleDlg;
    host.retrieve = [this](const std::string& words) {
      // Retrieval here always uses documents with no filter.
      RetrieveCodes(words, static_cast<int>(RetrievalUnit::Documents), 1, "");
    };
    host.saveTable = [this](const std::string& title, const QTableView& grid) {
      saveInfoDlg_->SaveTableToDisk(true, title, ViewGridSource(grid));
    };
    host.printTable = [this](const std::string& title, const QTableView& grid) {
      PrintTheGrid(ui_, PrintTitle, title, GridPrintSourceOf(grid, GridKind::Other));
    };
    host.hitSource = [this] {
      // The heat map is modal: the crosstab and its groups stay as built.
      MainSession& m = *session_;
      HitListSource src;
      src.text.store = m.State.CaseRecords.get();
      src.text.groups = &Crosstab.Groups;
      src.text.variables = &m.Variables;
      // The first two entries of the cross box are not cross variables, so entry 3 gives cross
      // variable 1. The index is floored at 0.
      const size_t var = static_cast<size_t>(std::max(0, Crosstab.Groups.crossWithIndex - 2));
      // A cross variable is named only when the groups are not text variables and the index is in
      // range.
      if (!Crosstab.Groups.byTextVariable && var < m.Command.CrossVariables.size())
        src.text.crossVariable = m.Command.CrossVariables[var];
      src.text.textVariables = m.Command.TextVariables;
      src.valueHeading = FromQString(CrossPage->CrossWith->currentText());
      // A table is passed only while the data module's table is active.
      src.table = m.DM.Table1Active() ? &m.DM.Table1() : nullptr;
      src.caseSensitive = m.Options.CaseSensitive;
      return src;
    };
    THeatMapDlg window(HeatMapSource(), std::move(host), this);
    ui_.SetStatusText("Clustering");
    {
      // The flag and the disabled button stop a second map from starting. The guard below clears
      // the flag and re-gates the buttons whether the preparation returns or throws.
      heatMapPreparing_ = true;
      CrossPage->HeatBtn->setEnabled(false);
      struct Prepared {
        TForm1& form;
        ~Prepared() {
          form.heatMapPreparing_ = false;
          form.ApplyCrosstabButtons();
        }
      } prepared{*this};
      window.PrepareOpening();
    }
    ui_.SetStatusText("");
    // The cursor is dropped before the modal map, so it does not stay an hourglass while the map
    // is in use.
    wait.reset();
    window.exec();
    wait.emplace();
  } catch (const std::exception& e) {
    // On failure the cursor and status text are cleared before the error is shown.
    wait.reset();
    ui_.SetStatusText("");
    ui_.ShowError(e.what());
  }
}

void TForm1::ChartRowClick() {
  if (!CrosstabWindowMayOpen(Crosstab.CrosstabReady, Crosstab.CrosstabBusy) || !Crosstab.CrosstabMatrix) return;
  // The selected rows in the order the grid shows them, as table rows.
  std::vector<int> viewRows;
  for (const QModelIndex& i : CrossPage->CrossGrid->selectionModel()->selectedRows()) viewRows.push_back(i.row());
  if (viewRows.empty()) {
    ui_.ShowInformation("Please select rows to chart");
    return;
  }
  // Sorting keeps the chart in the top-to-bottom order of the grid.
  std::sort(viewRows.begin(), viewRows.end());
  try {
    RowChartSource source;
    source.displayText = FromQString(CrossPage->DisplayStat->currentText());
    source.caseOccurrence = CrossPageState().ValueKind == kCaseOccurrence;
    source.crossWithText = FromQString(CrossPage->CrossWith->currentText());
    source.statisticShown = Crosstab.ShowsStatistic();
    source.gridColumns = Crosstab.GridColCount();
    // Each view row is mapped through the sort proxy to the model row, plus 1 for the table's
    // heading row. For example, view row 0 showing model row 4 becomes table row 5.
    for (int row : viewRows) source.rows.push_back(crossSort_->mapToSource(crossSort_->index(row, 0)).row() + 1);
    source.cell = [this](int row, int column) { return Crosstab.CellText(row, column); };
    TGraphDlg window(BuildRowChart(source), ui_, session_->DM.SaveChartDialog1, ChartSearchHandler(), this);
    window.exec();
  } catch (const std::exception& e) {
    ui_.ShowError(e.what());
  }
}

ChartSearchRequest TForm1::ChartSearchHandler() {
  // The keyword's documents in the group: the crosstab variable TAB the group.
  return [this](const ChartSearch& s) {
    RetrieveCodes(s.keyword, static_cast<int>(RetrievalUnit::Documents), 1,
                  ChartSearchFilter(FromQString(CrossPage->CrossWith->currentText()), s));
  };
}

void TForm1::SetDisplayStatItems(bool resetBeyondFourth) {
  // With resetBeyondFourth, the rules may reset a choice past the fourth entry.
  const ComboChoice choice =
      DisplayStatChoice(CrossPageState(), CrossPage->DisplayStat->currentIndex(), resetBeyondFourth);
  mainwindowcrosstab_impl::SetComboChoice(CrossPage->DisplayStat, choice, session_->Options.DisplayStat);
  // The session keeps a copy of the shown text, read elsewhere.
  session_->DisplayStatText = FromQString(CrossPage->DisplayStat->currentText());
}

void TForm1::SetSortTableItems() {
  const ComboChoice choice = SortTableListChoice(CrossPageState(), CrossPage->SortTableList->currentIndex());
  mainwindowcrosstab_impl::SetComboChoice(CrossPage->SortTableList, choice, session_->Options.SortTableList);
  session_->SortTableListText = FromQString(CrossPage->SortTableList->currentText());
}

void TForm1::SetSortBoxGrey(bool grey) { pagecontrols::SetTextGrey(CrossPage->SortTableList, grey); }

void TForm1::PrepareCrosstabPage() {
  ApplyCrosstabVisibility();
  {
    // Signals are blocked, so the reset to keyword order starts no rebuild of its own.
    const QSignalBlocker block(CrossPage->SortTableList);
    CrossPage->SortTableList->setCurrentIndex(0);  // "Keyword"
    session_->Options.SortTableList = 0;
  }
  session_->SortTableListText = FromQString(CrossPage->SortTableList->currentText());
  // A table built in another order no longer matches the keyword list once
  // it is sorted by keyword again (its rows, and the readers of the matrix,
  // follow the list): it is built anew.
  StringList& keywords = session_->State.KeywordFreqList;
  // Only a list that was not already sorted clears the ready flag.
  if (!keywords.Sorted()) {
    keywords.SetSorted(true);
    Crosstab.CrosstabReady = false;
  }
  SetDisplayStatItems(false);
}

void TForm1::CrosstabCountStarts() {
  // Both the table and the cached statistics are marked stale.
  Crosstab.CrosstabReady = false;
  Crosstab.StatisticsCached = false;
  {
    // The statistic box is reset quietly, so no statistics pass starts here.
    const QSignalBlocker block(CrossPage->StatType);
    CrossPage->StatType->setCurrentIndex(0);  // "None"
  }
  ApplyCrosstabVisibility();
  SetSortTableItems();
}

void TForm1::RunCrosstabPass(const std::function<void()>& pass, QColor passColor) {
  WaitCursor wait;
  // During a running pass nothing new is built. The layout and button steps below still run.
  if (!Crosstab.CrosstabBusy) {
    CrossPage->OptionPanel->setEnabled(false);
    // The grid is tinted with the pass's colour and repainted at once, so the tint shows before
    // the pass blocks.
    crossModel_->SetPassColor(passColor);
    CrossPage->CrossGrid->viewport()->repaint();
    try {
      pass();
    } catch (const std::exception& e) {
      ui_.ShowError(e.what());
    }
    // The panel and colour come back after the pass, whether it finished or threw.
    CrossPage->OptionPanel->setEnabled(true);
    crossModel_->SetPassColor(QColor());
    // The rows as the keyword list orders them.
    headerSorted_ = false;
    headerSortColumn_ = -1;
    // Sorting by -1 drops any header sort and restores the model's order.
    crossSort_->sort(-1);
    crossModel_->Refill();
  }
  // The grid layout step, also when nothing was built.
  QCoreApplication::processEvents();
  // The last argument is 2 when a statistic is shown, 1 when an agreement is shown, and 0
  // otherwise.
  LayOutCrosstabGrid(*CrossPage->CrossGrid, Crosstab.ShowsStatistic() ? 2 : Crosstab.ShownAgreement() > 0 ? 1 : 0);
  CheckIfButtonsAvailable();
  ApplyCrosstabButtons();
  // An ending asked for during the pass follows once the handler returns.
  if (endingAfterCrosstab_ && !Crosstab.CrosstabBusy) {
    QTimer::singleShot(0, this, std::move(endingAfterCrosstab_));
    endingAfterCrosstab_ = nullptr;
    cancelAfterCrosstab_ = false;
  }
}

void TForm1::BuildCrosstab() {
  // A light grey tint marks a table build.
  RunCrosstabPass([this] { Crosstab.BuildCrosstab(CrossInput(), CrossChoices()); }, QColor(0xC0, 0xC0, 0xC0));
}

void TForm1::ComputeCrosstabStatistics() {
  // A darker grey tint marks a statistics pass.
  RunCrosstabPass([this] { Crosstab.ComputeCrosstabStatistics(CrossInput(), CrossChoices(), true); },
                  QColor(0x80, 0x80, 0x80));
}

// ---- Handlers ----

void TForm1::CrossWithChange(int index) {
  session_->CrossWithIndex = index;
  // Entries 0 and 1 of the cross box let the display list reset choices beyond the fourth.
  SetDisplayStatItems(index < 2);
  ApplyCrosstabVisibility();
  SetSortTableItems();
  // Pending events run before the statistics cache is cleared and the table rebuilt.
  QCoreApplication::processEvents();
  Crosstab.StatisticsCached = false;
  BuildCrosstab();
}

void TForm1::LexituneChange(int index) {
  // Keyword frequency is the value kind that lets the display list reset choices beyond the
  // fourth.
  SetDisplayStatItems(index == kKeywordFrequency);
  ApplyCrosstabVisibility();
  Crosstab.StatisticsCached = false;
  // The page's opening work (a count when one is needed), then the table
  // in the order of the sort box.
  flow_->PageChanged(kCrosstabPage);
  SortTableListChange();
}

void TForm1::DisplayStatChange(int) {
  // A change of display un-greys the sort box, because the rebuilt table follows the keyword
  // list's order again.
  SetSortBoxGrey(false);
  session_->DisplayStatText = FromQString(CrossPage->DisplayStat->currentText());
  BuildCrosstab();
}

void TForm1::SortTableListChange() {
  {
    // The wait cursor covers only the sort; the build brings its own cursor.
    WaitCursor wait;
    SetSortBoxGrey(false);
    session_->SortTableListText = FromQString(CrossPage->SortTableList->currentText());
    SortKeywordList(session_->State.KeywordFreqList, CrossPage->SortTableList->currentIndex());
  }
  BuildCrosstab();
}

void TForm1::StatTypeChange(bool statBoxChanged) {
  // A change during a pass is ignored. So is one the pass gate turns down.
  if (Crosstab.CrosstabBusy) return;
  const PassRun pass(ui_, kCrosstabPass);
  if (!pass) return;
  // After a header sort, the keyword list is re-sorted by the sort box first.
  if (headerSorted_) SortTableListChange();
  ShowStopButton(ui_);
  ApplyCrosstabVisibility();
  SetSortTableItems();
  Crosstab.StatisticsCached = false;
  // A changed statistic box runs the statistics pass. Anything else rebuilds the table.
  if (statBoxChanged)
    ComputeCrosstabStatistics();
  else
    BuildCrosstab();
  const int sort = CrossPage->SortTableList->currentIndex();
  // Sort choices 4 and 5 depend on the fresh statistics, so the list is re-sorted and the table
  // rebuilt a second time.
  if (sort == 4 || sort == 5) {
    SortKeywordList(session_->State.KeywordFreqList, sort);
    BuildCrosstab();
  }
  HideStopButton(ui_);
}

void TForm1::AgreeTypeChange(bool agreeBoxChanged) {
  if (Crosstab.CrosstabBusy) return;
  SetSortTableItems();
  Crosstab.StatisticsCached = false;
  if (agreeBoxChanged)
    ComputeCrosstabStatistics();
  else
    BuildCrosstab();
  // Only sort choice 4 is re-sorted here, after the agreement pass.
  if (CrossPage->SortTableList->currentIndex() == 4) {  // "Statistic"
    SortKeywordList(session_->State.KeywordFreqList, 4);
    BuildCrosstab();
  }
}

void TForm1::OneTailClick() {
  // The tail choice matters only once statistics are cached.
  if (Crosstab.StatisticsCached) ComputeCrosstabStatistics();
}

void TForm1::TwoTailsClick() {
  if (Crosstab.StatisticsCached) ComputeCrosstabStatistics();
}

void TForm1::RelFreqClick() {
  // A frequency switch reruns through StatTypeChange, with its pass gate and re-sorting, only once
  // statistics are cached.
  if (Crosstab.StatisticsCached) StatTypeChange(false);
}

void TForm1::AbsFreqClick() {
  if (Crosstab.StatisticsCached) StatTypeChange(false);
}

void TForm1::CrossGridClickSort(int column) {
  if (Crosstab.CrosstabBusy || column < 0) return;
  // Clicking the same column again while it is ascending turns it descending. Any other click
  // sorts ascending, so repeated clicks on column 2 go ascending, descending, ascending.
  headerSortOrder_ = headerSorted_ && headerSortColumn_ == column && headerSortOrder_ == Qt::AscendingOrder
                         ? Qt::DescendingOrder
                         : Qt::AscendingOrder;
  headerSorted_ = true;
  headerSortColumn_ = column;
  crossSort_->sort(column, headerSortOrder_);
  // The sort box is greyed, because the grid no longer follows its order.
  SetSortBoxGrey(true);
  // The current cell moves to the first shown row, if there is one.
  if (crossSort_->rowCount() > 0) CrossPage->CrossGrid->setCurrentIndex(crossSort_->index(0, 0));
}

}  // namespace lexi
