/*
 * Implements the keyword-in-context window. A keyword, taken from the included keywords, the
 * leftover words or a typed entry, is searched with RunKwicSearch. The hits go into Rows and are
 * shown through the table model in the display order Order: Panel6Click rebuilds Order from the
 * sort box, and KwicGridClickSort reorders it by a clicked heading. Selecting a row reads that
 * record's text variable into the text view, which marks bracket passages, brace passages and each
 * whole-word occurrence of the keyword. Rows, Order and Shape also feed saving, printing and the
 * formatted report. The window docks into a page of the host's notebook or floats, and closing a
 * floating window docks it again.
 */
#include "analysis/ui/KwicDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>

#include "analysis/KwicListing.h"
#include "analysis/KwicReport.h"
#include "analysis/ui/KwicTableModel.h"
#include "analysis/ui/KwicWindowDialog.h"
#include "analysis/ui/ReportDialog.h"
#include "engine/CaseText.h"
#include "engine/GridPrint.h"
#include "engine/TokenizerSetup.h"
#include "engine/UiHelpers.h"
#include "engine/WordLists.h"
#include "engine/ui/PlatformPalette.h"
#include "engine/ui/Printing.h"
#include "engine/ui/QtText.h"
#include "platform/Cp1252.h"

namespace lexi {

namespace kwicdialog_impl {

// Passages of the text view: "[" to "]" in yellow text, "{" to "}" on navy.
inline constexpr PlatformColor kBracketTextColor = 0x0000FFFF;
inline constexpr PlatformColor kBraceBackground = 0x00800000;

// A named button; a tooltip is set only when a hint is given.
QPushButton* Button(QWidget* parent, const char* caption, const char* name, const char* hint = nullptr) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  if (hint) b->setToolTip(hint);
  return b;
}

// A named combo box filled with items in order; handlers depend on that order through the item
// index.
QComboBox* Box(QWidget* parent, std::initializer_list<const char*> items, const char* name) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  for (const char* item : items) box->addItem(item);
  return box;
}

// `FitDropDownWidth`: the list as wide as its widest item, at least the box
// less 8 (less 20 when the list scrolls), plus 8 or 20.
void FitDropDownWidth(QComboBox& box) {
  // Example: a box 200 wide holding more items than it shows gives extra 20 and a starting width
  // of 180. If the widest item measures 250, the list is 270 wide.
  const QFontMetrics fm(box.font());
  const bool scrolls = box.count() > box.maxVisibleItems();
  const int extra = scrolls ? 20 : 8;
  int widest = box.width() - extra;
  for (int i = 0; i < box.count(); ++i) widest = std::max(widest, fm.horizontalAdvance(box.itemText(i)));
  box.view()->setMinimumWidth(widest + extra);
}

// Every occurrence of word as a whole word (letter case ignored unless
// caseSensitive): its start positions in text.
std::vector<int> WholeWordHits(const QString& text, const QString& word, bool caseSensitive) {
  std::vector<int> hits;
  if (word.isEmpty()) return hits;
  const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  // The text's code-page bytes, one for each character (0 for a character
  // the code page lacks: no word character).
  std::string bytes(static_cast<size_t>(text.size()), '\0');
  for (int i = 0; i < text.size(); ++i) {
    bool ok = false;
    const unsigned char b = cp1252::FromUnicode(text[i].unicode(), &ok);
    if (ok) bytes[static_cast<size_t>(i)] = static_cast<char>(b);
  }
  const WordRule rule = WholeWordHighlightRule();
  // The search resumes one character after each match, so overlapping occurrences are each tested:
  // "aa" in "aaa" is tried at 0 and at 1.
  for (int at = text.indexOf(word, 0, cs); at >= 0; at = text.indexOf(word, at + 1, cs))
    if (rule.IsWholeWord(bytes, static_cast<size_t>(at), static_cast<size_t>(word.size()))) hits.push_back(at);
  return hits;
}

void MarkSpans(QTextEdit& view, QChar open, QChar close, const QTextCharFormat& format) {
  const QString text = view.toPlainText();
  // Each span runs from an open character to the next close character, inclusive. An open with no
  // close runs to the end of the text. The search resumes after the close, so an open inside a
  // span starts no new span: "a [b] c [d" marks "[b]" and "[d".
  for (int from = text.indexOf(open); from >= 0; from = text.indexOf(open, from + 1)) {
    int to = text.indexOf(close, from + 1);
    if (to < 0) to = int(text.size()) - 1;
    QTextCursor c(view.document());
    c.setPosition(from);
    c.setPosition(to + 1, QTextCursor::KeepAnchor);
    c.mergeCharFormat(format);
    from = to;
  }
}

