// The results side of the keyword retrieval dialog: the search and its
// hit grid, the selected hit's text, deleting hits, the retrieved-segments
// report, saving the text pane and the text pane's popup menu.
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTextCursor>
#include <algorithm>

#include "analysis/RetrievalReport.h"
#include "analysis/ui/CheckComboBox.h"
#include "analysis/ui/HitTableModel.h"
#include "analysis/ui/KeywordRetrieveDialog.h"
#include "analysis/ui/ReportDialog.h"
#include "engine/CaseText.h"
#include "engine/TokenizerSetup.h"
#include "engine/UiHelpers.h"
#include "engine/ui/PlatformPalette.h"
#include "engine/ui/QtText.h"
#include "engine/ui/WaitCursor.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "platform/RtfWriter.h"

namespace lexi {

namespace keyword_retrieve_results {

// Pixel sizes for the hit grid. kPadding is added to each fitted column except the text column,
// which never gets narrower than kMinTextColumn. Wrapped rows are clamped between kMinRowHeight
// and kMaxRowHeight, and isMultiLinesClick resets rows to kDefaultRowHeight.
inline constexpr int kPadding = 4;
inline constexpr int kMinTextColumn = 300;
inline constexpr int kMaxRowHeight = 150;
inline constexpr int kMinRowHeight = 10;
inline constexpr int kDefaultRowHeight = 19;

// The rich text into the pane: bold and coloured runs, highlighted words on
// the window colour.
void ShowRichText(QTextEdit& pane, const RtfDocument& doc) {
  // Runs that are not bold keep a default format, so only highlighted words carry a colour;
  // paragraph i > 0 opens a new block, so n paragraphs give n blocks.
  pane.clear();
  QTextCursor c(pane.document());
  // The edit block makes the whole fill a single undo step in the pane.
  c.beginEditBlock();
  for (size_t i = 0; i < doc.paragraphs.size(); ++i) {
    if (i > 0) c.insertBlock();
    for (const RtfRun& run : doc.paragraphs[i].runs) {
      QTextCharFormat f;
      if (run.format.bold) {
        f.setFontWeight(QFont::Bold);
        f.setForeground(ToQColor(run.format.color));
        // Highlighted runs are given the pane's Base colour explicitly as their background.
        f.setBackground(pane.palette().color(QPalette::Base));
      }
      c.insertText(ToQString(run.text), f);
    }
  }
  c.endEditBlock();
  // The caret goes back to the start so the pane shows the text from its beginning.
  pane.moveCursor(QTextCursor::Start);
}

}  // namespace keyword_retrieve_results

const Tokenizer& TKeywordRetrieveDlg::Words() const {
  // The word characters and case mode of the analysis, without
  // lemmatization: what the pane reads words with.
  words_ = Tokenizer();
  if (host_.Options && host_.State) {
    AnalysisOptions plain = *host_.Options;
    plain.StemmingActive = false;
    FastStringList none;
    PrepareTokenizer(words_, plain, {}, none, nullptr, *host_.State->Ui);
  }
  return words_;
}

bool TKeywordRetrieveDlg::IsWordChar(unsigned char c) const {
  // A code-page letter always counts as a word character; the tokenizer's set only adds characters
  // to it.
  return cp1252::IsLetter(c) || words_.WordCharSet.Contains(c);
}

int TKeywordRetrieveDlg::SelectedRow() const {
  const QModelIndex current = HitGrid->currentIndex();
  // Grid row 0 holds the headers, so model row r is Grid row r + 1. With 3 hits Grid has 4
  // entries: model row 2 gives 2, and model row 3 gives -1.
  return current.isValid() && current.row() + 1 < static_cast<int>(Result.Grid.size()) ? current.row() : -1;
}

// ---- The search ----

// The hit list is not changed while hits are coded (events are pumped
// between documents).
bool TKeywordRetrieveDlg::BeepWhileCoding() {
  // Returns true, after a beep, while hits are being coded; every caller then returns at once.
  if (!coding_) return false;
  if (host_.State) host_.State->Ui->Beep();
  return true;
}

void TKeywordRetrieveDlg::RetrieveBtnClick() {
  if (!host_.State || !host_.Options || !host_.SearchInput) return;
  // A second search, coding, or another pass over the shared data-file cursor refuses the click
  // with a beep.
  if (searching_ || coding_ || (host_.OtherPassRunning && host_.OtherPassRunning())) {
    host_.State->Ui->Beep();
    return;
  }
  std::string filter;
  // If a criterion value cannot go into the filter, the search stops before anything is cleared.
  // BuildVariableFilter has already shown its message.
  if (!BuildVariableFilter(filter)) return;
  UiServices& ui = *host_.State->Ui;
  Module.VariableFilter = filter;
  RetrievalRequest request = Request();
  request.VariableFilter = filter;
  RecMemo->clear();
  // filling_ is set while the model is emptied, so the changes that fires do nothing.
  filling_ = true;
  Result = RetrievalResult{};
  model_->Refill();
  filling_ = false;
  Panel1->setText("0");
  Panel1->show();
  Gauge1->show();
  // Brings words_ in line with the current options before the search.
  Words();
  const auto start = ui.SteadyNow();
  {
    // The guard's destructor clears searching_ when the block ends, including when
    // RetrieveKeywords throws, so Searching() and Busy() cannot stay true.
    searching_ = true;
    struct EndOfSearch {
      bool& flag;
      ~EndOfSearch() { flag = false; }
    } endOfSearch{searching_};
    const WaitCursor hourglass;
    Result = RetrieveKeywords(*host_.State, *host_.Options, host_.SearchInput(), request);
  }
  // The host applies the option changes the search carries, as it would after a count.
  if (host_.ApplyChanges) host_.ApplyChanges(Result);
  Module.LastUnit = Result.Unit;
  char secs[32];
  // Elapsed time with one decimal: 2.345 seconds prints "2.3".
  std::snprintf(secs, sizeof secs, "%.1f", std::chrono::duration<double>(ui.SteadyNow() - start).count());
  // Produces, for example, "  12 <unit caption> (2.3s)".
  StatusBar->showMessage(QString("  %1 %2 (%3s)")
                             .arg(Result.Hits)
                             .arg(ToQString(std::string(RetrievalUnitCaption(Result.Unit))))
                             .arg(secs));
  ShowResults();
}

void TKeywordRetrieveDlg::ShowResults() {
  filling_ = true;
  // Without a hit the grid keeps one empty row.
  if (Result.Grid.size() == 1) Result.Grid.emplace_back(Result.Grid.front().size());
  model_->Refill();
  FitColumns();
  FitRows();
  Gauge1->hide();
  Gauge1->setValue(0);
  Panel1->hide();
  // The Results tab is enabled only when there is a hit. In that case it is shown, model row 0 is
  // selected and Grid row 1's text is displayed.
  CRNotebook->setTabEnabled(1, Result.Hits >= 1);
  if (Result.Hits >= 1) {
    CRNotebook->setCurrentIndex(1);
    HitGrid->setCurrentIndex(model_->index(0, 0));
    ShowHitText(1);
  }
  HitGrid->horizontalHeader()->setSortIndicatorShown(false);
  filling_ = false;
  // Runs after filling_ is cleared, so the buttons reflect the new result.
  CheckButtons();
}

void TKeywordRetrieveDlg::FitColumns() {
  using namespace keyword_retrieve_results;
  // Each column except 1 gets the larger of its header hint and content hint plus kPadding. Column
  // 1 gets the viewport width left over, at least kMinTextColumn. With a viewport of 900 and
  // others totalling 250, column 1 gets 650; with 500 and 300, it gets 300.
  const int columns = model_->columnCount();
  int others = 0;
  for (int c = 0; c < columns; ++c) {
    if (c == 1) continue;
    const int header = HitGrid->horizontalHeader()->sectionSizeHint(c);
    const int w = std::max(header, static_cast<QAbstractItemView*>(HitGrid)->sizeHintForColumn(c)) + kPadding;
    HitGrid->setColumnWidth(c, w);
    others += w;
  }
  if (columns > 1) HitGrid->setColumnWidth(1, std::max(kMinTextColumn, HitGrid->viewport()->width() - others));
  // "Text" takes whatever width the others leave, also when the page is
  // shown or the window resized after the fill; the others stay sizable.
  QHeaderView* header = HitGrid->horizontalHeader();
  // The stretch mode keeps column 1 filling the rest whenever the page is shown or the window is
  // resized later.
  for (int c = 0; c < columns; ++c)
    header->setSectionResizeMode(c, c == 1 ? QHeaderView::Stretch : QHeaderView::Interactive);
}

void TKeywordRetrieveDlg::FitRows() {
  using namespace keyword_retrieve_results;
  // Word wrap follows the check box; when it is unchecked, rows keep the height they had.
  HitGrid->setWordWrap(isMultiLines->isChecked());
  if (!isMultiLines->isChecked()) return;
  // Rows are sized as they come into view, so that a long hit list costs
  // only what is shown.
  const int first = std::max(0, HitGrid->rowAt(0));
  // rowAt returns -1 when the viewport bottom lies below the last row. The range then ends at
  // first + 60, or at the last row: ten short rows give 0..9.
  int last = HitGrid->rowAt(HitGrid->viewport()->height());
  if (last < 0) last = std::min(model_->rowCount() - 1, first + 60);
  for (int r = first; r <= last && r < model_->rowCount(); ++r) {
    HitGrid->resizeRowToContents(r);
    // A hit measuring 400 pixels of wrapped text is cut to kMaxRowHeight, 150.
    HitGrid->setRowHeight(r, std::clamp(HitGrid->rowHeight(r), kMinRowHeight, kMaxRowHeight));
  }
}

void TKeywordRetrieveDlg::isMultiLinesClick() {
  using namespace keyword_retrieve_results;
  // The selection is read as a data row before the refill and set back after it. FitRows then
  // applies the new wrap mode.
  const int row = SelectedRow();
  HitGrid->verticalHeader()->setDefaultSectionSize(kDefaultRowHeight);
  filling_ = true;
  model_->Refill();  // every row back to the default height
  if (row >= 0) HitGrid->setCurrentIndex(model_->index(row, 0));
  filling_ = false;
  FitRows();
}

// ---- The selected hit ----

std::string TKeywordRetrieveDlg::HitText(size_t gridRow) const {
  // Grid row 0 is the headers; that row and any out-of-range row give empty text.
  if (gridRow == 0 || gridRow >= Result.Grid.size()) return {};
  const std::vector<std::string>& row = Result.Grid[gridRow];
  // For units other than documents, column 1 holds the hit text itself.
  if (Result.Unit != RetrievalUnit::Documents) return row.size() > 1 ? row[1] : std::string();
  // Documents: the record's text variable (its "Variable" column) as the
  // field holds it, without the coded-segment filter or preprocessing.
  const std::vector<std::string>& header = Result.Grid.front();
  // A document row must match the header width, carry a record number in column 0 and have at
  // least three columns; its last column names the text variable.
  if (row.size() != header.size() || row[0].empty() || header.size() < 3 || !host_.SearchInput) return {};
  const std::string& variable = row[header.size() - 1];
  try {
    const TextSearchInput in = host_.SearchInput();
    // std::stoul throws on a non-numeric or too-large value; the catch below turns that, like an
    // unreadable record, into empty text.
    const uint32_t recNo = static_cast<uint32_t>(std::stoul(row[0]));
    return GetCaseText(in.Table->GoTo(recNo), variable, CodeFilterOptions{}, nullptr);
  } catch (const std::exception&) {
    return {};  // a record that cannot be read shows nothing
  }
}

RtfDocument TKeywordRetrieveDlg::HitFragment(size_t gridRow, const RtfCharFormat& base) const {
  // Matched words are found in the text using the analysis's case mode and the current word cut
  // rule, then laid over base. The report passes its current format so fragments match the report.
  const std::string text = HitText(gridRow);
  const bool caseSensitive = host_.Options && host_.Options->CaseSensitive;
  const auto spans =
      HighlightSpans(text, Result.MatchedWords, caseSensitive, Words().WordCutRule());
  return HighlightedText(text, spans, base);
}

void TKeywordRetrieveDlg::ShowHitText(size_t gridRow) {
  keyword_retrieve_results::ShowRichText(*RecMemo, HitFragment(gridRow, RtfCharFormat{}));
}

void TKeywordRetrieveDlg::HitGridSelectCell(int row) {
  // Model row r shows Grid row r + 1. Row -1 only refreshes the buttons.
  if (row >= 0) ShowHitText(static_cast<size_t>(row) + 1);
  CheckButtons();
}

void TKeywordRetrieveDlg::DelBtnClick() {
  if (BeepWhileCoding()) return;
  const int row = SelectedRow();
  if (row < 0) return;
  filling_ = true;
  // With two or more data rows, the selected row is erased. The last remaining row is kept with
  // cleared cells, so Grid never shrinks below headers plus one row.
  if (Result.Grid.size() > 2) {
    Result.Grid.erase(Result.Grid.begin() + row + 1);
  } else {
    for (std::string& cell : Result.Grid[1]) cell.clear();
  }
  model_->Refill();
  // Deleting model row 4 of 5 selects the new row 3; any other deletion keeps the same index.
  const int next = std::min(row, model_->rowCount() - 1);
  HitGrid->setCurrentIndex(model_->index(next, 0));
  filling_ = false;
  FitRows();
  HitGridSelectCell(next);
}

// ---- The report and saving ----

void TKeywordRetrieveDlg::ReportBtnClick() {
  if (BeepWhileCoding()) return;
  // A grid without a data row has nothing to report.
  if (!host_.State || Result.Grid.size() < 2) return;
  UiServices& ui = *host_.State->Ui;
  const int selected = SelectedRow();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The previous report window is freed here. When shown modally, the new one is freed after exec;
  // otherwise LastReport finds it until the next report.
  delete report_;
  report_ = new TReportDlg(ui);
  report_->ClearText();
  Words();
  Gauge1->show();
  BuildRetrievalReport(
      report_->Doc, Result.Grid, [this](size_t row) { return HitFragment(row, report_->Doc.Current); },
      [this, &ui](size_t i, size_t n) {
        // Progress as a percentage: row 250 of 1000 gives 25, and n = 0 gives 0. The status
        // progress is updated only on every 100th row.
        const double percent = n ? 100.0 * double(i) / double(n) : 0;
        Gauge1->setValue(static_cast<int>(percent));
        if (i % 100 == 0) ShowProgress(ui, percent);
      });
  ShowProgress(ui, 0);
  Gauge1->hide();
  report_->LoadEditor();
  QApplication::restoreOverrideCursor();
  if (ShowReportModally) {
    report_->exec();
    delete report_;
    report_ = nullptr;
  }
  // After the report, the selected hit is selected again and its text shown.
  if (selected >= 0) {
    HitGrid->setCurrentIndex(model_->index(selected, 0));
    HitGridSelectCell(selected);
  }
}

void TKeywordRetrieveDlg::SaveBtnClick() {
  if (!host_.State) return;
  UiServices& ui = *host_.State->Ui;
  FileChoice choice;
  choice.caption = "Save";
  choice.filter = "RTF Document|*.rtf";
  choice.defaultExtension = "RTF";
  const auto file = ui.ChooseSaveFile(choice);
  // A cancelled file choice saves nothing.
  if (!file) return;
  const int row = SelectedRow();
  // With no selected hit, an empty document is written. A write error is shown in a box and not
  // passed on.
  const RtfDocument doc = row >= 0 ? HitFragment(static_cast<size_t>(row) + 1, RtfCharFormat{}) : RtfDocument{};
  try {
    SaveRtfFile(*file, doc);
  } catch (const std::exception& e) {
    ShowErrorBox(ui, e.what());
  }
}

// ---- The text pane's popup ----

std::string TKeywordRetrieveDlg::SelectWordAtCaret() {
  QTextCursor c = RecMemo->textCursor();
  const std::string text = FromQString(RecMemo->toPlainText());
  // IsWordChar reads words_, so it is refreshed before the word bounds are searched.
  Words();
  const TextRange r = lexi::SelectWordAtCaret(static_cast<int>(text.size()), c.selectionStart(), c.selectionEnd(),
                                              [&](int i) { return IsWordChar(static_cast<unsigned char>(text[size_t(i)])); });
  // The pane's selection becomes the word found, so the user sees what the command acts on.
  c.setPosition(r.Start);
  c.setPosition(r.End, QTextCursor::KeepAnchor);
  RecMemo->setTextCursor(c);
  return text.substr(static_cast<size_t>(r.Start), static_cast<size_t>(r.End - r.Start));
}

void TKeywordRetrieveDlg::PopupMemoMenu(const QPoint& at) {
  // The dictionary items are disabled while the matching dictionary is locked. The click handlers
  // check the lock again.
  ToExclusion->setEnabled(!(host_.Locks && host_.Locks->Exclusion));
  ToCategorization->setEnabled(!(host_.Locks && host_.Locks->Inclusion));
  MemoMenu->popup(RecMemo->viewport()->mapToGlobal(at));
}

void TKeywordRetrieveDlg::ToExclusionClick() {
  if (host_.Locks && host_.Locks->Exclusion) return;
  const std::string word = SelectWordAtCaret();
  if (host_.AddToExclusionList) host_.AddToExclusionList(word);
}

void TKeywordRetrieveDlg::ToCategorizationClick() {
  if (host_.Locks && host_.Locks->Inclusion) return;
  const std::string word = SelectWordAtCaret();
  if (host_.AddToCategorization) host_.AddToCategorization(word);
}

void TKeywordRetrieveDlg::ToKwicClick() {
  const std::string word = SelectWordAtCaret();
  // Unlike the two dictionary commands, an empty word is not passed on here.
  if (!word.empty() && host_.KeywordInContext) host_.KeywordInContext(word);
}

}  // namespace lexi
