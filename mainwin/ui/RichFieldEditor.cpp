#include "mainwin/ui/RichFieldEditor.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include "analysis/ReportDocument.h"
#include "analysis/ui/RichTextBars.h"
#include "engine/ui/PlatformPalette.h"
#include "engine/ui/QtText.h"
#include "platform/RtfWriter.h"

namespace lexi {

namespace richfield_impl {

constexpr QChar kParagraph(0x2029);

// Editor text (paragraphs separated by U+2029) as the reader's plain text.
std::string PlainOf(const QString& text) {
  std::string out;
  out.reserve(static_cast<size_t>(text.size()));
  qsizetype from = 0;
  for (;;) {
    const qsizetype at = text.indexOf(kParagraph, from);
    out += FromQStringByUnit(text.mid(from, at < 0 ? -1 : at - from));
    if (at < 0) break;
    out += "\r\n";
    from = at + 1;
  }
  return out;
}

// Editor text as the UTF-16 units of the reader's plain text: one unit a
// character, a paragraph break as CR LF.
std::u16string UnitsOf(const QString& text) {
  std::u16string out;
  out.reserve(static_cast<size_t>(text.size()));
  for (const QChar c : text) {
    if (c == kParagraph) out += u"\r\n";
    else out.push_back(c.unicode());
  }
  return out;
}

// What a tool bar's format sets, for the RTF.
RtfCharChange ChangeOf(const QTextCharFormat& f) {
  RtfCharChange c;
  if (f.hasProperty(QTextFormat::FontWeight)) c.bold = f.fontWeight() >= QFont::Bold;
  if (f.hasProperty(QTextFormat::FontItalic)) c.italic = f.fontItalic();
  if (f.hasProperty(QTextFormat::TextUnderlineStyle) || f.hasProperty(QTextFormat::FontUnderline))
    c.underline = f.fontUnderline();
  if (f.hasProperty(QTextFormat::FontFamilies)) {
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty()) c.font = FromQString(families.front());
  }
  if (f.hasProperty(QTextFormat::FontPointSize)) c.halfPoints = int(f.fontPointSize() * 2 + 0.5);
  if (f.hasProperty(QTextFormat::ForegroundBrush)) c.color = FromQColor(f.foreground().color());
  return c;
}

// Everything a character shows, for the RTF: written over inserted or
// re-formatted text, the stored bytes give what the editor shows whatever
// the neighbouring bytes carry. An automatic colour stays automatic.
RtfCharChange ShownChange(const QTextCharFormat& f) {
  RtfCharChange c;
  c.bold = f.fontWeight() >= QFont::Bold;
  c.italic = f.fontItalic();
  c.underline = f.fontUnderline();
  const QStringList families = f.fontFamilies().toStringList();
  if (!families.isEmpty() && !families.front().isEmpty()) c.font = FromQString(families.front());
  if (f.fontPointSize() > 0) c.halfPoints = int(f.fontPointSize() * 2 + 0.5);
  if (f.foreground().style() != Qt::NoBrush) c.color = FromQColor(f.foreground().color());
  return c;
}

// What of shown differs from what the bytes around already give.
RtfCharChange Differing(RtfCharChange shown, const RtfCharChange& around) {
  if (shown.bold == around.bold) shown.bold.reset();
  if (shown.italic == around.italic) shown.italic.reset();
  if (shown.underline == around.underline) shown.underline.reset();
  if (shown.font == around.font) shown.font.reset();
  if (shown.halfPoints == around.halfPoints) shown.halfPoints.reset();
  if (shown.color == around.color) shown.color.reset();
  return shown;
}

RtfParagraphChange ShownParagraph(const QTextEdit& editor, const QTextBlock& b) {
  const RtfParagraphFormat f = ParagraphFormatOf(editor, b.blockFormat());
  RtfParagraphChange c;
  c.alignment = f.alignment;
  c.leftIndent = f.leftIndent;
  c.firstIndent = f.firstIndent;
  c.rightIndent = f.rightIndent;
  return c;
}

// An empty field starts as an empty document.
const std::string& EmptyRtf() {
  static const std::string rtf = [] {
    RtfDocument d;
    d.paragraphs.emplace_back();
    return WriteRtf(d);
  }();
  return rtf;
}

}  // namespace richfield_impl

using namespace richfield_impl;

