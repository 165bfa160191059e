/*
 * Hosts the report editor: a rich-text editor under a menu bar, font and style bars and a ruler,
 * with Find and Replace dialogs bound to the same editor. Text is assembled in the Doc model
 * through ClearText, AppendText, AddText and InsertRichText, each of which only marks the editor
 * stale. LoadEditor copies Doc into the editor, and showing the dialog runs it when stale, so a
 * report built before show appears at once. Saving and printing read the editor's current contents
 * instead, while the page margins stay in Doc in twips. File errors go to the UI services and make
 * the call return false.
 */
#include "analysis/ui/ReportDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include "engine/UiServices.h"
#include "engine/ui/PlatformPalette.h"
#include "engine/ui/Printing.h"
#include "engine/ui/QtText.h"
#include "platform/RtfReader.h"
#include "platform/RtfWriter.h"
#include "analysis/ui/RichTextBars.h"
#include "platform/TextFile.h"

namespace lexi {

TReportDlg::TReportDlg(UiServices& ui, QWidget* parent) : QDialog(parent), ui_(ui) {
  setObjectName("ReportDlg");
  setWindowTitle("Report");
  setWindowFlag(Qt::WindowStaysOnTopHint);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  RtfMemo = new QTextEdit(this);
  RtfMemo->setObjectName("RtfMemo");
  RtfMemo->setAcceptRichText(true);
  BuildMenus();
  layout->setMenuBar(MainMenu);
  BuildToolBars();
  layout->addWidget(FontBar);
  layout->addWidget(StyleBar);
  layout->addWidget(Ruler);
  layout->addWidget(RtfMemo, 1);
  resize(760, 560);
  // The dialog is centred on the primary screen's free area; with no primary screen it keeps its
  // default position.
  if (QScreen* screen = QApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  // Starts with an empty Doc marked stale, so the first show loads it into the editor.
  ClearText();
}

TReportDlg::~TReportDlg() = default;

void TReportDlg::BuildMenus() {
  MainMenu = new QMenuBar(this);
  auto item = [this](QMenu* menu, const char* caption, const char* name, QKeySequence keys = {}) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    if (!keys.isEmpty()) a->setShortcut(keys);
    // Each action is also added to the dialog itself, so its shortcut is registered with the
    // dialog's window; an empty key sequence leaves the action without one.
    addAction(a);
    return a;
  };
  QMenu* file = MainMenu->addMenu("&File");
  New1 = item(file, "&New", "New1", QKeySequence(Qt::CTRL | Qt::Key_N));
  Open1 = item(file, "&Open...", "Open1", QKeySequence(Qt::CTRL | Qt::Key_O));
  Save1 = item(file, "&Save", "Save1", QKeySequence(Qt::CTRL | Qt::Key_S));
  SaveAs1 = item(file, "&Save as...", "SaveAs1");
  PageSetup1 = item(file, "Page setup...", "PageSetup1");
  PrinterSetup1 = item(file, "Printer setup...", "PrinterSetup1");
  PrinterSetup1->setVisible(false);
  Print1 = item(file, "&Print", "Print1", QKeySequence(Qt::CTRL | Qt::Key_P));
  Close1 = item(file, "&Close", "Close1", QKeySequence(Qt::CTRL | Qt::Key_Q));
  QMenu* edit = MainMenu->addMenu("&Edit");
  Cut1 = item(edit, "&Cut", "Cut1", QKeySequence(Qt::CTRL | Qt::Key_X));
  Copy1 = item(edit, "C&opy", "Copy1", QKeySequence(Qt::CTRL | Qt::Key_C));
  Paste1 = item(edit, "&Paste", "Paste1", QKeySequence(Qt::CTRL | Qt::Key_V));
  Erase1 = item(edit, "&Erase", "Erase1", QKeySequence(Qt::Key_Delete));
  SelectAll1 = item(edit, "Select &All", "SelectAll1", QKeySequence(Qt::CTRL | Qt::Key_A));
  QMenu* search = MainMenu->addMenu("&Search");
  Find1 = item(search, "&Find...", "Find1", QKeySequence(Qt::CTRL | Qt::Key_F));
  Replace1 = item(search, "&Replace...", "Replace1", QKeySequence(Qt::CTRL | Qt::Key_R));
  // The editor's own keys win inside it; the menu's shortcuts act on it.
  for (QAction* a : {Cut1, Copy1, Paste1, Erase1, SelectAll1}) a->setShortcutContext(Qt::WidgetWithChildrenShortcut);

  connect(New1, &QAction::triggered, this, [this] {
    // New loads the cleared Doc at once, because the dialog is already showing and the stale flag
    // is only acted on when it is shown again.
    ClearText();
    LoadEditor();
  });
  connect(Open1, &QAction::triggered, this, &TReportDlg::OpenClick);
  connect(Save1, &QAction::triggered, this, &TReportDlg::SaveClick);
  connect(SaveAs1, &QAction::triggered, this, &TReportDlg::SaveAsClick);
  connect(PageSetup1, &QAction::triggered, this, &TReportDlg::PageSetupClick);
  connect(Print1, &QAction::triggered, this, [this] { PrintReport(); });
  connect(Close1, &QAction::triggered, this, &QDialog::accept);
  connect(Cut1, &QAction::triggered, RtfMemo, &QTextEdit::cut);
  connect(Copy1, &QAction::triggered, RtfMemo, &QTextEdit::copy);
  connect(Paste1, &QAction::triggered, RtfMemo, &QTextEdit::paste);
  connect(Erase1, &QAction::triggered, this, [this] { RtfMemo->textCursor().removeSelectedText(); });
  connect(SelectAll1, &QAction::triggered, RtfMemo, &QTextEdit::selectAll);
  // Both dialogs work on the same editor; the flag adds the "Replace with:" row and the replace
  // buttons to the second.
  FindDlg = new ReportFindDialog(*RtfMemo, false, this);
  ReplaceDlg = new ReportFindDialog(*RtfMemo, true, this);
  connect(Find1, &QAction::triggered, FindDlg, &QDialog::show);
  connect(Replace1, &QAction::triggered, ReplaceDlg, &QDialog::show);
}

void TReportDlg::BuildToolBars() {
  Bars = new RichTextBars(*RtfMemo, this, false);
  FontBar = Bars->FontBar;
  StyleBar = Bars->StyleBar;
  FontName = Bars->FontName;
  FontSize = Bars->FontSize;
  BoldAction = Bars->BoldAction;
  ItalicAction = Bars->ItalicAction;
  UnderlineAction = Bars->UnderlineAction;
  ColorAction = Bars->ColorAction;
  Ruler = Bars->Ruler;
}

// ---- The document operations ----

void TReportDlg::ClearText() {
  Doc.ClearText();
  // Only the model changes here; the editor keeps its old text until LoadEditor runs, directly or
  // from the next show.
  stale_ = true;
}

void TReportDlg::AppendText(std::string_view text, int kind) {
  Doc.AppendText(text, kind);
  stale_ = true;
}

void TReportDlg::AddText(std::string_view text, int indent) {
  Doc.AddText(text, indent);
  stale_ = true;
}

void TReportDlg::InsertRichText(const RtfDocument& fragment) {
  Doc.InsertRichText(fragment);
  stale_ = true;
}

void TReportDlg::LoadEditor() {
  LoadRtfDocument(*RtfMemo, Doc.Document, Doc.Current);
  // The ruler's width follows the text width between the margins, converted from twips to the
  // editor's pixels.
  Ruler->textPixels = TwipsToPixels(*RtfMemo, PageTextTwips(Doc.Document.margins));
  stale_ = false;
  ShowCaretFormat();
}

// Typed edits live only in the editor, so this rebuilds a document from it, taking only the
// margins from Doc.
RtfDocument TReportDlg::EditorDocument() const { return EditorRtfDocument(*RtfMemo, Doc.Document.margins); }

void TReportDlg::showEvent(QShowEvent* event) {
  if (stale_) LoadEditor();
  raise();
  activateWindow();
  QDialog::showEvent(event);
}

void TReportDlg::ShowCaretFormat() { Bars->ShowCaretFormat(); }

// ---- Files and printing ----

bool TReportDlg::OpenFile(const std::filesystem::path& file) {
  std::string bytes;
  try {
    bytes = ReadFileBytes(file);
  } catch (const std::exception& e) {
    // A read failure leaves Doc, the editor and FileName as they were.
    ui_.ShowError("The file " + file.string() + " cannot be read (" + e.what() + ").");
    return false;
  }
  RtfText read = ReadRtf(bytes);
  Doc.Document.paragraphs = std::move(read.document.paragraphs);
  // Paragraphs are always replaced, but margins are taken only when the file was read as RTF, so
  // opening a plain text file keeps the current margins.
  if (read.isRtf) Doc.Document.margins = read.document.margins;
  // An empty file still yields one paragraph, so CurrentParagraph 0 stays valid.
  if (Doc.Document.paragraphs.empty()) Doc.Document.paragraphs.emplace_back();
  Doc.CurrentParagraph = 0;
  FileName = file;
  LoadEditor();
  return true;
}

bool TReportDlg::SaveFile(const std::filesystem::path& file) {
  const RtfDocument d = EditorDocument();
  std::string ext = file.extension().string();
  // The extension is lower-cased, so "REPORT.TXT" also saves as plain text; any other extension,
  // or none, saves as RTF.
  for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  try {
    if (ext == ".txt")
      WriteFileBytesAtomic(file, d.PlainText());
    else
      SaveRtfFile(file, d);
  } catch (const std::exception& e) {
    ui_.ShowError("The file " + file.string() + " cannot be written (" + e.what() + ").");
    return false;
  }
  // FileName changes only after a successful write, so Save keeps writing to the last good file.
  FileName = file;
  return true;
}

void TReportDlg::OpenClick() {
  FileChoice choice;
  choice.caption = "Open";
  choice.filter = "Rich text (*.rtf)|*.RTF|Text files (*.txt)|*.TXT";
  choice.defaultExtension = "rtf";
  if (const auto file = ui_.ChooseOpenFile(choice)) OpenFile(*file);
}

void TReportDlg::SaveClick() {
  // With no file opened or saved yet, Save asks for a name as Save as does.
  if (FileName.empty())
    SaveAsClick();
  else
    SaveFile(FileName);
}

void TReportDlg::SaveAsClick() {
  FileChoice choice;
  choice.caption = "Save as";
  choice.filter = "Rich text (*.rtf)|*.RTF|Text files (*.txt)|*.TXT";
  choice.defaultExtension = "rtf";
  // entry receives the filter item chosen, with 2 as the text filter: "notes" saved under it
  // becomes notes.txt and is then written as plain text by SaveFile.
  int entry = 1;
  auto file = ui_.ChooseSaveFile(choice, &entry);
  if (!file) return;
  if (file->extension().empty()) file->replace_extension(entry == 2 ? ".txt" : ".rtf");
  SaveFile(*file);
}

void TReportDlg::PageSetupClick() {
  QPrinter printer;
  const RtfPageMargins& m = Doc.Document.margins;
  // Margins are held in twips, 20 to a point, so a left margin of 1440 twips goes to the printer
  // as 72 points.
  printer.setPageMargins(QMarginsF(m.left / 20.0, m.top / 20.0, m.right / 20.0, m.bottom / 20.0), QPageLayout::Point);
  QPageSetupDialog dialog(&printer, this);
  if (dialog.exec() != QDialog::Accepted) return;
  const QMarginsF points = printer.pageLayout().margins(QPageLayout::Point);
  // Points go back to twips by truncation: a margin of 72.5 points becomes 1450 twips.
  Doc.Document.margins = {int(points.left() * 20), int(points.right() * 20), int(points.top() * 20),
                          int(points.bottom() * 20)};
  // The editor wraps at the page's text width, so its lines break as they would between the new
  // margins.
  RtfMemo->setLineWrapColumnOrWidth(TwipsToPixels(*RtfMemo, PageTextTwips(Doc.Document.margins)));
}

bool TReportDlg::PrintReport() {
  const std::optional<PrintTarget> target = ui_.ChoosePrinter(PrintChoice{});
  // No printer chosen, or none opened: nothing prints and false is returned.
  if (!target) return false;
  PrintOutput out(*target);
  QPrinter* printer = out.Printer();
  if (!printer) return false;
  const RtfPageMargins& m = Doc.Document.margins;
  printer->setPageMargins(QMarginsF(m.left / 20.0, m.top / 20.0, m.right / 20.0, m.bottom / 20.0),
                          QPageLayout::Point);
  // A copy of the editor's document is printed, leaving the one on screen untouched; the
  // unique_ptr frees the copy when the method returns.
  std::unique_ptr<QTextDocument> copy(RtfMemo->document()->clone());
  copy->print(printer);
  return out.Finish(ui_, true);
}

// ---- Find and replace ----

ReportFindDialog::ReportFindDialog(QTextEdit& editor, bool replace, QWidget* parent)
    : QDialog(parent), editor_(editor) {
  setObjectName(replace ? "ReplaceDialog" : "FindDialog");
  setWindowTitle(replace ? "Replace" : "Find");
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  FindText = new QLineEdit(this);
  FindText->setObjectName("FindText");
  row->addWidget(new QLabel("Find what:", this));
  row->addWidget(FindText);
  layout->addLayout(row);
  if (replace) {
    auto* second = new QHBoxLayout;
    ReplaceText = new QLineEdit(this);
    ReplaceText->setObjectName("ReplaceText");
    second->addWidget(new QLabel("Replace with:", this));
    second->addWidget(ReplaceText);
    layout->addLayout(second);
  }
  auto* options = new QHBoxLayout;
  auto* checks = new QVBoxLayout;
  WholeWord = new QCheckBox("Match &whole word only", this);
  MatchCase = new QCheckBox("Match case", this);
  checks->addWidget(WholeWord);
  checks->addWidget(MatchCase);
  options->addLayout(checks);
  auto* direction = new QGroupBox("Direction", this);
  auto* dirLayout = new QHBoxLayout(direction);
  Up = new QRadioButton("&Up", direction);
  Down = new QRadioButton("&Down", direction);
  Down->setChecked(true);
  dirLayout->addWidget(Up);
  dirLayout->addWidget(Down);
  options->addWidget(direction);
  layout->addLayout(options);
  auto* buttons = new QHBoxLayout;
  auto* next = new QPushButton("Find next", this);
  buttons->addWidget(next);
  // Each button runs the owner's hook when one is set, otherwise the dialog's own search or
  // replace.
  connect(next, &QPushButton::clicked, this, [this] { OnFindNext ? OnFindNext() : FindNext(); });
  if (replace) {
    auto* one = new QPushButton("Replace", this);
    auto* all = new QPushButton("Replace all", this);
    buttons->addWidget(one);
    buttons->addWidget(all);
    connect(one, &QPushButton::clicked, this, [this] { OnReplace ? OnReplace() : ReplaceOne(); });
    connect(all, &QPushButton::clicked, this, [this] { OnReplaceAll ? OnReplaceAll() : ReplaceAll(); });
  }
  auto* cancel = new QPushButton("Cancel", this);
  buttons->addWidget(cancel);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  layout->addLayout(buttons);
}

bool ReportFindDialog::FindNext() {
  QTextDocument::FindFlags flags;
  if (MatchCase->isChecked()) flags |= QTextDocument::FindCaseSensitively;
  if (WholeWord->isChecked()) flags |= QTextDocument::FindWholeWords;
  if (Up->isChecked()) flags |= QTextDocument::FindBackward;
  // QTextEdit::find selects the match and returns true; with no match it returns false and leaves
  // the cursor, and it does not wrap past either end.
  return editor_.find(FindText->text(), flags);
}

bool ReportFindDialog::ReplaceOne() {
  QTextCursor c = editor_.textCursor();
  const Qt::CaseSensitivity cs = MatchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
  // Text is replaced only when the selection already equals the search text under the case option,
  // so the first press only finds; each later press replaces the found text and moves on to the
  // next.
  if (c.hasSelection() && c.selectedText().compare(FindText->text(), cs) == 0 && ReplaceText)
    c.insertText(ReplaceText->text());
  return FindNext();
}

int ReportFindDialog::ReplaceAll() {
  // A find-only dialog has no ReplaceText, so it replaces nothing and returns 0; an empty search
  // text returns 0 too.
  if (FindText->text().isEmpty() || !ReplaceText) return 0;
  editor_.moveCursor(QTextCursor::Start);
  // The direction is saved so the forward sweep below can overrule it and the user's choice is
  // restored afterwards.
  const bool up = Up->isChecked();
  Down->setChecked(true);  // every occurrence, from the start
  int n = 0;
  while (FindNext()) {
    // The insertion replaces the found selection and leaves the cursor after it, so the next
    // search starts past the new text: replacing "a" with "aa" in "a a" gives "aa aa" and returns
    // 2, never looping.
    editor_.textCursor().insertText(ReplaceText->text());
    ++n;
  }
  Up->setChecked(up);
  return n;
}

}  // namespace lexi