// The field's own plain text of the row's record and text variable (the
// only one, or the row's "VARIABLE"), as the main window's rich-text field
// shows it: no coded-segment filter, no preprocessing. Empty when there is
// nothing to read; throws when the record cannot be read.
std::string RowCaseText(const TextSearchInput& in, const KwicRow& row) {
  // Record number 0 means the row has no record, and there is nothing to read.
  if (!in.Table || in.TextVariables.empty() || row.RecNo == 0) return {};
  // With a single text variable it is always used; otherwise the row names its own.
  const std::string variable = in.TextVariables.size() == 1 ? in.TextVariables[0] : row.Variable;
  return GetCaseText(in.Table->GoTo(row.RecNo), variable, CodeFilterOptions{}, nullptr);
}

}  // namespace kwicdialog_impl

// KWICwindow is the word-window dialog: ContextDelimitorChange shows it, and ShowOptions presets
// its controls.
TKwicDlg::TKwicDlg(QWidget* parent) : QWidget(parent) {
  setObjectName("KwicDlg");
  setWindowTitle("Keyword-in-Context");
  BuildControls();
  KWICwindow = new TKWICwindow(this);
}

TKwicDlg::~TKwicDlg() {
  // The grid is detached from the model first; a report window kept for inspection is freed with
  // the dialog.
  KwicGrid->setModel(nullptr);
  delete report_;
}

