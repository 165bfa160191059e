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
#include "platform/TextFile.h"

namespace lexi {

namespace reportdialog_impl {

// The twips a paragraph was given, kept on its block beside the pixels
// the editor lays it out with.
inline constexpr int kLeftTwips = QTextFormat::UserProperty + 1;
inline constexpr int kFirstTwips = QTextFormat::UserProperty + 2;
inline constexpr int kRightTwips = QTextFormat::UserProperty + 3;
inline constexpr int kBeforeTwips = QTextFormat::UserProperty + 4;
inline constexpr int kAfterTwips = QTextFormat::UserProperty + 5;
inline constexpr int kLineTwips = QTextFormat::UserProperty + 6;
inline constexpr double kTwipsPerInch = 1440;

PlatformColor FromQColor(const QColor& c) {
  return static_cast<PlatformColor>(c.red()) | (static_cast<PlatformColor>(c.green()) << 8) |
         (static_cast<PlatformColor>(c.blue()) << 16);
}

Qt::Alignment AlignmentOf(RtfAlignment a) {
  switch (a) {
    case RtfAlignment::Center: return Qt::AlignHCenter;
    case RtfAlignment::Right: return Qt::AlignRight;
    case RtfAlignment::Justify: return Qt::AlignJustify;
    default: return Qt::AlignLeft;
  }
}

RtfAlignment RtfAlignmentOf(Qt::Alignment a) {
  if (a & Qt::AlignJustify) return RtfAlignment::Justify;
  if (a & Qt::AlignHCenter) return RtfAlignment::Center;
  if (a & Qt::AlignRight) return RtfAlignment::Right;
  return RtfAlignment::Left;
}

QTextCharFormat CharFormatOf(const RtfCharFormat& f) {
  QTextCharFormat c;
  c.setFontFamilies({ToQString(f.font)});
  c.setFontPointSize(f.halfPoints / 2.0);
  c.setForeground(ToQColor(f.color));
  c.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
  c.setFontItalic(f.italic);
  c.setFontUnderline(f.underline);
  return c;
}

RtfCharFormat RtfCharFormatOf(const QTextCharFormat& c) {
  RtfCharFormat f;
  const QStringList families = c.fontFamilies().toStringList();
  f.font = families.isEmpty() ? std::string(kReportFont) : FromQString(families.front());
  f.halfPoints = c.fontPointSize() > 0 ? int(c.fontPointSize() * 2 + 0.5) : kReportHalfPoints;
  f.color = c.foreground().style() == Qt::NoBrush ? 0 : FromQColor(c.foreground().color());
  f.bold = c.fontWeight() >= QFont::Bold;
  f.italic = c.fontItalic();
  f.underline = c.fontUnderline();
  return f;
}

// The text width of an A4 page between the margins, in twips.
int PageTextTwips(const RtfPageMargins& m) {
  const double width = QPageSize(QPageSize::A4).size(QPageSize::Inch).width() * kTwipsPerInch;
  return std::max(1440, int(width) - m.left - m.right);
}

}  // namespace reportdialog_impl

// The ruler above the editor: the page's text width between the margins
// and the current paragraph's indents.
class ReportRuler : public QWidget {
 public:
  explicit ReportRuler(QWidget* parent) : QWidget(parent) {
    setObjectName("Ruler");
    setFixedHeight(22);
  }
  RtfParagraphFormat paragraph;
  int textPixels = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    const int left = 4;
    p.fillRect(QRect(left, 4, textPixels, height() - 8), palette().color(QPalette::Base));
    p.setPen(palette().color(QPalette::WindowText));
    const int inch = logicalDpiX();
    for (int x = 0; x <= textPixels; x += inch / 4)
      p.drawLine(left + x, height() - 6, left + x, height() - ((x % inch) == 0 ? 12 : 8));
    auto mark = [&](int twips, int y) {
      const int x = left + twips * inch / 1440;
      p.drawPolygon(QPolygon({QPoint(x - 4, y), QPoint(x + 4, y), QPoint(x, y + (y < 10 ? 5 : -5))}));
    };
    mark(paragraph.leftIndent + paragraph.firstIndent, 2);
    mark(paragraph.leftIndent, height() - 2);
    mark(textPixels * 1440 / std::max(1, inch) - paragraph.rightIndent, height() - 2);
  }
};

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
  Ruler = new ReportRuler(this);
  layout->addWidget(Ruler);
  layout->addWidget(RtfMemo, 1);
  connect(RtfMemo, &QTextEdit::cursorPositionChanged, this, &TReportDlg::ShowCaretFormat);
  resize(760, 560);
  if (QScreen* screen = QApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  ClearText();
}

