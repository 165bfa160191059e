#pragma once
// The rich-text editing controls that the report window and the field
// editors share: the ruler (the page's text width and the current
// paragraph's indents), the font tool bar (font, size, colour) and the
// style tool bar (bold, italic, underline, and optionally the paragraph's
// alignment and indents), acting on one QTextEdit. Also the filling of a
// QTextEdit from an RtfDocument and back: indents stay in twips on each
// paragraph; the editor turns them into pixels only for its layout.
#include <QObject>
#include <QTextCharFormat>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/RtfDocument.h"
#include "platform/RtfReader.h"

class QTextEdit;
class QToolBar;
class QFontComboBox;
class QComboBox;
class QAction;

namespace lexi {

class ReportRuler : public QWidget {
 public:
  explicit ReportRuler(QWidget* parent);
  RtfParagraphFormat paragraph;
  int textPixels = 0;

 protected:
  void paintEvent(QPaintEvent*) override;
};

class RichTextBars : public QObject {
  Q_OBJECT
 public:
  // paragraphTools adds the alignment and indent buttons to the style bar.
  RichTextBars(QTextEdit& editor, QWidget* parent, bool paragraphTools);

  QToolBar* FontBar = nullptr;
  QToolBar* StyleBar = nullptr;
  QFontComboBox* FontName = nullptr;
  QComboBox* FontSize = nullptr;
  QAction *BoldAction = nullptr, *ItalicAction = nullptr, *UnderlineAction = nullptr, *ColorAction = nullptr;
  QAction *AlignLeftAction = nullptr, *AlignCenterAction = nullptr, *AlignRightAction = nullptr,
          *AlignJustifyAction = nullptr, *IndentAction = nullptr, *OutdentAction = nullptr;
  ReportRuler* Ruler = nullptr;

  // Told before a change is made to the editor's selection (to record it).
  std::function<void(const QTextCharFormat&)> BeforeCharFormat;
  // Per paragraph (block number), its format before and after.
  std::function<void(int block, const RtfParagraphFormat& before, const RtfParagraphFormat& after)> BeforeParagraphFormat;

  // A character format merged into the selection (and the typing format).
  void MergeCharFormat(const QTextCharFormat& f);
  // The selected paragraphs' alignment, or their left indent moved by twips.
  void SetAlignment(RtfAlignment a);
  void ShiftIndent(int twips);
  // The ruler and the buttons show the caret's paragraph and format.
  void ShowCaretFormat();

 private:
  void BuildFontBar(QWidget* parent);
  void BuildStyleBar(QWidget* parent, bool paragraphTools);
  void ChangeParagraphs(const std::function<void(RtfParagraphFormat&)>& change);
  QTextEdit& editor_;
};

// Conversions between the document's formats and the editor's.
QTextCharFormat CharFormatOf(const RtfCharFormat& f);
RtfCharFormat RtfCharFormatOf(const QTextCharFormat& c);
// Pixels of a length in twips on the editor's screen.
int TwipsToPixels(const QTextEdit& editor, int twips);
// The paragraph's format of a block (the twips it was given while the
// layout still matches them).
RtfParagraphFormat ParagraphFormatOf(const QTextEdit& editor, const QTextBlockFormat& b);
QTextBlockFormat BlockFormatOf(const QTextEdit& editor, const RtfParagraphFormat& f);
// The editor's content replaced by the document (no undo step), the caret
// at the start; `current` is the typing format of an empty paragraph.
// The editor gets a new QTextDocument: connections to the old one end.
// The runs' wide units put back the characters that their cp1252 text
// holds as '?'.
void LoadRtfDocument(QTextEdit& editor, const RtfDocument& d, const RtfCharFormat& current);
// What the editor holds, as a document with the given margins.
RtfDocument EditorRtfDocument(const QTextEdit& editor, const RtfPageMargins& margins);
// The text width of an A4 page between the margins, in twips.
int PageTextTwips(const RtfPageMargins& m);

}  // namespace lexi