void TKwicDlg::BuildControls() {
  using namespace kwicdialog_impl;
  auto* layout = new QVBoxLayout(this);
  auto* top = new QGridLayout;
  // Item indices matter: KWICListChange reads 0 as the included keywords, 1 as the leftover words
  // and 2 as a typed word.
  KWICList = Box(this, {"Included", "Leftover", "User defined"}, "KWICList");
  auto* listLabel = new QLabel("&List:", this);
  listLabel->setBuddy(KWICList);
  KWICWordLabel = new QLabel("Key&word:", this);
  KWICWord = new QComboBox(this);
  KWICWord->setObjectName("KWICWord");
  KWICWordLabel->setBuddy(KWICWord);
  KwicUserWord = new QLineEdit(this);
  KwicUserWord->setObjectName("KwicUserWord");
  // The typed box shares grid cell (0, 3) with KWICWord; KWICListChange shows exactly one of the
  // two.
  KwicUserWord->hide();
  KWICSort = Box(this, {"Case number", "Keyword & Before", "Keyword & After"}, "KWICSort");
  auto* sortLabel = new QLabel("&Sort by:", this);
  sortLabel->setBuddy(KWICSort);
  ContextDelimitor =
      Box(this, {"None", "Paragraph", "Sentences", "Use defined", "Window of n words"}, "ContextDelimitor");
  auto* delimiterLabel = new QLabel("Context delimiter:", this);
  delimiterLabel->setBuddy(ContextDelimitor);
  GetKwic = Button(this, "  &Go", "GetKwic", "Search text for keywords");
  ReportBTN = Button(this, "Report", "ReportBTN", "Create keyword out of context report");
  ReportBTN->setEnabled(false);
  PrintKwicBtn = Button(this, "Print", "PrintKwicBtn");
  SaveKWICBtn = Button(this, "Save", "SaveKWICBtn");
  PrintKwicBtn->setEnabled(false);
  SaveKWICBtn->setEnabled(false);
  AttachBtn = Button(this, "Attach", "AttachBtn");
  DetachBtn = Button(this, "Detach", "DetachBtn");
  // Only one of Attach and Detach is visible at a time, and Attach and Detach swap them.
  AttachBtn->hide();
  top->addWidget(listLabel, 0, 0);
  top->addWidget(KWICList, 0, 1);
  top->addWidget(KWICWordLabel, 0, 2);
  top->addWidget(KWICWord, 0, 3);
  top->addWidget(KwicUserWord, 0, 3);
  top->addWidget(GetKwic, 0, 4);
  top->addWidget(sortLabel, 1, 0);
  top->addWidget(KWICSort, 1, 1);
  top->addWidget(delimiterLabel, 1, 2);
  top->addWidget(ContextDelimitor, 1, 3);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {ReportBTN, PrintKwicBtn, SaveKWICBtn, AttachBtn, DetachBtn}) buttons->addWidget(b);
  top->addLayout(buttons, 1, 4, 1, 2);
  top->setColumnStretch(3, 1);
  layout->addLayout(top);

  Splitter = new QSplitter(Qt::Vertical, this);
  Splitter->setObjectName("Splitter");
  KwicGrid = new QTableView(Splitter);
  KwicGrid->setObjectName("KwicGrid");
  KwicGrid->verticalHeader()->hide();
  KwicGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  KwicGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  KwicGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  KwicGrid->setWordWrap(false);
  KwicGrid->horizontalHeader()->setSectionsClickable(true);
  KwicMemo = new QTextEdit(Splitter);
  KwicMemo->setObjectName("KwicMemo");
  KwicMemo->setReadOnly(true);
  Splitter->addWidget(KwicGrid);
  Splitter->addWidget(KwicMemo);
  Splitter->setStretchFactor(0, 1);
  layout->addWidget(Splitter, 1);

  // The model is built over Rows, Order and Shape; code that changes them calls Refill so the view
  // follows.
  model_ = new KwicTableModel(Rows, Order, Shape, this);
  KwicGrid->setModel(model_);
  KwicGrid->setItemDelegate(new KwicCellDelegate(KwicGrid));
  // These filters let eventFilter record mouse releases on the grid and on its heading.
  KwicGrid->viewport()->installEventFilter(this);
  KwicGrid->horizontalHeader()->viewport()->installEventFilter(this);

  connect(KWICList, &QComboBox::currentIndexChanged, this, [this] {
    if (filling_) return;
    if (host_.Options) host_.Options->KWICList = KWICList->currentIndex();
    KWICListChange();
  });
  connect(KWICWord, &QComboBox::activated, this, [this] { KWICWordChange(); });
  connect(KwicUserWord, &QLineEdit::textEdited, this, [this](const QString& typed) {
    // `KwicUserWordKeyPress`: a typed space becomes "_"; the case follows
    // the analysis.
    QString text = typed;
    // Example: "new york" typed in a case-insensitive analysis becomes "NEW_YORK". setText does
    // not emit textEdited, so the rewrite does not recurse, and the caret is put back because
    // setText moves it.
    text.replace(' ', '_');
    if (host_.Options && !host_.Options->CaseSensitive) text = ToQString(cp1252::ToUpper(FromQString(text)));
    if (text != typed) {
      const int at = KwicUserWord->cursorPosition();
      KwicUserWord->setText(text);
      KwicUserWord->setCursorPosition(at);
    }
    if (host_.Options) host_.Options->KwicUserWord = FromQString(text);
  });
  // Return in the typed box runs the search.
  connect(KwicUserWord, &QLineEdit::returnPressed, this, [this] { GetKwicClick(); });
  connect(KWICSort, &QComboBox::currentIndexChanged, this, [this] {
    if (filling_) return;
    if (host_.Options) host_.Options->KWICSort = KWICSort->currentIndex();
    KWICSortChange();
  });
  connect(ContextDelimitor, &QComboBox::currentIndexChanged, this, [this] {
    if (filling_) return;
    ContextDelimitorChange();
  });
  connect(GetKwic, &QPushButton::clicked, this, [this] { GetKwicClick(); });
  connect(ReportBTN, &QPushButton::clicked, this, [this] { ReportBTNClick(); });
  connect(PrintKwicBtn, &QPushButton::clicked, this, [this] { PrintKwicBtnClick(); });
  connect(SaveKWICBtn, &QPushButton::clicked, this, [this] { SaveKWICBtnClick(); });
  connect(AttachBtn, &QPushButton::clicked, this, [this] { AttachBtnClick(); });
  // Both buttons go to AttachBtnClick, which docks or floats according to KwicAttached.
  connect(DetachBtn, &QPushButton::clicked, this, [this] { AttachBtnClick(); });
  connect(KwicGrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int column) { KwicGridClickSort(column); });
  // Column 0 is drawn in the highlight-text colour only on a row the view
  // shows selected (a sort or a new search leaves none).
  connect(KwicGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    const QModelIndexList rows = KwicGrid->selectionModel()->selectedRows();
    // The model learns the selected row so only that row's column 0 uses the highlight-text
    // colour.
    model_->SetSelectedRow(rows.isEmpty() ? -1 : rows.first().row());
  });
  connect(KwicGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { KwicGridSelectCell(current.isValid() ? current.row() : -1); });
  connect(KwicGrid, &QTableView::doubleClicked, this, [this] { KwicGridDblClick(); });
  connect(Splitter, &QSplitter::splitterMoved, this, [this] {
    // The text view's height is stored in the options, and ShowOptions restores it.
    if (host_.Options && Splitter->sizes().size() > 1) host_.Options->KwicMemo = Splitter->sizes()[1];
  });
}