TReportDlg::~TReportDlg() = default;

void TReportDlg::BuildMenus() {
  MainMenu = new QMenuBar(this);
  auto item = [this](QMenu* menu, const char* caption, const char* name, QKeySequence keys = {}) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    if (!keys.isEmpty()) a->setShortcut(keys);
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
  FindDlg = new ReportFindDialog(*RtfMemo, false, this);
  ReplaceDlg = new ReportFindDialog(*RtfMemo, true, this);
  connect(Find1, &QAction::triggered, FindDlg, &QDialog::show);
  connect(Replace1, &QAction::triggered, ReplaceDlg, &QDialog::show);
}

void TReportDlg::BuildToolBars() {
  FontBar = new QToolBar(this);
  FontBar->setObjectName("FontBar");
  FontName = new QFontComboBox(FontBar);
  FontName->setObjectName("FontName");
  FontSize = new QComboBox(FontBar);
  FontSize->setObjectName("FontSize");
  FontSize->setEditable(true);
  for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36, 48, 72}) FontSize->addItem(QString::number(size));
  FontBar->addWidget(FontName);
  FontBar->addWidget(FontSize);
  ColorAction = FontBar->addAction("Colour");
  ColorAction->setObjectName("ColorAction");
  StyleBar = new QToolBar(this);
  StyleBar->setObjectName("StyleBar");
  auto toggle = [this](const char* text, const char* name) {
    QAction* a = StyleBar->addAction(text);
    a->setObjectName(name);
    a->setCheckable(true);
    return a;
  };
  BoldAction = toggle("B", "BoldAction");
  ItalicAction = toggle("I", "ItalicAction");
  UnderlineAction = toggle("U", "UnderlineAction");
  auto merge = [this](const QTextCharFormat& f) {
    QTextCursor c = RtfMemo->textCursor();
    c.mergeCharFormat(f);
    RtfMemo->mergeCurrentCharFormat(f);
  };
  connect(FontName, &QFontComboBox::currentFontChanged, this, [merge](const QFont& font) {
    QTextCharFormat f;
    f.setFontFamilies({font.family()});
    merge(f);
  });
  connect(FontSize, &QComboBox::textActivated, this, [merge](const QString& text) {
    if (text.toDouble() <= 0) return;
    QTextCharFormat f;
    f.setFontPointSize(text.toDouble());
    merge(f);
  });
  connect(BoldAction, &QAction::triggered, this, [merge](bool on) {
    QTextCharFormat f;
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    merge(f);
  });
  connect(ItalicAction, &QAction::triggered, this, [merge](bool on) {
    QTextCharFormat f;
    f.setFontItalic(on);
    merge(f);
  });
  connect(UnderlineAction, &QAction::triggered, this, [merge](bool on) {
    QTextCharFormat f;
    f.setFontUnderline(on);
    merge(f);
  });
  connect(ColorAction, &QAction::triggered, this, [this, merge] {
    const QColor c = QColorDialog::getColor(RtfMemo->textColor(), this);
    if (!c.isValid()) return;
    QTextCharFormat f;
    f.setForeground(c);
    merge(f);
  });
}

int TReportDlg::Pixels(int twips) const {
  return int(twips * RtfMemo->logicalDpiX() / reportdialog_impl::kTwipsPerInch + 0.5);
}

// ---- The document operations ----

