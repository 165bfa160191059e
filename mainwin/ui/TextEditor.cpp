// The text editor's window: its controls, the case display, the binding of
// a variable, highlighting, the popup and navigation. Search, replace,
// import, export and printing are in TextEditorSearch.cpp.
#include "mainwin/ui/TextEditor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>

#include "analysis/ui/ReportDialog.h"
#include "engine/CaseText.h"
#include "engine/TokenizerSetup.h"
#include "engine/UiHelpers.h"
#include "engine/ui/HelpKey.h"
#include "engine/ui/PlatformPalette.h"
#include "mainwin/MainSession.h"
#include "mainwin/PageFlow.h"
#include "mainwin/TextCaseWriter.h"
#include "mainwin/ui/ColorDialog.h"
#include "mainwin/ui/QtText.h"
#include "mainwin/ui/RichFieldEditor.h"
#include "platform/Cp1252.h"
#include "platform/RtfReader.h"

namespace lexi {

// ---------------------------------------------------------------------------
// The highlighter

void KeywordHighlighter::highlightBlock(const QString& text) {
  // One byte per UTF-16 unit, so the spans' offsets are the block's
  // positions even after a character cp1252 cannot hold.
  const std::string bytes = FromQStringByUnit(text);
  // Each pass starts from an empty span list, so spans from the block highlighted before never
  // carry over; the word matcher then fills it with this block's keyword spans.
  spans_.clear();
  words_.Spans(bytes, spans_);
  // Qt reports -1 for a block with no stored state, such as the first block, so the carried state
  // never goes below 0 before MarkSpans reads it and may change it.
  int state = std::max(0, previousBlockState());
  MarkSpans(bytes, state, spans_);
  // Storing the state MarkSpans leaves lets the next block start from it; Qt highlights the
  // following block again when this value changes.
  setCurrentBlockState(state);
  const QPalette palette = QApplication::palette();
  for (const KeywordSpan& s : spans_) {
    const int start = static_cast<int>(s.Start);
    const int length = static_cast<int>(s.Length);
    // The format already at the span's start is the base, so only the colors a span asks for are
    // replaced and the rest of its look stays.
    QTextCharFormat f = format(start);
    if (s.SetsFont) f.setForeground(ToQColor(s.Colors.Font, palette));
    if (s.SetsBackground) f.setBackground(ToQColor(s.Colors.Background, palette));
    setFormat(start, length, f);
  }
}

// ---------------------------------------------------------------------------
// Creation

TFieldEditor::Remembered& TFieldEditor::Memory() {
  // A single function-local object shared by every editor for the whole run: the remembered window
  // position, the last rich-text search and the color dialog's width outlive each editor.
  static Remembered memory;
  return memory;
}

// The session reference is taken from the host's Session pointer, so the host must carry a live
// session; the widgets are built before WireCommands so that every connection has its sender.
TFieldEditor::TFieldEditor(Host host, QWidget* parent) : QDialog(parent), host_(std::move(host)), s_(*host_.Session) {
  setObjectName("FieldEditor");
  setWindowTitle("Text Editor");
  AddHelpKey(this, s_.Ui, kTextEditorHelpTopic);
  resize(800, 600);
  BuildControls();
  WireCommands();
  // The position saved by the last close through the close box wins; without one the window is
  // centered on the primary screen's free area.
  if (Memory().TopLeft) {
    move(*Memory().TopLeft);
  } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  allCategories_ = s_.Options.CustomColors;
  // With CustomColors set, the "all categories" entry stays selected; otherwise an empty keep
  // selects entry 0 and the next line moves to the first keyword when there is one.
  FillCategoryBox(allCategories_ ? std::string(kAllCategories) : std::string());
  if (!allCategories_ && CategoryBox->count() > 1) CategoryBox->setCurrentIndex(1);
  for (const std::string& v : s_.Command.TextVariables) VarNames->addItem(ToQString(v));
  // The field chooser and its label only appear when there is more than one text variable to
  // choose from.
  const bool several = VarNames->count() > 1;
  VarNames->setVisible(several);
  VarNamesLabel->setVisible(several);
  ShowRecord->setChecked(s_.Options.ShowRecord);
  // WireCommands has already run, so ticking the box above fires its toggled handler (grid filled
  // and laid out) when the option is on; this line covers the off case too.
  DataGrid->setVisible(ShowRecord->isChecked());
}

TFieldEditor::~TFieldEditor() = default;

QWidget* TFieldEditor::BuildTopPanel() {
  auto* panel = new QWidget(this);
  auto* rows = new QVBoxLayout(panel);
  rows->setContentsMargins(4, 4, 4, 4);
  auto* row = new QHBoxLayout;
  auto* toolRow = new QHBoxLayout;
  rows->addLayout(row);
  rows->addLayout(toolRow);
  VarNamesLabel = new QLabel("&Field:", panel);
  VarNames = new QComboBox(panel);
  VarNames->setObjectName("VarNames");
  VarNamesLabel->setBuddy(VarNames);
  row->addWidget(VarNamesLabel);
  row->addWidget(VarNames);
  // The lambda captures row by reference, so each button lands on whichever row the variable names
  // when the lambda is called.
  auto tool = [&](const char* name, const QString& text, const QString& hint) {
    auto* b = new QToolButton(panel);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    row->addWidget(b);
    return b;
  };
  NavFirst = tool("NavFirst", "|<", "First case");
  NavPrior = tool("NavPrior", "<", "Prior case");
  NavNext = tool("NavNext", ">", "Next case");
  NavLast = tool("NavLast", ">|", "Last case");
  Panel10 = new QLabel(panel);
  Panel10->setObjectName("Panel10");
  Panel10->setFrameShape(QFrame::Panel);
  Panel10->setMinimumWidth(90);
  Panel10->setAlignment(Qt::AlignCenter);
  row->addWidget(Panel10);
  ShowRecord = new QCheckBox("Show all variables", panel);
  ShowRecord->setObjectName("ShowRecord");
  row->addWidget(ShowRecord);
  CategoryLabel = new QLabel("&Category:", panel);
  CategoryBox = new QComboBox(panel);
  CategoryBox->setObjectName("CategoryBox");
  CategoryBox->setFixedWidth(200);
  CategoryLabel->setBuddy(CategoryBox);
  row->addWidget(CategoryLabel);
  row->addWidget(CategoryBox);
  ColorBtn = tool("ColorBtn", "Colors", "Color codes");
  row->addStretch(1);
  // From here on tool() fills the second row of buttons.
  row = toolRow;
  CutBtn = tool("CutBtn", "Cut", "Cut");
  CopyBtn = tool("CopyBtn", "Copy", "Copy");
  PasteBtn = tool("PasteBtn", "Paste", "Paste");
  ReplaceBtn = tool("ReplaceBtn", "Replace", "Search and replace text");
  SearchBtn = tool("SearchBtn", "Find", "Search for text");
  SpellAllBtn = tool("SpellAllBtn", "Spell all", "Spell check this variable for all cases");
  SpellBtn = tool("SpellBtn", "Spell", "Spell check current document");
  ListBtn = tool("ListBtn", "List", "Add to / remove from a list");
  UndoBtn = tool("UndoBtn", "Undo", "Undo last change");
  PrintBtn = tool("PrintBtn", "Print", "Print");
  ImportBtn = tool("ImportBtn", "Import", "Import");
  ExportBtn = tool("ExportBtn", "Export", "Export");
  row->addStretch(1);
  return panel;
}

void TFieldEditor::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  topPanel_ = BuildTopPanel();
  layout->addWidget(topPanel_);
  Splitter = new QSplitter(Qt::Horizontal, this);
  // Two columns: the bold, right-aligned variable name and its value text.
  DataGrid = new QTableWidget(0, 2, Splitter);
  DataGrid->setObjectName("DataGrid");
  DataGrid->setToolTip("Press F2 or double-click on a cell to edit it");
  DataGrid->horizontalHeader()->hide();
  DataGrid->verticalHeader()->hide();
  // Cells are never edited in place; F2 and double-click go through DataGridDblClick to
  // EditFieldValue.
  DataGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A long value cannot make a row taller than 120 pixels when rows are sized to their contents.
  DataGrid->verticalHeader()->setMaximumSectionSize(120);
  // The current row's value is written in white.
  QPalette gridColors = DataGrid->palette();
  gridColors.setColor(QPalette::HighlightedText, Qt::white);
  DataGrid->setPalette(gridColors);
  DataGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  DataGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  Notebook1 = new QTabWidget(Splitter);
  Notebook1->setObjectName("Notebook1");
  auto* page0 = new QWidget(Notebook1);
  auto* page0Layout = new QVBoxLayout(page0);
  page0Layout->setContentsMargins(0, 0, 0, 0);
  Fmemo = new QPlainTextEdit(page0);
  Fmemo->setObjectName("Fmemo");
  FMemo2 = new QPlainTextEdit(page0);
  FMemo2->setObjectName("FMemo2");
  // FMemo2 is only shown for a rich-text variable; it holds a read-only copy of the rich text so
  // that it can be highlighted.
  FMemo2->setReadOnly(true);
  FMemo2->hide();
  for (QPlainTextEdit* m : {Fmemo, FMemo2}) {
    m->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter catches F3 and Ctrl+PageUp/PageDown in either memo (see eventFilter).
    m->installEventFilter(this);
    page0Layout->addWidget(m);
  }
  // One highlighter per memo; ApplyPlan picks the one that belongs to the memo it is given.
  highlighter_ = new KeywordHighlighter(Fmemo->document());
  highlighter2_ = new KeywordHighlighter(FMemo2->document());
  Notebook1->addTab(page0, " Edit / Highlight ");
  Notebook1->addTab(BuildRichPage(Notebook1), "   Edit   ");
  // The rich editing page stays hidden until ChooseVariable binds a rich-text variable, and it can
  // only be used where rich-text editing is available.
  Notebook1->setTabVisible(1, false);
  Notebook1->setTabEnabled(1, RichTextEditingAvailable());
  Splitter->addWidget(DataGrid);
  Splitter->addWidget(Notebook1);
  // The notebook takes any extra width; ArrangeLayout sets the grid's share.
  Splitter->setStretchFactor(1, 1);
  layout->addWidget(Splitter, 1);
  BuildPopup();
  // The dialogs' own editor is never shown: the editor's commands take
  // their buttons over.
  auto* unused = new QTextEdit(this);
  unused->hide();
  FindDialog = new ReportFindDialog(*unused, true, this);
  FindDialog2 = new ReportFindDialog(*unused, false, this);
  // Both dialogs search through the cases, each with its own find text; d is captured per dialog
  // so that each searches with its own settings.
  for (ReportFindDialog* d : {FindDialog, FindDialog2}) d->OnFindNext = [this, d] { return FindNextInCases(*d); };
  // Only FindDialog, the one the Replace button opens, gets replace handlers.
  FindDialog->OnReplace = [this] { return ReplaceOne(*FindDialog); };
  FindDialog->OnReplaceAll = [this] { return ReplaceAll(*FindDialog); };
  SpellAllBtn->setEnabled(SpellCheckAvailable());
  SpellBtn->setEnabled(SpellCheckAvailable());
}