void TKwicDlg::SetHost(Host host) { host_ = std::move(host); }

void TKwicDlg::SetShape(KwicGridShape shape) {
  // A new shape drops the old result, refits start widths and refills the sort choices, which
  // depend on the shape.
  Shape = std::move(shape);
  Rows.clear();
  Order.clear();
  model_->Refill();
  const std::vector<int> widths = KwicGridStartWidths(Shape, KwicGrid->horizontalHeader()->defaultSectionSize());
  for (size_t c = 0; c < widths.size(); ++c) KwicGrid->setColumnWidth(static_cast<int>(c), widths[c]);
  // While blocked, refilling the sort box does not run KWICSortChange. KWICList is not blocked: if
  // its index changes, its handler stores 0 and refills the word box, unless filling_ is set.
  const QSignalBlocker block(KWICSort);
  KWICSort->clear();
  for (const std::string& item : KwicSortItems(Shape)) KWICSort->addItem(ToQString(item));
  KWICSort->setCurrentIndex(0);
  KWICList->setCurrentIndex(0);
}

void TKwicDlg::ShowOptions() {
  if (!host_.Options) return;
  const AnalysisOptions& o = *host_.Options;
  // filling_ keeps the boxes' handlers from writing back or running their actions, including
  // opening the word-window dialog. Stored values are clamped to each box's range.
  filling_ = true;
  KWICList->setCurrentIndex(std::clamp(o.KWICList, 0, 2));
  KWICSort->setCurrentIndex(std::clamp(o.KWICSort, 0, std::max(0, KWICSort->count() - 1)));
  KwicUserWord->setText(ToQString(o.KwicUserWord));
  ContextDelimitor->setCurrentIndex(std::clamp(o.ContextDelimitor, 0, 4));
  KWICwindow->NbWords->setValue(std::clamp(o.NbWords, 1, 50));
  KWICwindow->WithinSentence->setChecked(o.WithinSentence);
  filling_ = false;
  // "KWIC Highlight": the text view and its splitter.
  KwicMemo->setVisible(o.ViewText);
  // The text view gets its stored height and the grid the rest, at least 1: a height of 500 with
  // 150 stored gives {350, 150}.
  Splitter->setSizes({std::max(1, Splitter->height() - o.KwicMemo), o.KwicMemo});
  // Runs once explicitly because the handlers were silenced above.
  KWICListChange();
}

const Tokenizer& TKwicDlg::Words() const {
  // The word characters and case mode of the analysis, without
  // lemmatization: what sorting and the report read words with.
  Tokenizer& words = words_;
  // Rebuilt on every call, so sorting and the report follow the current options.
  words = Tokenizer();
  if (host_.Options && host_.State) {
    AnalysisOptions plain = *host_.Options;
    plain.StemmingActive = false;
    FastStringList none;
    PrepareTokenizer(words, plain, {}, none, nullptr, *host_.State->Ui);
  }
  return words;
}

// ---- The boxes ----

