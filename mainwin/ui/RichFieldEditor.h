#pragma once
// A rich-text field's editor: a QTextEdit over the document that the RTF
// reader makes of the field's stored bytes, with the ruler and the font and
// style tool bars (alignment and indents included). The user's edits are
// recorded as operations on the plain text and as format changes on ranges
// (RichEditRecord), so the stored RTF is patched in place when the field is
// written: a rich-text field is never rewritten through a lossy path.
//
// Stored bytes that are not RTF (plain text, a picture, other binary data)
// are shown as text, read-only, with a message saying why, and are never
// rewritten. An empty field starts as an empty RTF document.
#include <QWidget>
#include <optional>
#include <utility>
#include <vector>
#include <string>
#include <string_view>

#include "mainwin/RichEditRecord.h"
#include "platform/RtfReader.h"

class QLabel;
class QTextCharFormat;
class QTextEdit;
class QToolBar;

namespace lexi {

class ReportRuler;
class RichTextBars;

class RichFieldEditor : public QWidget {
  Q_OBJECT
 public:
  // The message shown over a field whose bytes are not RTF.
  static constexpr const char* kNotRtfMessage =
      "This field does not hold rich text (RTF): it is shown as text, read-only, and is never changed here.";

  // The message shown over rich text whose laid-out text differs from the
  // reader's (damaged RTF): edits could not be placed, so it is only shown.
  static constexpr const char* kUnevenMessage =
      "This rich text is damaged and cannot be edited safely: it is shown read-only and is never changed here.";

  explicit RichFieldEditor(QWidget* parent = nullptr);
  ~RichFieldEditor() override;

  // Shows the field's stored bytes and forgets earlier edits.
  void Load(std::string stored);
  // Nothing shown may be edited or written until the next Load (no record,
  // a field that could not be read); why, when given, is shown.
  void Lock(const QString& why);
  // The bytes given to Load (or replaced by ReplaceDocument).
  const std::string& Stored() const { return stored_; }
  // The field's bytes are not RTF: shown read-only, never to be written.
  bool NotRtf() const { return notRtf_; }
  // Shown read-only and never to be written: not RTF, or RTF whose edits
  // could not be placed.
  bool Locked() const { return locked_; }
  // Something was edited since Load.
  bool Modified() const;
  // The stored RTF with the recorded edits patched in (Stored() when
  // nothing changed). Throws RtfPatchError when an edit cannot be patched;
  // the caller then writes nothing.
  std::string PatchedRtf() const;
  // The whole document replaced by other RTF bytes (an imported file): the
  // edit gives them as they are.
  void ReplaceDocument(std::string rtf);
  // The editor's plain text as the RTF reader gives it: cp1252, paragraphs
  // ended by CR LF.
  std::string PlainText() const;
  // Positions in the editor and in that plain text.
  size_t PlainPosition(int editorPosition) const;
  int EditorPosition(size_t plainPosition) const;
  // The formatted document as the RTF reader gave it (for printing).
  const RtfDocument& ReadDocument() const { return read_.document; }

  QTextEdit* Editor = nullptr;
  QLabel* Message = nullptr;  // why the field is read-only
  RichTextBars* Bars = nullptr;
  QToolBar* FontBar = nullptr;
  QToolBar* StyleBar = nullptr;
  ReportRuler* Ruler = nullptr;

 signals:
  // A character of code 32 or more was typed (the counts go stale).
  void Typed();
  // The document's text or format changed by the user.
  void Edited();
  // The document's text changed (typing, deleting, pasting, undoing).
  void TextEdited();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ContentsChange(int position, int removed, int added);
  void RecordCharFormat(const QTextCharFormat& f);
  void RecordParagraph(int block, const RtfParagraphFormat& before, const RtfParagraphFormat& after);
  void UndoStepsChanged();
  void RecordShownFormats(int from, int to, bool inserted);
  QString DocumentText() const;

  std::string stored_;
  std::string base_;            // the RTF the edits apply to
  RtfText read_;
  bool notRtf_ = false;
  bool locked_ = false;
  bool loading_ = false;
  bool replaced_ = false;       // ReplaceDocument: the whole bytes are new
  RichEditRecord record_;
  QString shadow_;              // the editor's text before the last change
  // The undo depth each recorded format change was made at: an undone
  // format is dropped. Changes recorded while the document changes get
  // their depth once the change is done.
  static constexpr int kDepthUnknown = -1;
  std::vector<int> formatUndoDepth_;
  int undoSteps_ = 0;
  bool toolBarChange_ = false;                          // a tool bar is recording this change
  std::optional<std::pair<int, int>> formatOnlyChange_; // editor range of a change of formats only
};

}  // namespace lexi