RichFieldEditor::RichFieldEditor(QWidget* parent) : QWidget(parent) {
  setObjectName("RichFieldEditor");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  Editor = new QTextEdit(this);
  Editor->setObjectName("RichMemo");
  // Pasted text takes the format in force where it goes, as the patch
  // writes it.
  Editor->setAcceptRichText(false);
  Bars = new RichTextBars(*Editor, this, true);
  FontBar = Bars->FontBar;
  StyleBar = Bars->StyleBar;
  Ruler = Bars->Ruler;
  Message = new QLabel(QString::fromLatin1(kNotRtfMessage), this);
  Message->setObjectName("NotRtfMessage");
  Message->setWordWrap(true);
  Message->setVisible(false);
  layout->addWidget(FontBar);
  layout->addWidget(StyleBar);
  layout->addWidget(Ruler);
  layout->addWidget(Message);
  layout->addWidget(Editor, 1);
  Bars->BeforeCharFormat = [this](const QTextCharFormat& f) { RecordCharFormat(f); };
  Bars->BeforeParagraphFormat = [this](int block, const RtfParagraphFormat& before, const RtfParagraphFormat& after) {
    RecordParagraph(block, before, after);
  };
  Editor->installEventFilter(this);
  Load({});
}

RichFieldEditor::~RichFieldEditor() = default;

QString RichFieldEditor::DocumentText() const {
  // The document's own characters (paragraphs separated by U+2029): no
  // cursor, which would lay the whole document out to find its end.
  return Editor->document()->toRawText();
}

void RichFieldEditor::Load(std::string stored) {
  loading_ = true;
  stored_ = std::move(stored);
  replaced_ = false;
  formatUndoDepth_.clear();
  toolBarChange_ = false;
  formatOnlyChange_.reset();
  const RtfReadParts parts{.spans = false, .document = true, .spansAt = {}};
  base_ = stored_.empty() ? EmptyRtf() : stored_;
  read_ = ReadRtf(base_, parts);
  notRtf_ = !stored_.empty() && !read_.isRtf;
  locked_ = notRtf_;
  if (notRtf_) {
    Editor->document()->clear();
    Editor->setPlainText(ToQString(read_.text));
    Editor->document()->setUndoRedoEnabled(false);
    Editor->document()->setUndoRedoEnabled(true);
    shadow_ = DocumentText();
  } else {
    RtfCharFormat typing;
    if (!read_.document.paragraphs.empty() && !read_.document.paragraphs.front().runs.empty())
      typing = read_.document.paragraphs.front().runs.front().format;
    LoadRtfDocument(*Editor, read_.document, typing);
    Ruler->textPixels = TwipsToPixels(*Editor, PageTextTwips(read_.document.margins));
    // Edits are placed by counting each paragraph break as the reader's
    // CR LF: a document whose text lays out otherwise (line breaks from
    // escaped control characters in damaged RTF) would be patched at the
    // wrong places, so it is only shown.
    shadow_ = DocumentText();
    locked_ = PlainOf(shadow_) != read_.text;
  }
  // Each load gives the editor a new document: follow its changes.
  connect(Editor->document(), &QTextDocument::contentsChange, this, &RichFieldEditor::ContentsChange,
          Qt::UniqueConnection);
  connect(Editor->document(), &QTextDocument::contentsChanged, this, &RichFieldEditor::UndoStepsChanged,
          Qt::UniqueConnection);
  Editor->setReadOnly(locked_);
  Message->setText(QString::fromLatin1(notRtf_ ? kNotRtfMessage : kUnevenMessage));
  Message->setVisible(locked_);
  FontBar->setEnabled(!locked_);
  StyleBar->setEnabled(!locked_);
  record_.Reset(read_.text.size());
  Editor->document()->setModified(false);
  undoSteps_ = Editor->document()->availableUndoSteps();
  loading_ = false;
  Bars->ShowCaretFormat();
}

void RichFieldEditor::Lock(const QString& why) {
  locked_ = true;
  Editor->setReadOnly(true);
  FontBar->setEnabled(false);
  StyleBar->setEnabled(false);
  Message->setText(why);
  Message->setVisible(!why.isEmpty());
}

void RichFieldEditor::ReplaceDocument(std::string rtf) {
  std::string stored = stored_;
  Load(std::move(rtf));
  // The new bytes are the edit; the field's own bytes stay what Load read.
  base_ = stored_;
  stored_ = std::move(stored);
  replaced_ = true;
}