void TKwicDlg::KWICListChange() {
  const int list = KWICList->currentIndex();
  KWICWordLabel->setText(list == 0 ? "Key&word:" : "&Word:");
  const bool typed = list == 2;
  KWICWord->setVisible(!typed);
  KwicUserWord->setVisible(typed);
  KWICWordLabel->setBuddy(typed ? static_cast<QWidget*>(KwicUserWord) : KWICWord);
  // When case is ignored, the typed word is kept in upper case to match the frequency lists' form.
  if (typed && host_.Options && !host_.Options->CaseSensitive)
    KwicUserWord->setText(ToQString(cp1252::ToUpper(FromQString(KwicUserWord->text()))));
  if (!host_.State) return;
  const RunState& s = *host_.State;
  std::vector<std::string> items;
  // List 0 offers keywords that also occur in the word frequency list. List 1 offers words that
  // are not keywords. List 2 offers nothing, since the word is typed.
  if (list == 0) {
    for (int i = 0; i < s.KeywordFreqList.Count(); ++i)
      if (s.WordFreqList.IndexOf(s.KeywordFreqList.Strings(i)) >= 0) items.push_back(s.KeywordFreqList.Strings(i));
  } else if (list == 1) {
    for (int i = 0; i < s.WordFreqList.Count(); ++i)
      if (s.KeywordFreqList.IndexOf(s.WordFreqList.Strings(i)) < 0) items.push_back(s.WordFreqList.Strings(i));
  }
  // Sorted in the user's locale; stable, so entries that compare equal keep their list order.
  std::stable_sort(items.begin(), items.end(),
                   [](const std::string& a, const std::string& b) { return CompareUserLocale(a, b) < 0; });
  // The box emits no signals while it is emptied and refilled.
  const QSignalBlocker block(KWICWord);
  KWICWord->clear();
  for (const std::string& item : items) KWICWord->addItem(ToQString(item));
  kwicdialog_impl::FitDropDownWidth(*KWICWord);
  // The first word is selected, or none when the list is empty.
  KWICWord->setCurrentIndex(KWICWord->count() > 0 ? 0 : -1);
}

// Choosing a word runs the search at once.
void TKwicDlg::KWICWordChange() { GetKwicClick(); }

void TKwicDlg::KWICSortChange() {
  Panel6Click();
  KwicGrid->setFocus();
}

void TKwicDlg::ContextDelimitorChange() {
  // The report stays off until the next search, which sets the result buttons again.
  ReportBTN->setEnabled(false);
  if (host_.Options) host_.Options->ContextDelimitor = ContextDelimitor->currentIndex();
  // The word-window dialog is shown modally for the window-of-n-words delimiter. Its values are
  // stored for any delimiter.
  if (ContextDelimitor->currentIndex() == static_cast<int>(KwicDelimiter::WordWindow)) KWICwindow->exec();
  if (host_.Options) {
    host_.Options->NbWords = KWICwindow->NbWords->value();
    host_.Options->WithinSentence = KWICwindow->WithinSentence->isChecked();
  }
}

// ---- The search ----

void TKwicDlg::GetKwicClick() {
  if (!host_.State || !host_.Options || !host_.SearchInput) return;
  // A search already running is refused with a beep.
  if (Kwic.KwicBusy) {
    host_.State->Ui->Beep();
    return;
  }
  KwicInput input;
  // The host's search input fills the TextSearchInput part of the KWIC input.
  static_cast<TextSearchInput&>(input) = host_.SearchInput();
  input.KWICWord = FromQString(KWICWord->currentText());
  host_.Options->KWICList = KWICList->currentIndex();
  host_.Options->KwicUserWord = FromQString(KwicUserWord->text());
  host_.Options->KWICSort = KWICSort->currentIndex();
  KwicMemo->clear();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Rows are cleared and the model refilled before the search, so the grid never shows the
  // previous rows during it.
  Rows.clear();
  Order.clear();
  model_->Refill();
  // When the search is done, the host applies the option changes it carries, and the rows are
  // moved into Rows before Order is built for them.
  KwicResult result = RunKwicSearch(Kwic, *host_.State, *host_.Options, input, true);
  QApplication::restoreOverrideCursor();
  if (host_.ApplyChanges) host_.ApplyChanges(result);
  Rows = std::move(result.Rows);
  Panel6Click();
  FitColumns();
  if (host_.CheckIfButtonsAvailable) host_.CheckIfButtonsAvailable();
  SetResultButtons(FirstRowFilled());
  if (!Order.empty()) {
    // The first display row is selected at column 1, and its case text is shown.
    KwicGrid->setCurrentIndex(model_->index(0, 1));
    KwicGridSelectCell(0);
  }
  KwicGrid->setFocus();
}

