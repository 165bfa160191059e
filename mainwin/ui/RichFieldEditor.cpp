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

void Merge(RtfCharChange& into, const RtfCharChange& c) {
  if (c.bold) into.bold = c.bold;
  if (c.italic) into.italic = c.italic;
  if (c.underline) into.underline = c.underline;
  if (c.font) into.font = c.font;
  if (c.halfPoints) into.halfPoints = c.halfPoints;
  if (c.color) into.color = c.color;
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
  connect(Editor->document(), &QTextDocument::contentsChange, this, &RichFieldEditor::ContentsChange);
  connect(Editor->document(), &QTextDocument::contentsChanged, this, &RichFieldEditor::UndoStepsChanged);
  connect(Editor, &QTextEdit::cursorPositionChanged, this, [this] {
    if (Editor->textCursor().position() != pendingAt_) pending_.reset();
  });
  Editor->installEventFilter(this);
  Load({});
}

RichFieldEditor::~RichFieldEditor() = default;

QString RichFieldEditor::DocumentText() const {
  QTextCursor c(Editor->document());
  c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  return c.selectedText();
}

void RichFieldEditor::Load(std::string stored) {
  loading_ = true;
  stored_ = std::move(stored);
  replaced_ = false;
  pending_.reset();
  pendingAt_ = -1;
  formatUndoDepth_.clear();
  const RtfReadParts parts{.spans = false, .document = true, .spansAt = {}};
  notRtf_ = !stored_.empty() && !ReadRtf(std::string_view(stored_).substr(0, 16), parts).isRtf;
  base_ = stored_.empty() ? EmptyRtf() : stored_;
  read_ = ReadRtf(base_, parts);
  if (notRtf_) {
    Editor->document()->clear();
    Editor->setPlainText(ToQString(read_.text));
    Editor->document()->setUndoRedoEnabled(false);
    Editor->document()->setUndoRedoEnabled(true);
  } else {
    RtfCharFormat typing;
    if (!read_.document.paragraphs.empty() && !read_.document.paragraphs.front().runs.empty())
      typing = read_.document.paragraphs.front().runs.front().format;
    LoadRtfDocument(*Editor, read_.document, typing);
    Ruler->textPixels = TwipsToPixels(*Editor, PageTextTwips(read_.document.margins));
  }
  Editor->setReadOnly(notRtf_);
  Message->setVisible(notRtf_);
  FontBar->setEnabled(!notRtf_);
  StyleBar->setEnabled(!notRtf_);
  record_.Reset(read_.text.size());
  shadow_ = DocumentText();
  Editor->document()->setModified(false);
  loading_ = false;
  Bars->ShowCaretFormat();
}

void RichFieldEditor::ReplaceDocument(std::string rtf) {
  std::string stored = stored_;
  Load(std::move(rtf));
  // The new bytes are the edit; the field's own bytes stay what Load read.
  base_ = stored_;
  stored_ = std::move(stored);
  replaced_ = true;
}

bool RichFieldEditor::Modified() const { return !notRtf_ && (replaced_ || !record_.Empty()); }

std::string RichFieldEditor::PatchedRtf() const {
  if (notRtf_) return stored_;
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
  if (loading_ || notRtf_) return;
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
  if (before.isEmpty() && now.isEmpty()) return;
  const size_t plainStart = PlainPosition(static_cast<int>(pos));
  const std::string removedPlain = PlainOf(before);
  const std::string inserted = PlainOf(now);
  record_.Edit(plainStart, removedPlain.size(), inserted);
  shadow_.replace(pos, before.size(), now);
  if (pending_ && before.isEmpty() && pos == pendingAt_) {
    if (record_.Format(plainStart, inserted.size(), *pending_, true))
      formatUndoDepth_.push_back(Editor->document()->availableUndoSteps());
    pendingAt_ = static_cast<int>(pos + now.size());
  } else {
    pending_.reset();
  }
  emit Edited();
}

void RichFieldEditor::RecordCharFormat(const QTextCharFormat& f) {
  if (loading_ || notRtf_) return;
  const RtfCharChange change = ChangeOf(f);
  if (change.Empty()) return;
  const QTextCursor c = Editor->textCursor();
  if (!c.hasSelection()) {
    // Text typed at the caret next takes it.
    if (!pending_ || pendingAt_ != c.position()) pending_ = RtfCharChange{};
    Merge(*pending_, change);
    pendingAt_ = c.position();
    return;
  }
  const size_t start = PlainPosition(c.selectionStart());
  const size_t end = PlainPosition(c.selectionEnd());
  if (record_.Format(start, end - start, change)) formatUndoDepth_.push_back(Editor->document()->availableUndoSteps() + 1);
  emit Edited();
}

void RichFieldEditor::RecordParagraph(int block, const RtfParagraphFormat& before, const RtfParagraphFormat& after) {
  if (loading_ || notRtf_) return;
  RtfParagraphChange change;
  if (before.alignment != after.alignment) change.alignment = after.alignment;
  if (before.leftIndent != after.leftIndent) change.leftIndent = after.leftIndent;
  if (before.firstIndent != after.firstIndent) change.firstIndent = after.firstIndent;
  if (before.rightIndent != after.rightIndent) change.rightIndent = after.rightIndent;
  if (change.Empty()) return;
  const QTextBlock b = Editor->document()->findBlockByNumber(block);
  if (record_.Paragraph(static_cast<size_t>(b.position() + block), 0, change)) formatUndoDepth_.push_back(Editor->document()->availableUndoSteps() + 1);
  emit Edited();
}

void RichFieldEditor::UndoStepsChanged() {
  if (loading_) return;
  // Format changes undone since they were made are no edits any more.
  const int steps = Editor->document()->availableUndoSteps();
  size_t keep = formatUndoDepth_.size();
  while (keep > 0 && formatUndoDepth_[keep - 1] > steps) --keep;
  if (keep < formatUndoDepth_.size()) {
    formatUndoDepth_.resize(keep);
    record_.DropFormatsFrom(keep);
  }
}

bool RichFieldEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Editor && event->type() == QEvent::KeyPress && !Editor->isReadOnly()) {
    const QString text = static_cast<QKeyEvent*>(event)->text();
    if (!text.isEmpty() && text.front().unicode() >= 32) emit Typed();
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace lexi
