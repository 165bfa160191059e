/*
 * Converts a report's paragraphs and runs to a QTextEdit's blocks and fragments and back, and
 * builds the ruler and the font and style tool bars that act on that editor. Each paragraph's
 * indents and spacings are stored on its block twice: as pixels for the layout, and as the twips
 * it was given, in user properties. Reading a block back returns those twips for as long as the
 * layout still matches them. The tool bars change formats only through MergeCharFormat and
 * ChangeParagraphs, which call the optional hooks before each change. Every caret move runs
 * ShowCaretFormat, which refreshes the ruler and the buttons.
 */
#include "analysis/ui/RichTextBars.h"

#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QPageSize>
#include <QPainter>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <algorithm>

#include "analysis/ReportDocument.h"
#include "engine/ui/PlatformPalette.h"
#include "engine/ui/QtText.h"

namespace lexi {

namespace richbars_impl {

// The twips a paragraph was given, kept on its block beside the pixels
// the editor lays it out with.
inline constexpr int kLeftTwips = QTextFormat::UserProperty + 1;
inline constexpr int kFirstTwips = QTextFormat::UserProperty + 2;
inline constexpr int kRightTwips = QTextFormat::UserProperty + 3;
inline constexpr int kBeforeTwips = QTextFormat::UserProperty + 4;
inline constexpr int kAfterTwips = QTextFormat::UserProperty + 5;
inline constexpr int kLineTwips = QTextFormat::UserProperty + 6;
// A twip is a twentieth of a point, 1440 to the inch; every conversion here goes through this and
// the editor's logical DPI.
inline constexpr double kTwipsPerInch = 1440;
inline constexpr int kIndentStep = 720;  // half an inch

// Any alignment other than centre, right and justify falls back to left.
Qt::Alignment AlignmentOf(RtfAlignment a) {
  switch (a) {
    case RtfAlignment::Center: return Qt::AlignHCenter;
    case RtfAlignment::Right: return Qt::AlignRight;
    case RtfAlignment::Justify: return Qt::AlignJustify;
    default: return Qt::AlignLeft;
  }
}

// The bits are tested in this order, so a value carrying several horizontal bits maps to the first
// of justify, centre and right; none of them gives left.
RtfAlignment RtfAlignmentOf(Qt::Alignment a) {
  if (a & Qt::AlignJustify) return RtfAlignment::Justify;
  if (a & Qt::AlignHCenter) return RtfAlignment::Center;
  if (a & Qt::AlignRight) return RtfAlignment::Right;
  return RtfAlignment::Left;
}

}  // namespace richbars_impl

using namespace richbars_impl;

// The size is stored in half points, so 24 becomes 12 pt; the weight is only ever Bold or Normal.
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

// An unset family or size falls back to the report defaults, and a foreground with no brush reads
// as colour 0. A size of 10.5 pt gives 10.5 * 2 + 0.5 = 21.5, truncated to 21 half points. Any
// weight from Bold up counts as bold.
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

// Rounds to the nearest pixel: 720 twips at 96 DPI is 720 * 96 / 1440 = 48 px.
int TwipsToPixels(const QTextEdit& editor, int twips) {
  return int(twips * editor.logicalDpiX() / kTwipsPerInch + 0.5);
}

// The A4 width less both margins, never under 1440 twips (one inch), so wide margins still leave a
// wrap width.
int PageTextTwips(const RtfPageMargins& m) {
  const double width = QPageSize(QPageSize::A4).size(QPageSize::Inch).width() * kTwipsPerInch;
  return std::max(1440, int(width) - m.left - m.right);
}

// A stored twips value is returned only while it still rounds to the block's current pixels;
// otherwise the pixels are converted back. At 96 DPI, 100 twips lays out as 7 px, and 7 px alone
// would read back as 105 twips, so the stored 100 is kept. If the margin has become 14 px, the
// stored 100 no longer matches and 210 is returned. Line spacing exists only as a property and
// reads as 0 when absent.
RtfParagraphFormat ParagraphFormatOf(const QTextEdit& editor, const QTextBlockFormat& b) {
  auto twips = [&](int property, double pixels) {
    const QVariant kept = b.property(property);
    const int px = int(pixels + 0.5);
    if (kept.isValid() && TwipsToPixels(editor, kept.toInt()) == px) return kept.toInt();
    return int(pixels * kTwipsPerInch / editor.logicalDpiX() + 0.5);
  };
  RtfParagraphFormat f;
  f.leftIndent = twips(kLeftTwips, b.leftMargin());
  f.firstIndent = twips(kFirstTwips, b.textIndent());
  f.rightIndent = twips(kRightTwips, b.rightMargin());
  f.spaceBefore = twips(kBeforeTwips, b.topMargin());
  f.spaceAfter = twips(kAfterTwips, b.bottomMargin());
  f.lineSpacing = b.property(kLineTwips).isValid() ? b.property(kLineTwips).toInt() : 0;
  f.alignment = RtfAlignmentOf(b.alignment());
  return f;
}

// Sets the rounded pixels for the layout and the exact twips as properties; line spacing is stored
// only as a property and does not affect the layout.
QTextBlockFormat BlockFormatOf(const QTextEdit& editor, const RtfParagraphFormat& f) {
  QTextBlockFormat b;
  b.setLeftMargin(TwipsToPixels(editor, f.leftIndent));
  b.setTextIndent(TwipsToPixels(editor, f.firstIndent));
  b.setRightMargin(TwipsToPixels(editor, f.rightIndent));
  b.setTopMargin(TwipsToPixels(editor, f.spaceBefore));
  b.setBottomMargin(TwipsToPixels(editor, f.spaceAfter));
  b.setAlignment(AlignmentOf(f.alignment));
  b.setProperty(kLeftTwips, f.leftIndent);
  b.setProperty(kFirstTwips, f.firstIndent);
  b.setProperty(kRightTwips, f.rightIndent);
  b.setProperty(kBeforeTwips, f.spaceBefore);
  b.setProperty(kAfterTwips, f.spaceAfter);
  b.setProperty(kLineTwips, f.lineSpacing);
  return b;
}

void LoadRtfDocument(QTextEdit& editor, const RtfDocument& d, const RtfCharFormat& current) {
  // Built apart from the editor, so no layout follows each insertion, then
  // handed to it whole (the editor drops its earlier document).
  auto* document = new QTextDocument(&editor);
  document->setDefaultFont(editor.document()->defaultFont());
  document->setUndoRedoEnabled(false);
  // Undo stays off while the document is filled, so the load is no undo step; it is turned back on
  // before the editor takes the document.
  QTextCursor c(document);
  c.beginEditBlock();
  const QTextCharFormat currentFormat = CharFormatOf(current);
  // A long document has many runs in few formats: each is converted once.
  std::vector<std::pair<RtfCharFormat, QTextCharFormat>> formats;
  // Searches from the newest entry, so a run in the same format as the one before is found at
  // once.
  auto formatOf = [&formats](const RtfCharFormat& f) -> const QTextCharFormat& {
    for (auto it = formats.rbegin(); it != formats.rend(); ++it)
      if (it->first == f) return it->second;
    formats.emplace_back(f, CharFormatOf(f));
    return formats.back().second;
  };
  for (size_t i = 0; i < d.paragraphs.size(); ++i) {
    const QTextBlockFormat b = BlockFormatOf(editor, d.paragraphs[i].format);
    // A new document already holds one empty block, so the first paragraph reuses it and each
    // later one inserts a block. Every block gets `current` as its character format, so typing
    // into an empty paragraph uses it.
    if (i == 0) {
      c.setBlockFormat(b);
      c.setBlockCharFormat(currentFormat);
    } else {
      c.insertBlock(b, currentFormat);
    }
    for (const RtfRun& run : d.paragraphs[i].runs) {
      // A wide unit replaces a character only where it falls inside the run's text and that
      // character is '?'; any other wide unit is ignored.
      QString text = ToQString(run.text);
      // The run's characters that cp1252 cannot hold.
      for (const RtfWideUnit& w : run.wide)
        if (w.at < run.text.size() && run.text[w.at] == '?') text[static_cast<qsizetype>(w.at)] = QChar(w.unit);
      c.insertText(text, formatOf(run.format));
    }
  }
  c.endEditBlock();
  document->setUndoRedoEnabled(true);
  // The new document is parented to the editor. The wrap width is fixed to the page's text width
  // in pixels, so lines break as they would on the page.
  editor.setDocument(document);
  editor.setLineWrapMode(QTextEdit::FixedPixelWidth);
  editor.setLineWrapColumnOrWidth(TwipsToPixels(editor, PageTextTwips(d.margins)));
  editor.moveCursor(QTextCursor::Start);
  editor.setCurrentCharFormat(currentFormat);
}

// Fragments whose converted formats are equal join one run even where the editor splits them, for
// example over properties that RtfCharFormat does not carry. AppendUnits adds each fragment's
// UTF-16 units to the run's text and wide list.
RtfDocument EditorRtfDocument(const QTextEdit& editor, const RtfPageMargins& margins) {
  RtfDocument d;
  d.margins = margins;
  for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next()) {
    RtfParagraph p;
    p.format = ParagraphFormatOf(editor, block.blockFormat());
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      const QString text = fragment.text();
      const std::u16string_view units(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
      const RtfCharFormat format = RtfCharFormatOf(fragment.charFormat());
      // A run starts with empty text and gets its text from AppendUnits.
      if (p.runs.empty() || !(p.runs.back().format == format)) p.runs.push_back(RtfRun{"", format});
      AppendUnits(p.runs.back().text, p.runs.back().wide, units);
    }
    d.paragraphs.push_back(std::move(p));
  }
  return d;
}