void TKwicDlg::SearchFor(int list, const std::string& word) {
  // currentIndexChanged fires only when the index changes, so KWICListChange is called explicitly
  // to refill the word box anyway.
  KWICList->setCurrentIndex(list);  // refills the word box
  KWICListChange();
  // A docked window is floated first; Detach does nothing when already floating.
  Detach();
  if (list == 2) {
    KwicUserWord->setText(ToQString(word));
    if (host_.Options) host_.Options->KwicUserWord = word;
  } else {
    const int at = KWICWord->findText(ToQString(word));
    // A word missing from the list is appended and selected, so the search still runs for it.
    if (at < 0) {
      KWICWord->addItem(ToQString(word));
      KWICWord->setCurrentIndex(KWICWord->count() - 1);
    } else {
      KWICWord->setCurrentIndex(at);
    }
  }
  GetKwicClick();
}

void TKwicDlg::SetResultButtons(bool on) {
  SaveKWICBtn->setEnabled(on);
  PrintKwicBtn->setEnabled(on);
  ReportBTN->setEnabled(on);
}

// ---- Sorting and the columns ----

void TKwicDlg::Panel6Click() {
  // With fewer than two rows Order is the identity; otherwise KwicSortOrder orders Rows by the
  // chosen sort, using the current word rules.
  if (Rows.size() < 2) {
    Order.resize(Rows.size());
    std::iota(Order.begin(), Order.end(), size_t{0});
  } else {
    Order = KwicSortOrder(Rows, KWICSort->currentIndex(), Shape, Words());
  }
  // Forgetting the heading column makes the next heading click sort ascending.
  headerColumn_ = -1;
  model_->Refill();
}

void TKwicDlg::KwicGridClickSort(int column) {
  if (Order.size() < 2) return;
  // Clicking the same heading again reverses the direction; a new heading starts ascending.
  headerAscending_ = column == headerColumn_ ? !headerAscending_ : true;
  headerColumn_ = column;
  // `KwicGridGetFormat`: column 0 by number, the others by text.
  std::vector<std::string> keys(Rows.size());
  for (size_t i : Order) {
    const std::string cell = KwicCellText(Rows[i], column, Shape);
    if (column == 0) {
      // Zero-padding to ten characters makes string order numeric: "7" becomes "0000000007" and
      // sorts before "0000000012". Cells longer than ten characters are kept whole.
      keys[i] = std::string(10 - std::min<size_t>(10, cell.size()), '0') + cell;
    } else {
      keys[i] = UserLocaleKey(cell);
    }
  }
  const bool up = headerAscending_;
  // Keys are indexed by row, and the sort is stable, so rows with equal keys keep their current
  // order.
  std::stable_sort(Order.begin(), Order.end(),
                   [&](size_t a, size_t b) { return up ? keys[a] < keys[b] : keys[b] < keys[a]; });
  model_->Refill();
}

void TKwicDlg::FitColumns() {
  // Columns 0, 2 and the cross variables fit their contents (the keyword
  // 4 pixels more); the contexts share what is left.
  const int cols = Shape.ColumnCount();
  KwicGrid->resizeColumnToContents(0);
  KwicGrid->resizeColumnToContents(2);
  // The keyword column gets 4 pixels beyond its content.
  KwicGrid->setColumnWidth(2, KwicGrid->columnWidth(2) + 4);
  for (int c = 4; c < cols; ++c) KwicGrid->resizeColumnToContents(c);
  Panel6Resize();
}

void TKwicDlg::Panel6Resize() {
  const int cols = Shape.ColumnCount();
  // Fewer than four columns leave no context pair to share the width.
  if (cols < 4) return;
  // The fitted columns show at least their whole heading, also before a
  // search has filled them.
  const QHeaderView* header = KwicGrid->horizontalHeader();
  for (int c = 0; c < cols; ++c)
    if (c != 1 && c != 3) KwicGrid->setColumnWidth(c, std::max(KwicGrid->columnWidth(c), header->sectionSizeHint(c)));
  // Example: a viewport of 1000 with column 0 at 60, column 2 at 100 and no scroll bar or cross
  // variables gives used 164. Columns 1 and 3 each get (1000 - 164) / 2 = 418, never less than 20.
  int used = KwicGrid->columnWidth(0) + KwicGrid->columnWidth(2) + 4;
  if (KwicGrid->verticalScrollBar()->isVisible()) used += 18;
  for (int c = 4; c < cols; ++c) used += KwicGrid->columnWidth(c) + 2;
  const int each = std::max(20, (KwicGrid->viewport()->width() - used) / 2);
  KwicGrid->setColumnWidth(1, each);
  KwicGrid->setColumnWidth(3, each);
}

void TKwicDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The two context columns are re-split whenever the window is resized.
  Panel6Resize();
}

// ---- The selected row ----

void TKwicDlg::KwicGridSelectCell(int row) {
  // Nothing is shown while a search runs or while the text view is off. A view row is mapped
  // through Order to its entry in Rows.
  if (Kwic.KwicBusy || !host_.Options || !host_.Options->ViewText) return;
  if (row < 0 || static_cast<size_t>(row) >= Order.size()) return;
  ShowCaseText(Rows[Order[static_cast<size_t>(row)]]);
}

void TKwicDlg::ShowCaseText(const KwicRow& row) {
  using namespace kwicdialog_impl;
  if (!host_.SearchInput) return;
  try {
    // Formats are merged in order: brackets, then braces, then keyword hits. The keyword's colours
    // therefore win where passages overlap.
    KwicMemo->setPlainText(ToQString(RowCaseText(host_.SearchInput(), row)));
    QTextCharFormat bracket;
    bracket.setForeground(ToQColor(kBracketTextColor));
    MarkSpans(*KwicMemo, '[', ']', bracket);
    QTextCharFormat brace;
    brace.setBackground(ToQColor(kBraceBackground));
    MarkSpans(*KwicMemo, '{', '}', brace);
    const QString keyword = ToQString(row.Keyword);
    QTextCharFormat hit;
    hit.setBackground(palette().color(QPalette::Highlight));
    hit.setForeground(palette().color(QPalette::HighlightedText));
    const std::vector<int> hits = WholeWordHits(KwicMemo->toPlainText(), keyword, host_.Options->CaseSensitive);
    for (int at : hits) {
      QTextCursor c(KwicMemo->document());
      c.setPosition(at);
      c.setPosition(at + int(keyword.size()), QTextCursor::KeepAnchor);
      c.mergeCharFormat(hit);
    }
    // The caret moves to the first hit and is scrolled into view.
    if (!hits.empty()) {
      QTextCursor c(KwicMemo->document());
      c.setPosition(hits.front());
      KwicMemo->setTextCursor(c);
      KwicMemo->ensureCursorVisible();
    }
  } catch (const std::exception&) {
    // A case text that cannot be read shows nothing.
  }
}

void TKwicDlg::KwicGridDblClick() {
  // A double-click whose release was on the heading, as in a sort click, does not open the case
  // editor.
  if (Kwic.KwicBusy || lastMouseUpOnHeading_) return;
  if (host_.EditCase) host_.EditCase();
}

bool TKwicDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    // `KwicGridMouseUp`: where the mouse was let go.
    lastMouseUp_ = static_cast<QMouseEvent*>(event)->position().toPoint();
    // Only records where the release happened; the event is passed on, never consumed.
    lastMouseUpOnHeading_ = watched == KwicGrid->horizontalHeader()->viewport();
  }
  return QWidget::eventFilter(watched, event);
}

// ---- Saving, printing, the listing ----

void TKwicDlg::SaveKWICBtnClick() {
  if (!host_.SaveDlg) return;
  std::vector<int> widths;
  for (int c = 0; c < Shape.ColumnCount(); ++c) widths.push_back(KwicGrid->columnWidth(c));
  // The file gets the grid's current column widths together with the rows in display order.
  host_.SaveDlg->SaveTableToDisk(true, "Save KWIC list", KwicGridSource(Rows, Order, Shape, std::move(widths)));
}

std::string TKwicDlg::KwicTitle() const {
  // Example: "Key-Word-in-context for LOVE sorted by case number".
  return "Key-Word-in-context for " + Kwic.KwicSearchTerm + " sorted by " +
         cp1252::ToLower(FromQString(KWICSort->currentText()));
}

void TKwicDlg::PrintKwicBtnClick() {
  // Printing needs at least one row in display order.
  if (!host_.State || !host_.PrintTitle || Order.empty()) return;
  PrintTheGrid(*host_.State->Ui, *host_.PrintTitle, KwicTitle(), GridPrintSourceOf(*KwicGrid, GridKind::Kwic));
}