void TFieldEditor::BuildPopup() {
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  ToCategorization = PopupMenu1->addAction("To &Categorization dictionary...");
  ToExclusion = PopupMenu1->addAction("To &Exclusion list...");
  KeyWordInContext = PopupMenu1->addAction("&Key-Word-In-Context");
  WithinBraces = PopupMenu1->addAction("Put within &Braces { }");
  WithinBrackets = PopupMenu1->addAction("Put within Brackets [ ]");
  JoinHyphens = PopupMenu1->addAction("Join words with hyphens");
}

void TFieldEditor::WireCommands() {
  // A change to the same field, or to an empty text, does nothing; the switch only happens when no
  // run is busy and the current edit posts.
  connect(VarNames, &QComboBox::currentTextChanged, this, [this](const QString& v) {
    if (v.isEmpty() || FromQString(v) == field_) return;
    if (!busy_ && PostCase()) return ChooseVariable(FromQString(v));
    // The edit stays with the variable it belongs to.
    const QSignalBlocker block(VarNames);
    // Signals are blocked while the combo is set back, so restoring the old name does not run this
    // handler again.
    VarNames->setCurrentIndex(VarNames->findText(ToQString(field_)));
  });
  // Navigate's codes: 0 first, 1 prior, 2 next, 3 last.
  connect(NavFirst, &QToolButton::clicked, this, [this] { Navigate(0); });
  connect(NavPrior, &QToolButton::clicked, this, [this] { Navigate(1); });
  connect(NavNext, &QToolButton::clicked, this, [this] { Navigate(2); });
  connect(NavLast, &QToolButton::clicked, this, [this] { Navigate(3); });
  connect(ShowRecord, &QCheckBox::toggled, this, [this](bool on) {
    s_.Options.ShowRecord = on;
    DataGrid->setVisible(on);
    if (on) FillDataGrid();
    ArrangeLayout();
  });
  connect(CategoryBox, &QComboBox::currentIndexChanged, this, [this] { CategoryBoxChange(); });
  connect(ColorBtn, &QToolButton::clicked, this, &TFieldEditor::ColorBtnClick);
  // Cut and paste only act on the plain memos; ChooseVariable hides their buttons for rich-text
  // variables, while copy and undo pick the rich editor when its page is shown.
  connect(CutBtn, &QToolButton::clicked, this, [this] { ActiveMemo()->cut(); });
  connect(CopyBtn, &QToolButton::clicked, this, [this] {
    if (RichPageActive()) RichMemo->Editor->copy(); else ActiveMemo()->copy();
  });
  connect(PasteBtn, &QToolButton::clicked, this, [this] { ActiveMemo()->paste(); });
  connect(UndoBtn, &QToolButton::clicked, this, [this] {
    if (RichPageActive()) RichMemo->Editor->undo(); else ActiveMemo()->undo();
  });
  // The highlight page of a rich-text variable shows the edited text.
  connect(Notebook1, &QTabWidget::currentChanged, this, [this](int page) {
    // FMemo2's text is replaced by the refresh, so the stored plan is applied again to color the
    // new copy.
    if (rich_ && page == 0) {
      RefreshHighlightCopy();
      if (!plan_.empty()) ApplyPlan(FMemo2, plan_);
    }
    UpdateUndo();
  });
  // Only Fmemo reports undo changes here; for the other editors UpdateUndo runs on a page switch
  // or a load.
  connect(Fmemo, &QPlainTextEdit::undoAvailable, this, [this] { UpdateUndo(); });
  // Any change by the user (typing, paste, cut, undo, a command) marks a
  // recount, and a corrected edit is posted again on close.
  connect(Fmemo->document(), &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
    // Loading a case sets loading_, so putting text in the memo is not taken for an edit; a change
    // with nothing removed or added is skipped as well.
    if (loading_ || removed + added == 0) return;
    SetRecountNeeded(s_.State);
    // A new edit after a refused post means the next close tries to post again instead of dropping
    // it.
    dropOnClose_ = false;
  });
  connect(SearchBtn, &QToolButton::clicked, this, [this] { FindDialog2->show(); });
  connect(ReplaceBtn, &QToolButton::clicked, this, [this] { FindDialog->show(); });
  connect(PrintBtn, &QToolButton::clicked, this, &TFieldEditor::PrintClick);
  connect(SpellBtn, &QToolButton::clicked, this, &TFieldEditor::SpellBtnClick);
  connect(SpellAllBtn, &QToolButton::clicked, this, &TFieldEditor::SpellAllBtnClick);
  connect(ImportBtn, &QToolButton::clicked, this, &TFieldEditor::ImportClick);
  connect(ExportBtn, &QToolButton::clicked, this, &TFieldEditor::ExportClick);
  connect(ListBtn, &QToolButton::clicked, this,
          [this] { OpenPopupAt(ListBtn->mapToGlobal(QPoint(0, ListBtn->height()))); });
  for (QPlainTextEdit* m : {Fmemo, FMemo2})
    connect(m, &QPlainTextEdit::customContextMenuRequested, this, [this, m](const QPoint& p) {
      // The right button selects the word under the pointer first.
      if (!m->textCursor().hasSelection()) m->setTextCursor(m->cursorForPosition(p));
      // The popup opens a few pixels below the pointer, at the point mapped from the memo's
      // viewport to the screen.
      OpenPopupAt(m->viewport()->mapToGlobal(p) + QPoint(0, 4));
    });
  connect(ToCategorization, &QAction::triggered, this, &TFieldEditor::ToCategorizationClick);
  connect(ToExclusion, &QAction::triggered, this, &TFieldEditor::ToExclusionClick);
  connect(KeyWordInContext, &QAction::triggered, this, &TFieldEditor::KeyWordInContextClick);
  connect(WithinBraces, &QAction::triggered, this, [this] { EncloseSelection("{", "}"); });
  connect(WithinBrackets, &QAction::triggered, this, [this] { EncloseSelection("[", "]"); });
  connect(JoinHyphens, &QAction::triggered, this, &TFieldEditor::JoinHyphensClick);
  connect(DataGrid, &QTableWidget::cellDoubleClicked, this, [this](int row) { DataGridDblClick(row); });
  // The filter turns F2 on the grid into the same edit as a double-click.
  DataGrid->installEventFilter(this);
}