// ---- The ruler ----

ReportRuler::ReportRuler(QWidget* parent) : QWidget(parent) {
  setObjectName("Ruler");
  setFixedHeight(22);
}

// Ticks fall every quarter inch across textPixels, with longer ticks at whole inches. The top mark
// shows the first-line indent (left plus first) and points down; the bottom marks show the left
// indent and the right indent, measured back from the text width.
void ReportRuler::paintEvent(QPaintEvent*) {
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
  // Converts textPixels back to twips before subtracting the right indent; max(1, inch) keeps the
  // division off zero.
  mark(textPixels * 1440 / std::max(1, inch) - paragraph.rightIndent, height() - 2);
}

// ---- The tool bars ----

RichTextBars::RichTextBars(QTextEdit& editor, QWidget* parent, bool paragraphTools)
    : QObject(parent), editor_(editor) {
  BuildFontBar(parent);
  BuildStyleBar(parent, paragraphTools);
  Ruler = new ReportRuler(parent);
  // Caret moves refresh the ruler and the buttons through ShowCaretFormat.
  connect(&editor_, &QTextEdit::cursorPositionChanged, this, &RichTextBars::ShowCaretFormat);
}

void RichTextBars::BuildFontBar(QWidget* parent) {
  FontBar = new QToolBar(parent);
  FontBar->setObjectName("FontBar");
  FontName = new QFontComboBox(FontBar);
  FontName->setObjectName("FontName");
  FontSize = new QComboBox(FontBar);
  FontSize->setObjectName("FontSize");
  FontSize->setEditable(true);
  // The box is editable, so any size can be typed; textActivated fires on a chosen item or on
  // Enter.
  for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36, 48, 72}) FontSize->addItem(QString::number(size));
  FontBar->addWidget(FontName);
  FontBar->addWidget(FontSize);
  ColorAction = FontBar->addAction("Colour");
  ColorAction->setObjectName("ColorAction");
  connect(FontName, &QFontComboBox::currentFontChanged, this, [this](const QFont& font) {
    // Each handler sets only one property and merges it, so the selection's other formatting
    // stays.
    QTextCharFormat f;
    f.setFontFamilies({font.family()});
    MergeCharFormat(f);
  });
  connect(FontSize, &QComboBox::textActivated, this, [this](const QString& text) {
    // Text that is not a number converts to 0 and is ignored.
    if (text.toDouble() <= 0) return;
    QTextCharFormat f;
    f.setFontPointSize(text.toDouble());
    MergeCharFormat(f);
  });
  connect(ColorAction, &QAction::triggered, this, [this, parent] {
    const QColor c = QColorDialog::getColor(editor_.textColor(), parent);
    // A cancelled colour dialog gives an invalid colour, and nothing changes.
    if (!c.isValid()) return;
    QTextCharFormat f;
    f.setForeground(c);
    MergeCharFormat(f);
  });
}

