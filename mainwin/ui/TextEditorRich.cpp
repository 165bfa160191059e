// The text editor's rich-text (blob) variables: page 1 with the rich-text
// editor, the plain-text copy on the highlight page, posting through the
// in-place patches, search and replace, import, export.
#include <QCheckBox>
#include <QLineEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include "analysis/ui/ReportDialog.h"
#include "engine/UiHelpers.h"
#include "mainwin/MainSession.h"
#include "mainwin/RichTextReplace.h"
#include "mainwin/TextCaseWriter.h"
#include "mainwin/ui/QtText.h"
#include "mainwin/ui/RichFieldEditor.h"
#include "mainwin/ui/TextEditor.h"
#include "platform/RtfPatch.h"
#include "platform/RtfWriter.h"
#include "platform/TextFile.h"

namespace lexi {

namespace texteditor_rich {

std::string LowerExtension(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// Plain text as paragraphs, written by the report window's writer.
std::string RtfOfPlainText(const std::string& text) {
  RtfDocument d;
  for (const std::string& line : SplitLines(text)) {
    RtfParagraph p;
    if (!line.empty()) p.runs.push_back(RtfRun{line, RtfCharFormat{}});
    d.paragraphs.push_back(std::move(p));
  }
  if (d.paragraphs.empty()) d.paragraphs.emplace_back();
  return WriteRtf(d);
}

}  // namespace texteditor_rich

using namespace texteditor_rich;

QWidget* TFieldEditor::BuildRichPage(QWidget* parent) {
  auto* page = new QWidget(parent);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  RichMemo = new RichFieldEditor(page);
  WPToolBar1 = RichMemo->FontBar;
  layout->addWidget(RichMemo);
  // A change of the text marks a recount; any change is posted again on
  // close after a failed post was corrected.
  connect(RichMemo, &RichFieldEditor::TextEdited, this, [this] { SetRecountNeeded(s_.State); });
  connect(RichMemo, &RichFieldEditor::Edited, this, [this] { dropOnClose_ = false; });
  connect(RichMemo->Editor, &QTextEdit::undoAvailable, this, [this] { UpdateUndo(); });
  RichMemo->Editor->installEventFilter(this);
  return page;
}

void TFieldEditor::LoadRichCase(const std::string& stored) {
  RichMemo->Load(stored);
  RefreshHighlightCopy();
}

void TFieldEditor::RefreshHighlightCopy() {
  const bool was = loading_;
  loading_ = true;
  // The characters as the edit page shows them (those outside cp1252
  // included), one unit for one unit, so positions agree.
  FMemo2->setPlainText(TypedText(*RichMemo->Editor->document()));
  FMemo2->document()->setModified(false);
  loading_ = was;
}

bool TFieldEditor::PostRichCase() {
  if (!RichMemo->Modified()) return true;
  RecordCursor& cursor = s_.DM.Table1Cursor();
  if (cursor.Eof()) return true;
  std::optional<std::string> error, reopen;
  std::string rtf;
  try {
    rtf = RichMemo->PatchedRtf();
  } catch (const RtfPatchError& e) {
    error = std::string("The edit could not be written into the rich text: ") + e.what();
  } catch (const std::exception& e) {
    // Nothing may escape the slot that posts: the edits stay in the editor.
    error = std::string("The edit could not be written into the rich text: ") + e.what();
  }
  const uint32_t recno = cursor.RecNo();
  if (!error) {
    if (batchWriter_) {
      error = batchWriter_->Write(recno, field_, rtf);
    } else {
      TextCaseWriter writer(s_.DM, s_.IndexFileName);
      error = writer.Write(recno, field_, rtf);
      // Written: a failure to reopen the file for reading is reported on
      // its own, not as a change left to post.
      if (!error) reopen = writer.Finish();
    }
  }
  if (error) {
    ReportUnposted(*error);
    return false;
  }
  dropOnClose_ = false;
  postedAny_ = true;
  if (reopen) ShowError(*reopen);
  // The view shows what was stored.
  try {
    RecordCursor& now = s_.DM.Table1Cursor();  // a write may reopen the data file
    if (now.Eof() || now.RecNo() != recno) now.GoTo(recno);
    LoadRichCase(s_.DM.Table1().GetString(*s_.DM.Table1().FieldIndex(field_)));
  } catch (const std::exception& e) {
    ShowError(e.what());
  }
  return true;
}

void TFieldEditor::SelectInRich(size_t start, size_t length) {
  QTextCursor c = RichMemo->Editor->textCursor();
  c.setPosition(static_cast<int>(start));
  c.setPosition(static_cast<int>(start + length), QTextCursor::KeepAnchor);
  RichMemo->Editor->setTextCursor(c);
  RichMemo->Editor->ensureCursorVisible();
  SelectInMemo(start, length);
}

// The next occurrence in the rich-text case from the caret (a changed
// search text starts at the beginning of the case's text); from is where
// the search began.
bool TFieldEditor::FindInRichCase(ReportFindDialog& d, size_t& from) {
  const std::string pattern = FromQString(d.FindText->text());
  const TextFindOptions o = FindOptions(d);
  const QTextCursor caret = Notebook1->currentIndex() == 1 ? RichMemo->Editor->textCursor() : FMemo2->textCursor();
  from = static_cast<size_t>(o.Forward ? caret.selectionEnd() : caret.selectionStart());
  if (pattern != Memory().LastRichSearch) from = 0;
  Memory().LastRichSearch = pattern;
  // The edit page's own text: the highlight copy is refreshed only when its
  // page shows.
  const std::string text = FromQStringByUnit(TypedText(*RichMemo->Editor->document()));
  if (const std::optional<size_t> at = FindInText(text, pattern, from, o, WordChars())) {
    SelectInRich(*at, pattern.size());
    return true;
  }
  return false;
}

int TFieldEditor::ReplaceInRichCase(ReportFindDialog& d) {
  const QString sought = d.FindText->text();
  const QString replacement = d.ReplaceText->text();
  const TextFindOptions o = FindOptions(d);
  QTextEdit* editor = RichMemo->Editor;
  if (RichMemo->Locked() || sought.isEmpty()) return 0;
  const std::string pattern = FromQString(sought);
  // From the caret on, each occurrence replaced in the editor (recorded as
  // edits), searching the text as it becomes.
  size_t from = static_cast<size_t>(editor->textCursor().selectionStart());
  int n = 0;
  for (;;) {
    const std::string text = FromQStringByUnit(TypedText(*editor->document()));
    const std::optional<size_t> at = FindInText(text, pattern, from, {true, o.WholeWord, o.MatchCase}, WordChars());
    if (!at) break;
    QTextCursor c(editor->document());
    c.setPosition(static_cast<int>(*at));
    c.setPosition(static_cast<int>(*at + pattern.size()), QTextCursor::KeepAnchor);
    c.insertText(replacement);
    from = *at + static_cast<size_t>(replacement.size());
    ++n;
  }
  if (n > 0) RefreshHighlightCopy();
  return n;
}

int TFieldEditor::ReplaceFollowingRichCases(const std::string& pattern, const std::string& replacement,
                                            const TextFindOptions& o, std::optional<std::string>& error,
                                            uint32_t& last) {
  const auto cursor = [this]() -> RecordCursor& { return s_.DM.Table1Cursor(); };
  const std::optional<int> f = s_.DM.Table1().FieldIndex(field_);
  int count = 0;
  for (uint64_t step = 1; f && cursor().Next(); ++step) {
    const uint32_t recno = cursor().RecNo();
    last = recno;
    const std::string stored = s_.DM.Table1().GetString(*f);
    RtfReplaceResult r;
    try {
      r = ReplaceAllInRtf(stored, pattern, replacement, 0, o, WordChars());
    } catch (const RtfPatchError& e) {
      error = "The text of record #" + std::to_string(recno) + " could not be changed: " + e.what();
      break;
    }
    if (r.count > 0) {
      if ((error = batchWriter_->Write(recno, field_, r.rtf))) break;
      postedAny_ = true;
      count += r.count;
    }
    if (step % 256 == 0) {
      s_.Ui.ProcessEvents();
      if (s_.Ui.StopRequested()) break;
    }
  }
  return count;
}

void TFieldEditor::ImportRich() {
  if (RichMemo->Locked()) return;
  const std::optional<std::filesystem::path> file = s_.DM.Execute(RichOpenDialog);
  if (!file) return;
  std::string bytes;
  try {
    bytes = ReadFileBytes(*file);
  } catch (const std::exception& e) {
    ShowError("The file " + file->string() + " could not be read: " + e.what());
    return;
  }
  const std::string ext = LowerExtension(*file);
  const bool rtf = ReadRtf(bytes, {.spans = false, .document = false, .spansAt = {}}).isRtf;
  if (ext == ".rtf" || (ext != ".txt" && ext != ".htm" && ext != ".html")) {
    if (!rtf) {
      ShowError("The file " + file->string() + " is not a rich-text (RTF) document.");
      return;
    }
    RichMemo->ReplaceDocument(std::move(bytes));
  } else if (ext == ".txt") {
    RichMemo->ReplaceDocument(RtfOfPlainText(bytes));
  } else {
    QTextDocument html;
    html.setHtml(ToQString(bytes));
    RichMemo->ReplaceDocument(RtfOfPlainText(FromQString(html.toPlainText())));
  }
  RefreshHighlightCopy();
  SetRecountNeeded(s_.State);
}

void TFieldEditor::ExportRich() {
  std::optional<std::filesystem::path> file = s_.DM.Execute(RichSaveDialog, "", {}, field_);
  if (!file) return;
  if (file->extension().empty()) file->replace_extension(".rtf");
  try {
    // The field's RTF byte for byte (with the edits not yet posted), or
    // its plain text.
    const std::string bytes = LowerExtension(*file) == ".txt" ? RichMemo->PlainText() : RichMemo->PatchedRtf();
    WriteFileBytesAtomic(*file, bytes);
  } catch (const std::exception& e) {
    ShowError("The text could not be saved as " + file->string() + ": " + e.what());
  }
}

}  // namespace lexi