void TFieldEditor::DataGridDblClick(int row) {
  // Nothing is edited when the field value dialog is not available, when a run is busy, or when no
  // row is current (Qt gives -1).
  if (!FieldValueDialogAvailable() || busy_ || row < 0) return;
  EditFieldValue(row);
}

void TFieldEditor::UpdateUndo() {
  // The button follows whichever editor is in front: the rich editor on its page, otherwise the
  // visible plain memo.
  UndoBtn->setEnabled(RichPageActive() ? RichMemo->Editor->document()->isUndoAvailable()
                                       : ActiveMemo()->document()->isUndoAvailable());
}

QPlainTextEdit* TFieldEditor::ActiveMemo() const { return VisibleMemo(); }

void TFieldEditor::FillCategoryBox(const std::string& keep) {
  // Signals are blocked so that refilling the box does not trigger CategoryBoxChange and a
  // rehighlight for every item.
  const QSignalBlocker block(CategoryBox);
  CategoryBox->clear();
  CategoryBox->addItem(ToQString(kAllCategories));
  const FastStringList& keywords = s_.State.KeywordFreqList;
  for (int i = 0; i < keywords.Count(); ++i) CategoryBox->addItem(ToQString(keywords.Strings(i)));
  const int at = keep.empty() ? -1 : CategoryBox->findText(ToQString(keep));
  // A keep that is empty or no longer listed falls back to entry 0; for example keep "" gives at =
  // -1 and selects "all categories".
  CategoryBox->setCurrentIndex(std::max(at, 0));
}