void RichTextBars::BuildStyleBar(QWidget* parent, bool paragraphTools) {
  StyleBar = new QToolBar(parent);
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
  connect(BoldAction, &QAction::triggered, this, [this](bool on) {
    QTextCharFormat f;
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    MergeCharFormat(f);
  });
  connect(ItalicAction, &QAction::triggered, this, [this](bool on) {
    QTextCharFormat f;
    f.setFontItalic(on);
    MergeCharFormat(f);
  });
  connect(UnderlineAction, &QAction::triggered, this, [this](bool on) {
    QTextCharFormat f;
    f.setFontUnderline(on);
    MergeCharFormat(f);
  });
  // Without paragraph tools, the alignment and indent actions stay null, and ShowCaretFormat
  // checks for that.
  if (!paragraphTools) return;
  StyleBar->addSeparator();
  AlignLeftAction = toggle("Left", "AlignLeftAction");
  AlignCenterAction = toggle("Center", "AlignCenterAction");
  AlignRightAction = toggle("Right", "AlignRightAction");
  AlignJustifyAction = toggle("Justify", "AlignJustifyAction");
  const std::pair<QAction*, RtfAlignment> aligns[] = {{AlignLeftAction, RtfAlignment::Left},
                                                      {AlignCenterAction, RtfAlignment::Center},
                                                      {AlignRightAction, RtfAlignment::Right},
                                                      {AlignJustifyAction, RtfAlignment::Justify}};
  for (const auto& [action, a] : aligns)
    connect(action, &QAction::triggered, this, [this, a = a] { SetAlignment(a); });
  StyleBar->addSeparator();
  OutdentAction = StyleBar->addAction("Outdent");
  OutdentAction->setObjectName("OutdentAction");
  IndentAction = StyleBar->addAction("Indent");
  IndentAction->setObjectName("IndentAction");
  connect(OutdentAction, &QAction::triggered, this, [this] { ShiftIndent(-kIndentStep); });
  connect(IndentAction, &QAction::triggered, this, [this] { ShiftIndent(kIndentStep); });
}