bool RichFieldEditor::Modified() const { return !locked_ && (replaced_ || !record_.Empty()); }

std::string RichFieldEditor::PatchedRtf() const {
  if (locked_) return stored_;
  if (!replaced_ && record_.Empty()) return stored_;
  if (record_.Empty()) return base_;
  return record_.Apply(base_);
}

std::string RichFieldEditor::PlainText() const { return PlainOf(DocumentText()); }

size_t RichFieldEditor::PlainPosition(int editorPosition) const {
  const QTextBlock b = Editor->document()->findBlock(editorPosition);
  return static_cast<size_t>(editorPosition) + static_cast<size_t>(std::max(0, b.blockNumber()));
}

int RichFieldEditor::EditorPosition(size_t plainPosition) const {
  // The last block whose plain start (position + number) is not after it.
  const QTextDocument* d = Editor->document();
  int lo = 0, hi = d->blockCount() - 1;
  while (lo < hi) {
    const int mid = (lo + hi + 1) / 2;
    const QTextBlock b = d->findBlockByNumber(mid);
    if (static_cast<size_t>(b.position() + mid) <= plainPosition) lo = mid; else hi = mid - 1;
  }
  const QTextBlock b = d->findBlockByNumber(lo);
  const size_t offset = plainPosition - static_cast<size_t>(b.position() + lo);
  return b.position() + static_cast<int>(std::min<size_t>(offset, static_cast<size_t>(b.length() - 1)));
}

void RichFieldEditor::ContentsChange(int position, int removed, int added) {
  if (loading_ || locked_) return;
  const qsizetype oldLength = shadow_.size();
  const qsizetype newLength = Editor->document()->characterCount() - 1;
  qsizetype pos = std::clamp<qsizetype>(position, 0, std::min(oldLength, newLength));
  qsizetype rem = std::clamp<qsizetype>(removed, 0, oldLength - pos);
  qsizetype add = newLength - (oldLength - rem);
  if (add < 0) {  // the reported range fell short of the change: take the rest
    rem = oldLength - pos;
    add = newLength - pos;
  }
  QTextCursor c(Editor->document());
  c.setPosition(static_cast<int>(pos));
  c.setPosition(static_cast<int>(pos + add), QTextCursor::KeepAnchor);
  QString now = c.selectedText();
  QString before = shadow_.mid(pos, rem);
  // A format change reports its characters as replaced: only what differs
  // is an edit.
  qsizetype head = 0;
  while (head < before.size() && head < now.size() && before[head] == now[head]) ++head;
  qsizetype tail = 0;
  while (tail < before.size() - head && tail < now.size() - head &&
         before[before.size() - 1 - tail] == now[now.size() - 1 - tail])
    ++tail;
  before = before.mid(head, before.size() - head - tail);
  now = now.mid(head, now.size() - head - tail);
  pos += head;
  if (before.isEmpty() && now.isEmpty()) {
    // Only formats changed: recorded from the document once it is known
    // whether the change came from a tool bar (recorded there) or from
    // undo or redo.
    formatOnlyChange_ = std::pair<int, int>(position, position + added);
    return;
  }
  const size_t plainStart = PlainPosition(static_cast<int>(pos));
  const std::string removedPlain = PlainOf(before);
  // Inserted as typed: a character that cp1252 cannot hold is written as
  // its Unicode escape, never as "?".
  record_.Edit(plainStart, removedPlain.size(), UnitsOf(now));
  shadow_.replace(pos, before.size(), now);
  // Inserted text is stored in the format the editor gives it (that of the
  // character before it, or the tool bar's), not in that of the bytes it
  // is patched in front of.
  RecordShownFormats(static_cast<int>(pos), static_cast<int>(pos + now.size()), true);
  // Joined paragraphs keep the format the editor shows for them.
  if (before.contains(kParagraph)) {
    const QTextBlock b = Editor->document()->findBlock(static_cast<int>(pos));
    if (record_.Paragraph(PlainPosition(b.position()), 0, ShownParagraph(*Editor, b)))
      formatUndoDepth_.push_back(kDepthUnknown);
  }
  emit TextEdited();
  emit Edited();
}