void TFieldEditor::SelectCategory(const std::string& keyword) {
  const int at = CategoryBox->findText(ToQString(keyword));
  // An unknown keyword leaves the selection alone; a found one changes the index, which runs
  // CategoryBoxChange.
  if (at >= 0) CategoryBox->setCurrentIndex(at);
}

// ---------------------------------------------------------------------------
// Binding and the case display

void TFieldEditor::ChooseVariable(const std::string& name) {
  const int at = VarNames->findText(ToQString(name));
  // The combo is brought into line with signals blocked, so its change handler does not try to
  // post and switch a second time.
  if (at >= 0 && VarNames->currentIndex() != at) {
    const QSignalBlocker block(VarNames);
    VarNames->setCurrentIndex(at);
  }
  field_ = name;
  const int f = s_.DM.FieldIndex(name);
  // A variable is rich text only when the field exists and is a Blob field; rich_ must be set
  // before LoadCaseText, which reads it.
  rich_ = f >= 0 && s_.DM.Table1().FieldClass(f) == DbfFieldClass::Blob;
  Notebook1->setTabText(0, rich_ ? " Highlight " : " Edit / Highlight ");
  Notebook1->setTabVisible(1, rich_);
  // Page 0 is shown after every switch; for rich text it is the read-only highlight copy.
  Notebook1->setCurrentIndex(0);
  Fmemo->setVisible(!rich_);
  FMemo2->setVisible(rich_);
  // The plain editing buttons; undo, search and replace act on the rich
  // text's editor too.
  for (QToolButton* b : {CutBtn, PasteBtn}) b->setVisible(!rich_);
  // The last text searched in a rich-text case comes back with the editor.
  if (rich_)
    for (ReportFindDialog* d : {FindDialog, FindDialog2})
      if (d->FindText->text().isEmpty()) d->FindText->setText(ToQString(Memory().LastRichSearch));
  LoadCaseText();
  // The plan does not depend on the variable: the memo shown takes it.
  if (!plan_.empty()) ApplyPlan(VisibleMemo(), plan_);
}