void RichTextBars::MergeCharFormat(const QTextCharFormat& f) {
  // A read-only editor gets no change, and the hook is not called.
  if (editor_.isReadOnly()) return;
  if (BeforeCharFormat) BeforeCharFormat(f);
  // One step of undo: the selection's characters and the typing format.
  editor_.mergeCurrentCharFormat(f);
}

void RichTextBars::ChangeParagraphs(const std::function<void(RtfParagraphFormat&)>& change) {
  if (editor_.isReadOnly()) return;
  // Covers the block holding the selection's start through the block holding its end; with no
  // selection, that is only the caret's block. Each block's old format is read, changed, passed to
  // the hook with the new one, then written back, all in one undo step.
  QTextCursor c = editor_.textCursor();
  QTextDocument* d = editor_.document();
  const QTextBlock first = d->findBlock(c.selectionStart());
  const QTextBlock last = d->findBlock(c.selectionEnd());
  c.beginEditBlock();
  for (QTextBlock b = first; b.isValid(); b = b.next()) {
    const RtfParagraphFormat old = ParagraphFormatOf(editor_, b.blockFormat());
    RtfParagraphFormat f = old;
    change(f);
    if (BeforeParagraphFormat) BeforeParagraphFormat(b.blockNumber(), old, f);
    QTextCursor bc(b);
    bc.setBlockFormat(BlockFormatOf(editor_, f));
    if (b == last) break;
  }
  c.endEditBlock();
  // A block format change moves no caret, so the display is refreshed here by hand.
  ShowCaretFormat();
}

void RichTextBars::SetAlignment(RtfAlignment a) {
  ChangeParagraphs([a](RtfParagraphFormat& f) { f.alignment = a; });
}

void RichTextBars::ShiftIndent(int twips) {
  // Clamped at zero: outdenting a 360-twip indent by 720 gives 0.
  ChangeParagraphs([twips](RtfParagraphFormat& f) { f.leftIndent = std::max(0, f.leftIndent + twips); });
}

void RichTextBars::ShowCaretFormat() {
  Ruler->paragraph = ParagraphFormatOf(editor_, editor_.textCursor().blockFormat());
  Ruler->update();
  const QTextCharFormat f = editor_.currentCharFormat();
  {
    // Showing the caret's font is no change of it.
    const QSignalBlocker nameBlock(FontName);
    const QSignalBlocker sizeBlock(FontSize);
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty()) FontName->setCurrentFont(QFont(families.front()));
    if (f.fontPointSize() > 0) FontSize->setCurrentText(QString::number(f.fontPointSize()));
  }
  BoldAction->setChecked(f.fontWeight() >= QFont::Bold);
  ItalicAction->setChecked(f.fontItalic());
  UnderlineAction->setChecked(f.fontUnderline());
  // The alignment buttons exist only when the bars were built with paragraph tools.
  if (AlignLeftAction) {
    const RtfAlignment a = Ruler->paragraph.alignment;
    AlignLeftAction->setChecked(a == RtfAlignment::Left);
    AlignCenterAction->setChecked(a == RtfAlignment::Center);
    AlignRightAction->setChecked(a == RtfAlignment::Right);
    AlignJustifyAction->setChecked(a == RtfAlignment::Justify);
  }
}

}  // namespace lexi