void TKwicDlg::SaveKwicGrid(const std::filesystem::path& hostOutputFile) {
  std::vector<int> widths;
  for (int c = 0; c < Shape.ColumnCount(); ++c) widths.push_back(KwicGrid->columnWidth(c));
  // upper is true only when the analysis ignores letter case.
  const bool upper = host_.Options && !host_.Options->CaseSensitive;
  lexi::SaveKwicGrid(hostOutputFile, KwicGridSource(Rows, Order, Shape, std::move(widths)), KwicTitle(), "", upper);
}

// ---- The formatted report ----

void TKwicDlg::ReportBTNClick() {
  // Without rows there is no report. The previous report window is freed before a new one is made.
  if (!host_.State || Order.empty()) return;
  UiServices& ui = *host_.State->Ui;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  delete report_;
  report_ = new TReportDlg(ui);
  report_->ClearText();
  const Tokenizer& words = Words();
  const TextSearchInput in = host_.SearchInput ? host_.SearchInput() : TextSearchInput{};
  KwicReportInput r;
  r.Rows = &Rows;
  r.Order = &Order;
  r.Shape = &Shape;
  // The delimiter index is clamped into the five choices before the cast.
  r.Delimiter = static_cast<KwicDelimiter>(std::clamp(ContextDelimitor->currentIndex(), 0, 4));
  const WordRule rule = words.WordCutRule();
  // r points to locals and members (rule, in, Rows, Order, Shape) that stay alive only until
  // BuildKwicReport returns.
  r.Words = &rule;
  r.CaseText = [&in](const KwicRow& row) -> std::string {
    try {
      // A record that cannot be read gives that row empty text instead of stopping the report.
      return kwicdialog_impl::RowCaseText(in, row);
    } catch (const std::exception&) {
      return {};
    }
  };
  r.Progress = [&ui](size_t row, size_t n) {
    // The status progress is updated only on every 100th row; n = 0 shows 0.
    if (row % 100 == 0) ShowProgress(ui, n ? 100.0 * double(row) / double(n) : 0);
  };
  BuildKwicReport(report_->Doc, r);
  ShowProgress(ui, 0);
  report_->LoadEditor();
  QApplication::restoreOverrideCursor();
  // With ShowReportModally off, the window stays in report_ until the next report or the
  // destructor.
  if (!ShowReportModally) return;
  report_->exec();
  delete report_;
  report_ = nullptr;
}

// ---- Docked and floating ----

void TKwicDlg::AttachBtnClick() {
  if (KwicAttached)
    Detach();
  else
    Attach();
}

void TKwicDlg::Attach() {
  if (KwicAttached || !host_.Notebook) return;
  // The floating bounds are saved only from a visible top-level window; Detach restores them.
  if (isWindow() && isVisible()) FloatingBounds = geometry();
  QWidget* page = host_.Notebook->widget(host_.DockPage);
  setParent(page, Qt::Widget);
  // The widget is reparented into the dock page, added to the page's layout when it has one, and
  // the dock tab is shown.
  if (page->layout()) page->layout()->addWidget(this);
  setVisible(true);
  DetachBtn->show();
  AttachBtn->hide();
  host_.Notebook->setTabVisible(host_.DockPage, true);
  KwicAttached = true;
}

void TKwicDlg::Detach() {
  if (!KwicAttached || !host_.Notebook) return;
  // If the dock page is current, the notebook first switches to PageWhenFloating, because that tab
  // is hidden next.
  if (host_.Notebook->currentIndex() == host_.DockPage) host_.Notebook->setCurrentIndex(host_.PageWhenFloating);
  if (QWidget* page = host_.Notebook->widget(host_.DockPage); page && page->layout()) page->layout()->removeWidget(this);
  // The widget becomes a top-level window at the saved bounds. KWICListChange then refills the
  // word box.
  setParent(nullptr, Qt::Window);
  setGeometry(FloatingBounds);
  setVisible(true);
  AttachBtn->show();
  DetachBtn->hide();
  host_.Notebook->setTabVisible(host_.DockPage, false);
  KwicAttached = false;
  KWICListChange();
}

void TKwicDlg::closeEvent(QCloseEvent* event) {
  // `FormCloseQuery`: a floating window docks instead of closing.
  if (!KwicAttached && host_.Notebook) {
    // The close is refused and the floating window docks instead. A docked window, or one with no
    // notebook, closes normally.
    event->ignore();
    Attach();
    return;
  }
  QWidget::closeEvent(event);
}

}  // namespace lexi