void TFieldEditor::Prepare() {
  // With no variable bound yet, the first listed one is used.
  if (field_.empty() && VarNames->count() > 0) ChooseVariable(FromQString(VarNames->itemText(0)));
  ShowCase();
  HighLightWords(VisibleMemo());
  if (!StartWord.empty()) {
    // Text positions are counted in UTF-16 units, so the offset OpeningPosition finds can be set
    // on the cursor as it is.
    const std::string text = FromQStringByUnit(TypedText(*VisibleMemo()->document()));
    if (const std::optional<size_t> at = OpeningPosition(text, StartWord, StartContext, WordChars())) {
      QTextCursor c = VisibleMemo()->textCursor();
      c.setPosition(static_cast<int>(*at));
      VisibleMemo()->setTextCursor(c);
      VisibleMemo()->ensureCursorVisible();
    }
  }
  // An unset category box is put on its first entry.
  if (CategoryBox->currentIndex() < 0 && CategoryBox->count() > 0) CategoryBox->setCurrentIndex(0);
}

std::string TFieldEditor::CaseText() {
  const RecordCursor& cursor = s_.DM.Table1Cursor();
  // No current case (Eof), no bound variable, or a field the table does not have all give an empty
  // text.
  if (cursor.Eof() || field_.empty()) return {};
  const DbfTable& t = s_.DM.Table1();
  const std::optional<int> f = t.FieldIndex(field_);
  if (!f) return {};
  const std::string raw = t.GetString(*f);
  // For a rich-text field only the plain text is read out of the stored RTF, without its
  // formatting spans or document.
  if (rich_) return ReadRtf(raw, RtfReadParts{.spans = false, .document = false, .spansAt = {}}).text;
  return raw;
}

void TFieldEditor::LoadCaseText() {
  loading_ = true;
  std::string text;
  try {
    // A read failure is shown and the memo loads an empty text.
    text = CaseText();
  } catch (const std::exception& e) {
    ShowError(e.what());
  }
  if (rich_) {
    std::string stored;
    std::optional<QString> locked;
    try {
      const DbfTable& t = s_.DM.Table1();
      // With no current case the rich editor is locked with an empty reason; with a current case
      // the raw RTF is read as stored.
      if (s_.DM.Table1Cursor().Eof()) locked = QString();
      else if (const std::optional<int> f = t.FieldIndex(field_)) stored = t.GetString(*f);
    } catch (const std::exception& e) {
      ShowError(e.what());
      locked = QStringLiteral("The field could not be read: ") + ToQString(e.what());
    }
    // The rich editor gets the stored RTF itself rather than the plain text CaseText reads out of
    // it.
    LoadRichCase(stored);
    // No case, or a field that could not be read: nothing typed may be
    // posted over it.
    if (locked) RichMemo->Lock(*locked);
    loading_ = false;
    UpdateUndo();
    return;
  }
  QPlainTextEdit* memo = VisibleMemo();
  // Line ends are put in the editor's form, and the modified flag is cleared, so PostCase skips a
  // case the user did not change.
  memo->setPlainText(ToQString(ToEditorLineEnds(text)));
  memo->document()->setModified(false);
  loading_ = false;
  UpdateUndo();
}

void TFieldEditor::ShowCase() {
  RecordCursor& cursor = s_.DM.Table1Cursor();
  // While a category filter is active the record number is shown; otherwise the key position is
  // shown, out of the cursor's count.
  const uint64_t position = !s_.CategoryFilterText.empty() ? cursor.RecNo() : cursor.KeyNo();
  Panel10->setText(ToQString(CasePositionText(position, cursor.Count())));
  std::vector<std::pair<std::string, std::string>> cross;
  if (!cursor.Eof())
    for (const std::string& v : s_.Command.CrossVariables) {
      std::string value;
      try {
        // A cross variable that cannot be read is shown with an empty value rather than stopping
        // the caption.
        value = s_.DM.FieldText(v);
      } catch (const std::exception&) {
      }
      cross.emplace_back(v, s_.Variables.ValueLabelText(value, v));
    }
  setWindowTitle(ToQString(CaseCaption(cross)));
  // The side grid is only refilled while it is visible.
  if (ShowRecord->isChecked()) FillDataGrid();
}

void TFieldEditor::FillDataGrid() {
  const std::vector<std::string> names = s_.DM.FieldNames();
  DataGrid->setRowCount(static_cast<int>(names.size()));
  QFont bold = DataGrid->font();
  bold.setBold(true);
  // With no current case every value cell is left blank; the names are still listed.
  const bool positioned = !s_.DM.Table1Cursor().Eof();
  for (size_t i = 0; i < names.size(); ++i) {
    auto* name = new QTableWidgetItem(ToQString(SideGridNameText(names[i])));
    name->setFont(bold);
    name->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    std::string value;
    if (positioned) try {
        value = s_.DM.FieldText(names[i]);
      } catch (const std::exception&) {
      }
    const std::string& field = names[i];
    auto* cell = new QTableWidgetItem(ToQString(SideGridValueText(
        value, [&](const std::string& v) { return s_.Variables.ValueLabelText(v, field); })));
    DataGrid->setItem(static_cast<int>(i), 0, name);
    DataGrid->setItem(static_cast<int>(i), 1, cell);
  }
  DataGrid->resizeColumnToContents(0);
  DataGrid->horizontalHeader()->setStretchLastSection(true);
  DataGrid->resizeRowsToContents();
}