void RichFieldEditor::RecordCharFormat(const QTextCharFormat& f) {
  if (loading_ || locked_) return;
  const RtfCharChange change = ChangeOf(f);
  if (change.Empty()) return;
  const QTextCursor c = Editor->textCursor();
  // At the caret the format is that of the text typed next, recorded with
  // that text.
  if (!c.hasSelection()) return;
  toolBarChange_ = true;
  const size_t start = PlainPosition(c.selectionStart());
  const size_t end = PlainPosition(c.selectionEnd());
  if (record_.Format(start, end - start, change)) formatUndoDepth_.push_back(Editor->document()->availableUndoSteps() + 1);
  emit Edited();
}

void RichFieldEditor::RecordParagraph(int block, const RtfParagraphFormat& before, const RtfParagraphFormat& after) {
  if (loading_ || locked_) return;
  RtfParagraphChange change;
  if (before.alignment != after.alignment) change.alignment = after.alignment;
  if (before.leftIndent != after.leftIndent) change.leftIndent = after.leftIndent;
  if (before.firstIndent != after.firstIndent) change.firstIndent = after.firstIndent;
  if (before.rightIndent != after.rightIndent) change.rightIndent = after.rightIndent;
  if (change.Empty()) return;
  const QTextBlock b = Editor->document()->findBlockByNumber(block);
  toolBarChange_ = true;
  if (record_.Paragraph(static_cast<size_t>(b.position() + block), 0, change)) formatUndoDepth_.push_back(Editor->document()->availableUndoSteps() + 1);
  emit Edited();
}

void RichFieldEditor::UndoStepsChanged() {
  if (loading_) return;
  // Format changes undone since they were made are no edits any more.
  const int steps = Editor->document()->availableUndoSteps();
  // A format change that no tool bar made (a redo) is recorded as the
  // document now shows it.
  if (formatOnlyChange_ && !toolBarChange_ && steps > undoSteps_) {
    const auto [from, to] = *formatOnlyChange_;
    RecordShownFormats(from, to, false);
    const QTextDocument* d = Editor->document();
    for (QTextBlock b = d->findBlock(from); b.isValid() && b.position() <= to; b = b.next())
      if (record_.Paragraph(PlainPosition(b.position()), 0, ShownParagraph(*Editor, b)))
        formatUndoDepth_.push_back(kDepthUnknown);
    emit Edited();
  }
  formatOnlyChange_.reset();
  toolBarChange_ = false;
  undoSteps_ = steps;
  // Changes recorded in this step are undone with it.
  for (int& depth : formatUndoDepth_)
    if (depth == kDepthUnknown) depth = steps;
  size_t keep = formatUndoDepth_.size();
  while (keep > 0 && formatUndoDepth_[keep - 1] > steps) --keep;
  if (keep < formatUndoDepth_.size()) {
    formatUndoDepth_.resize(keep);
    record_.DropFormatsFrom(keep);
  }
}

void RichFieldEditor::RecordShownFormats(int from, int to, bool inserted) {
  // Runs of one shown format over [from, to), paragraph breaks skipped.
  const QTextDocument* d = Editor->document();
  // Text inserted before a character of its paragraph is patched in front
  // of that character's bytes and takes their format: only what differs
  // from it is written. Before a paragraph's end the format in force is
  // not known here, so all of it is.
  std::optional<RtfCharChange> around;
  if (inserted) {
    const QTextBlock b = d->findBlock(from);
    if (to < b.position() + b.length() - 1) {
      QTextCursor next(Editor->document());
      next.setPosition(to + 1);
      around = ShownChange(next.charFormat());
    }
  }
  for (QTextBlock b = d->findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
    for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      const int start = std::max(from, f.position());
      const int end = std::min(to, f.position() + f.length());
      if (start >= end) continue;
      const size_t plain = PlainPosition(start);
      RtfCharChange change = ShownChange(f.charFormat());
      if (around) change = Differing(change, *around);
      if (record_.Format(plain, static_cast<size_t>(end - start), change, inserted))
        formatUndoDepth_.push_back(kDepthUnknown);
    }
  }
}

bool RichFieldEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Editor && event->type() == QEvent::KeyPress && !Editor->isReadOnly()) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ShiftModifier)) {
      // A line break inside a paragraph has no place in the stored text:
      // it becomes a paragraph break.
      Editor->textCursor().insertBlock();
      Editor->ensureCursorVisible();
      return true;
    }
    const QString text = key->text();
    if (!text.isEmpty() && text.front().unicode() >= 32) emit Typed();
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace lexi