void TReportDlg::ClearText() {
  Doc.ClearText();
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
  using namespace reportdialog_impl;
  QTextDocument* document = RtfMemo->document();
  document->clear();
  document->setUndoRedoEnabled(false);
  QTextCursor c(document);
  c.beginEditBlock();
  const std::vector<RtfParagraph>& paragraphs = Doc.Document.paragraphs;
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    const RtfParagraphFormat& f = paragraphs[i].format;
    QTextBlockFormat b;
    b.setLeftMargin(Pixels(f.leftIndent));
    b.setTextIndent(Pixels(f.firstIndent));
    b.setRightMargin(Pixels(f.rightIndent));
    b.setTopMargin(Pixels(f.spaceBefore));
    b.setBottomMargin(Pixels(f.spaceAfter));
    b.setAlignment(AlignmentOf(f.alignment));
    b.setProperty(kLeftTwips, f.leftIndent);
    b.setProperty(kFirstTwips, f.firstIndent);
    b.setProperty(kRightTwips, f.rightIndent);
    b.setProperty(kBeforeTwips, f.spaceBefore);
    b.setProperty(kAfterTwips, f.spaceAfter);
    b.setProperty(kLineTwips, f.lineSpacing);
    const QTextCharFormat current = CharFormatOf(Doc.Current);
    if (i == 0) {
      c.setBlockFormat(b);
      c.setBlockCharFormat(current);
    } else {
      c.insertBlock(b, current);
    }
    for (const RtfRun& run : paragraphs[i].runs) c.insertText(ToQString(run.text), CharFormatOf(run.format));
  }
  c.endEditBlock();
  document->setUndoRedoEnabled(true);
  // Page layout: the text as wide as the page between the margins.
  RtfMemo->setLineWrapMode(QTextEdit::FixedPixelWidth);
  RtfMemo->setLineWrapColumnOrWidth(Pixels(PageTextTwips(Doc.Document.margins)));
  Ruler->textPixels = Pixels(PageTextTwips(Doc.Document.margins));
  RtfMemo->moveCursor(QTextCursor::Start);
  RtfMemo->setCurrentCharFormat(CharFormatOf(Doc.Current));
  stale_ = false;
  ShowCaretFormat();
}

RtfDocument TReportDlg::EditorDocument() const {
  using namespace reportdialog_impl;
  RtfDocument d;
  d.margins = Doc.Document.margins;
  auto twips = [this](const QTextBlockFormat& b, int property, double pixels) {
    // The twips given stand while the layout still matches them.
    const QVariant kept = b.property(property);
    const int px = int(pixels + 0.5);
    if (kept.isValid() && Pixels(kept.toInt()) == px) return kept.toInt();
    return int(pixels * kTwipsPerInch / RtfMemo->logicalDpiX() + 0.5);
  };
  for (QTextBlock block = RtfMemo->document()->begin(); block.isValid(); block = block.next()) {
    const QTextBlockFormat b = block.blockFormat();
    RtfParagraph p;
    p.format.leftIndent = twips(b, kLeftTwips, b.leftMargin());
    p.format.firstIndent = twips(b, kFirstTwips, b.textIndent());
    p.format.rightIndent = twips(b, kRightTwips, b.rightMargin());
    p.format.spaceBefore = twips(b, kBeforeTwips, b.topMargin());
    p.format.spaceAfter = twips(b, kAfterTwips, b.bottomMargin());
    p.format.lineSpacing = b.property(kLineTwips).isValid() ? b.property(kLineTwips).toInt() : 0;
    p.format.alignment = RtfAlignmentOf(b.alignment());
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      RtfRun run{FromQString(fragment.text()), RtfCharFormatOf(fragment.charFormat())};
      if (!p.runs.empty() && p.runs.back().format == run.format)
        p.runs.back().text += run.text;
      else
        p.runs.push_back(std::move(run));
    }
    d.paragraphs.push_back(std::move(p));
  }
  return d;
}

void TReportDlg::showEvent(QShowEvent* event) {
  if (stale_) LoadEditor();
  raise();
  activateWindow();
  QDialog::showEvent(event);
}