void TFieldEditor::ArrangeLayout() {
  if (!DataGrid->isVisible()) return;
  QList<int> sizes = Splitter->sizes();
  if (sizes.size() != 2) return;
  const int total = sizes[0] + sizes[1];
  int grid = std::max(100, s_.Options.RecordWindow);
  // Example: with 800 pixels in all, a stored width of 300 gives 300/500; 500 gives 400 when the
  // window is not maximized (over half); with 150 in all, 150 - 100 < 100 so the grid gets 75.
  if (total - grid < 100 || (!isMaximized() && grid > total / 2)) grid = total / 2;
  Splitter->setSizes({grid, total - grid});
}

void TFieldEditor::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  ArrangeLayout();
}

void TFieldEditor::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Maximizing and restoring lay the grid out again (restoring limits it
  // to half the window).
  if (event->type() == QEvent::WindowStateChange) ArrangeLayout();
}

// ---------------------------------------------------------------------------
// Moving between cases

bool TFieldEditor::PostCase() {
  QPlainTextEdit* memo = VisibleMemo();
  // A rich-text variable is posted by PostRichCase; an unchanged memo or no current case counts as
  // posted.
  if (rich_) return PostRichCase();
  if (!memo->document()->isModified()) return true;
  RecordCursor& cursor = s_.DM.Table1Cursor();
  if (cursor.Eof()) return true;
  // Posted as typed: non-breaking spaces stay, and a character the field's
  // code page cannot hold refuses the post instead of turning into "?".
  const QString typed = TypedText(*memo->document());
  // A refused text is reported and false is returned, so the caller neither moves nor closes and
  // the edit stays in the memo.
  if (const std::optional<std::string> refusal = Cp1252Refusal(typed)) {
    ReportUnposted(*refusal);
    return false;
  }
  const std::string text = ToFileLineEnds(FromQString(typed));
  std::optional<std::string> error, reopen;
  // During a batch run its writer is used; otherwise a one-off writer writes the field and then
  // reopens the table file.
  if (batchWriter_) {
    error = batchWriter_->Write(cursor.RecNo(), field_, text);
  } else {
    TextCaseWriter writer(s_.DM, s_.IndexFileName);
    error = writer.Write(cursor.RecNo(), field_, text);
    // Written: a failure to reopen the file for reading is reported on its
    // own, the edit is not left to be written again.
    if (!error) reopen = writer.Finish();
  }
  if (error) {
    ReportUnposted(*error);
    return false;
  }
  // After a good write the memo counts as unchanged, and a later close posts normally again.
  memo->document()->setModified(false);
  dropOnClose_ = false;
  postedAny_ = true;
  if (reopen) ShowError(*reopen);
  return true;
}

bool TFieldEditor::GoToPosition(size_t position) {
  RecordCursor& cursor = s_.DM.Table1Cursor();
  const RecordOrder& order = cursor.Order();
  // A position past the order's end, or a record the cursor cannot go to, gives false.
  return position < order.Size() && cursor.GoTo(order.At(position));
}

bool TFieldEditor::Navigate(int move) {
  // Nothing moves while a run is busy or when the current edit cannot be posted.
  if (busy_ || !PostCase()) return false;
  RecordCursor& cursor = s_.DM.Table1Cursor();
  const size_t size = cursor.Order().Size();
  bool moved = false;
  try {
    if (move == 0) {
      moved = cursor.First();
    } else if (move == 2) {
      const uint32_t was = cursor.RecNo();
      moved = cursor.Next();
      // When Next fails on the last case, the cursor is put back on the record it was on, provided
      // that record number is not 0.
      if (!moved && was) cursor.GoTo(was);  // stays on the last case
    } else {
      // Backwards through the order, skipping records the filter drops.
      size_t p = move == 3 ? size : (cursor.KeyNo() > 0 ? cursor.KeyNo() - 1 : 0);
      while (p > 0 && !moved) moved = GoToPosition(--p);
    }
  } catch (const std::exception& e) {
    ShowError(e.what());
  }
  // A failed move leaves the memo and display as they were; only a real move loads and shows the
  // new case.
  if (!moved) return false;
  LoadCaseText();
  ShowCase();
  return true;
}

bool TFieldEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == DataGrid && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
    DataGridDblClick(DataGrid->currentRow());
    return true;
  }
  if ((watched == Fmemo || watched == FMemo2 || watched == RichMemo->Editor) && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    // F3 repeats the search of FindDialog, the replace dialog, whichever editor has focus.
    if (key->key() == Qt::Key_F3) {
      FindNextInCases(*FindDialog);
      return true;
    }
    if (ctrl && key->key() == Qt::Key_PageDown) {
      Navigate(2);
      return true;
    }
    if (ctrl && key->key() == Qt::Key_PageUp) {
      Navigate(1);
      return true;
    }
    // Any other Ctrl key refreshes the case display before the key reaches the editor.
    if (ctrl) ShowCase();
  }
  return QDialog::eventFilter(watched, event);
}

void TFieldEditor::closeEvent(QCloseEvent* event) {
  // Only a close through the close box sets this flag, so done remembers the window position then
  // and not on Escape.
  closeByButton_ = true;
  QDialog::closeEvent(event);
}

void TFieldEditor::done(int result) {
  // Escape or the close box during a run over the cases stops the run (the
  // main window's Stop is out of reach behind the editor).
  if (busy_) {
    s_.Ui.SetStopRequested(true);
    // The close is refused, and the flag is reset so that the position is not saved by a later
    // close of another kind.
    closeByButton_ = false;
    return;
  }
  // The edit is posted as the editor closes; a failure is reported once and
  // the editor stays, so that the user sees it; closing again drops it.
  if (!dropOnClose_ && !PostCase()) {
    closeByButton_ = false;
    return;
  }
  // The grid width is stored as at least 100, and the "all categories" choice is kept for the next
  // editor.
  if (closeByButton_) Memory().TopLeft = pos();
  s_.Options.RecordWindow = std::max(100, DataGrid->width());
  s_.Options.CustomColors = allCategories_;
  QDialog::done(result);
}

void TFieldEditor::ShowError(const std::string& text) { s_.Ui.ShowError(text); }

void TFieldEditor::ReportUnposted(const std::string& error) {
  ShowError(error + "\r\n\r\nThe change stays in the editor; closing the editor now drops it.");
  // The flag makes the next close skip posting, so a text that cannot be written never keeps the
  // editor open twice.
  dropOnClose_ = true;
}

// ---------------------------------------------------------------------------
// Highlighting

const WordRule& TFieldEditor::WordChars() {
  // The word-character rule is composed once per editor and kept: a tokenizer set up with stemming
  // off and empty lists gives it.
  if (!wordCharsReady_) {
    Tokenizer tok;
    AnalysisOptions plain = s_.Options;
    plain.StemmingActive = false;
    FastStringList none;
    PrepareTokenizer(tok, plain, {}, none, nullptr, s_.Ui);
    tok.ComposeWordCharSet();
    wordChars_ = tok.WordCutRule();
    wordCharsReady_ = true;
  }
  return wordChars_;
}

std::vector<HighlightWord> TFieldEditor::PlanFor(const std::string& category) {
  HighlightPlanInput in;
  CompiledDictionary& dict = s_.State.Dictionary;
  in.InclusionList = &dict.InclusionList;
  in.MatchedWords = &dict.MatchedWords;
  in.KeywordFreqList = &s_.State.KeywordFreqList;
  in.Category = category;
  in.CaseSensitive = s_.Options.CaseSensitive;
  in.Colors = &Colors;
  Tokenizer lemmas;
  // Stemming is set up only when it is on; if the set-up asks for it to be turned off, the option
  // is cleared and the host told, and no lemma function is used.
  if (s_.Options.StemmingActive) {
    FastStringList none;
    const TokenizerLemmatization l =
        PrepareTokenizer(lemmas, s_.Options, s_.Settings.ProgramFolder, none, nullptr, s_.Ui);
    if (l.UncheckStemmingActive) {
      s_.Options.StemmingActive = false;
      if (host_.UncheckStemming) host_.UncheckStemming();
    } else if (lemmas.Lemmas.On && lemmas.Lemmas.Lemma) {
      in.Lemma = lemmas.Lemmas.Lemma;
    }
  }
  // Only "all categories" loads the color scheme and reports progress; the meter shows at least
  // 0.5 while the plan is built and goes back to 0 after.
  if (category == kAllCategories) {
    s_.Settings.LoadColorScheme(s_.State.KeywordFreqList, Colors, s_.Ui);
    if (host_.ShowMeter) in.Progress = [this](double p) { host_.ShowMeter(std::max(p, 0.5)); };
  }
  std::vector<HighlightWord> plan = MakeHighlightPlan(in);
  if (host_.ShowMeter && category == kAllCategories) host_.ShowMeter(0);
  return plan;
}

void TFieldEditor::ApplyPlan(QPlainTextEdit* memo, const std::vector<HighlightWord>& plan) {
  KeywordHighlighter* h = memo == Fmemo ? highlighter_ : highlighter2_;
  h->SetWords(WordHighlighter(plan, s_.Options.CaseSensitive, WordChars()));
  // The modified flag is kept across the rehighlight, so that coloring never shows up to PostCase
  // as an edit.
  const bool modified = memo->document()->isModified();
  h->rehighlight();
  memo->document()->setModified(modified);
}

void TFieldEditor::HighLightWords(QPlainTextEdit* memo) {
  const std::string category = FromQString(CategoryBox->currentText());
  // The color codes button only works with "all categories"; the plan is stored for ChooseVariable
  // and the page switch to apply again.
  allCategories_ = category == kAllCategories;
  ColorBtn->setEnabled(allCategories_);
  plan_ = PlanFor(category);
  ApplyPlan(memo, plan_);
}

void TFieldEditor::CategoryBoxChange() { HighLightWords(VisibleMemo()); }

void TFieldEditor::HighlightOneWord(const std::string& word, bool blue) {
  // First in the plan, so that it wins over what the word had before.
  plan_.insert(plan_.begin(), HighlightWord{word, {blue ? kHighlightBlue : kBlack, kSystemWindowColor}});
  ApplyPlan(VisibleMemo(), plan_);
}