void TReportDlg::ShowCaretFormat() {
  using namespace reportdialog_impl;
  const QTextBlockFormat b = RtfMemo->textCursor().blockFormat();
  auto kept = [&](int property, double pixels) {
    const QVariant v = b.property(property);
    return v.isValid() ? v.toInt() : int(pixels * kTwipsPerInch / RtfMemo->logicalDpiX() + 0.5);
  };
  Ruler->paragraph.leftIndent = kept(kLeftTwips, b.leftMargin());
  Ruler->paragraph.firstIndent = kept(kFirstTwips, b.textIndent());
  Ruler->paragraph.rightIndent = kept(kRightTwips, b.rightMargin());
  Ruler->update();
  const QTextCharFormat f = RtfMemo->currentCharFormat();
  BoldAction->setChecked(f.fontWeight() >= QFont::Bold);
  ItalicAction->setChecked(f.fontItalic());
  UnderlineAction->setChecked(f.fontUnderline());
}

// ---- Files and printing ----

bool TReportDlg::OpenFile(const std::filesystem::path& file) {
  std::string bytes;
  try {
    bytes = ReadFileBytes(file);
  } catch (const std::exception& e) {
    ui_.ShowError("The file " + file.string() + " cannot be read (" + e.what() + ").");
    return false;
  }
  RtfText read = ReadRtf(bytes);
  Doc.Document.paragraphs = std::move(read.document.paragraphs);
  if (read.isRtf) Doc.Document.margins = read.document.margins;
  if (Doc.Document.paragraphs.empty()) Doc.Document.paragraphs.emplace_back();
  Doc.CurrentParagraph = 0;
  FileName = file;
  LoadEditor();
  return true;
}

bool TReportDlg::SaveFile(const std::filesystem::path& file) {
  const RtfDocument d = EditorDocument();
  std::string ext = file.extension().string();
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
  int entry = 1;
  auto file = ui_.ChooseSaveFile(choice, &entry);
  if (!file) return;
  if (file->extension().empty()) file->replace_extension(entry == 2 ? ".txt" : ".rtf");
  SaveFile(*file);
}

void TReportDlg::PageSetupClick() {
  QPrinter printer;
  const RtfPageMargins& m = Doc.Document.margins;
  printer.setPageMargins(QMarginsF(m.left / 20.0, m.top / 20.0, m.right / 20.0, m.bottom / 20.0), QPageLayout::Point);
  QPageSetupDialog dialog(&printer, this);
  if (dialog.exec() != QDialog::Accepted) return;
  const QMarginsF points = printer.pageLayout().margins(QPageLayout::Point);
  Doc.Document.margins = {int(points.left() * 20), int(points.right() * 20), int(points.top() * 20),
                          int(points.bottom() * 20)};
  RtfMemo->setLineWrapColumnOrWidth(Pixels(reportdialog_impl::PageTextTwips(Doc.Document.margins)));
}

bool TReportDlg::PrintReport() {
  const std::optional<PrintTarget> target = ui_.ChoosePrinter(PrintChoice{});
  if (!target) return false;
  PrintOutput out(*target);
  QPrinter* printer = out.Printer();
  if (!printer) return false;
  const RtfPageMargins& m = Doc.Document.margins;
  printer->setPageMargins(QMarginsF(m.left / 20.0, m.top / 20.0, m.right / 20.0, m.bottom / 20.0),
                          QPageLayout::Point);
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
  return editor_.find(FindText->text(), flags);
}

bool ReportFindDialog::ReplaceOne() {
  QTextCursor c = editor_.textCursor();
  const Qt::CaseSensitivity cs = MatchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
  if (c.hasSelection() && c.selectedText().compare(FindText->text(), cs) == 0 && ReplaceText)
    c.insertText(ReplaceText->text());
  return FindNext();
}

int ReportFindDialog::ReplaceAll() {
  if (FindText->text().isEmpty() || !ReplaceText) return 0;
  editor_.moveCursor(QTextCursor::Start);
  const bool up = Up->isChecked();
  Down->setChecked(true);  // every occurrence, from the start
  int n = 0;
  while (FindNext()) {
    editor_.textCursor().insertText(ReplaceText->text());
    ++n;
  }
  Up->setChecked(up);
  return n;
}

}  // namespace lexi