void TFieldEditor::ColorBtnClick() {
  TColorDlg dialog(s_.State.KeywordFreqList, Colors, this);
  // The width is the remembered one when above 256, otherwise 257, and never less than the
  // category box; for example a remembered 0 and a 200-pixel box give 257.
  dialog.resize(std::max(Memory().ColorDlgWidth > 256 ? Memory().ColorDlgWidth : 257, CategoryBox->width()),
                dialog.height());
  const int result = dialog.exec();
  // The width is remembered even when the dialog is cancelled; only an accepted dialog saves the
  // colors and highlights again.
  Memory().ColorDlgWidth = dialog.width();
  if (result != QDialog::Accepted) return;
  Colors = dialog.Colors();
  s_.Settings.SaveColorScheme(s_.State.KeywordFreqList, Colors, s_.Ui);
  CategoryBoxChange();
}

// ---------------------------------------------------------------------------
// The popup

void TFieldEditor::OpenPopupAt(const QPoint& global) {
  // A right-click at an event pump of a run must not change the memo.
  if (busy_) return;
  const DictionaryLocks& locks = s_.DictInfo.Locks;
  // The add entries are turned off while the matching dictionary is locked; bracketing and joining
  // only work on the plain memo.
  ToCategorization->setEnabled(!locks.Inclusion);
  ToExclusion->setEnabled(!locks.Exclusion);
  const bool editable = !rich_;
  WithinBraces->setEnabled(editable);
  WithinBrackets->setEnabled(editable);
  JoinHyphens->setEnabled(editable);
  PopupMenu1->popup(global);
}

void TFieldEditor::SelectWordAtCaret() {
  QPlainTextEdit* memo = VisibleMemo();
  QTextCursor c = memo->textCursor();
  const std::string text = FromQStringByUnit(TypedText(*memo->document()));
  // The range is in UTF-16 units, as the cursor counts; a rich-text copy gets no word-character
  // set.
  const TextRange r = WordAtCaret(text, {c.selectionStart(), c.selectionEnd()}, rich_ ? nullptr : &WordChars().Chars);
  c.setPosition(r.Start);
  c.setPosition(r.End, QTextCursor::KeepAnchor);
  memo->setTextCursor(c);
}

void TFieldEditor::ToCategorizationClick() {
  SelectWordAtCaret();
  const std::string word = DictionaryEntryText(FromQString(VisibleMemo()->textCursor().selectedText()));
  if (word.empty() || !host_.AddToDictionary) return;
  // added is a count of entries added: 0 stops here, more than one rehighlights everything, and
  // one colors just this word.
  const auto [added, location] = host_.AddToDictionary(word);
  if (added == 0) return;
  const std::string shown = FromQString(CategoryBox->currentText());
  if (added > 1) {
    HighLightWords(VisibleMemo());
  } else {
    // Filed under the category shown: the path's last level names it, or
    // the whole path does when keywords carry full paths.
    const std::string path = cp1252::ToUpper(location.size() > 1 && location[0] == '\\' ? location.substr(1) : location);
    const std::string upper = cp1252::ToUpper(shown);
    const bool same = path == upper || (path.size() > upper.size() && path.ends_with("\\" + upper));
    HighlightOneWord(FromQString(VisibleMemo()->textCursor().selectedText()), same);
  }
  // The box is refilled with the shown category kept, so that a category the add created appears
  // in it.
  FillCategoryBox(shown);
}

void TFieldEditor::ToExclusionClick() {
  SelectWordAtCaret();
  const std::string word = DictionaryEntryText(FromQString(VisibleMemo()->textCursor().selectedText()));
  if (word.empty() || !host_.AddToExclusion) return;
  // Only a word the host really excluded triggers a rehighlight.
  if (host_.AddToExclusion(word)) HighLightWords(VisibleMemo());
}

void TFieldEditor::KeyWordInContextClick() {
  SelectWordAtCaret();
  const std::string word = TrimSpaces(FromQString(VisibleMemo()->textCursor().selectedText()));
  if (host_.SetKwicUserWord) host_.SetKwicUserWord(word);
  // Closing goes through done, so the current edit is posted before the concordance takes over.
  done(kAbort);
}

void TFieldEditor::EncloseSelection(const char* open, const char* close) {
  if (rich_ || busy_) return;
  SelectWordAtCaret();
  QTextCursor c = Fmemo->textCursor();
  // The inserted text replaces the selected word, with the brackets around it.
  c.insertText(QString::fromLatin1(open) + c.selectedText() + QString::fromLatin1(close));
  SetRecountNeeded(s_.State);
}

void TFieldEditor::JoinHyphensClick() {
  if (rich_ || busy_) return;
  SelectWordAtCaret();
  QTextCursor c = Fmemo->textCursor();
  const std::optional<std::string> joined = JoinWithHyphens(FromQString(c.selectedText()), WordChars().Chars);
  // A selection that cannot be joined gives a beep and leaves the text as it was.
  if (!joined) {
    s_.Ui.Beep();
    return;
  }
  c.insertText(ToQString(*joined));
  SetRecountNeeded(s_.State);
}

}  // namespace lexi
