// The text editor's spelling commands: the current case (plain text in the
// memo, or a rich-text case on its stored bytes) and every case of the
// variable, over the walk of mainwin/SpellCheck.h and the spelling dialog.
#include "engine/UiHelpers.h"
#include "mainwin/MainSession.h"
#include "mainwin/TextCaseWriter.h"
#include "mainwin/ui/QtText.h"
#include "mainwin/ui/SpellCheckDialog.h"
#include "mainwin/ui/TextEditor.h"
#include "platform/TextFile.h"

namespace lexi {

namespace {

// The offset in the editor's text (line ends as single characters) of the
// offset pos of text.
size_t EditorOffset(std::string_view text, size_t pos) {
  size_t out = pos;
  for (size_t i = 1; i < pos && i < text.size(); ++i)
    if (text[i] == '\n' && text[i - 1] == '\r') --out;
  return out;
}

// The cases of the walk, counting those read: a walk that read none did
// not check anything to call finished.
struct ReadCountingCases : DataFileSpellCases {
  using DataFileSpellCases::DataFileSpellCases;
  SpellText Load() override {
    ++Read;
    return DataFileSpellCases::Load();
  }
  size_t Read = 0;
};

}  // namespace

void TFieldEditor::PrepareSpeller() {
  // Once per opening: a missing dictionary shows its notice and the check
  // goes on with the dictionaries found.
  if (spellerReady_) return;
  bool ok = true;
  ConfigureSpeller(s_.Spell, s_.SpellerOptions(), s_.Ui, ok);
  spellerReady_ = true;
}

SpellHooks TFieldEditor::SpellDialogHooks() {
  SpellHooks hooks;
  hooks.Ask = [this](const SpellQuestion& q) { return TSpellDlg::Ask(q, this); };
  hooks.Show = [this](const SpellText& text, size_t start, size_t length) { ShowSpellText(text, start, length); };
  return hooks;
}

void TFieldEditor::ShowSpellText(const SpellText& text, size_t start, size_t length) {
  // The memo shows the text as the walk has it (a case of the walk over all
  // cases, with its changes so far); the word is selected.
  QPlainTextEdit* memo = VisibleMemo();
  const std::string shown = ToEditorLineEnds(text.Text());
  if (FromQStringByUnit(memo->toPlainText()) != shown) {
    loading_ = true;
    memo->setPlainText(ToQString(shown));
    memo->document()->setModified(false);
    loading_ = false;
  }
  ShowCase();
  const size_t first = EditorOffset(text.Text(), start);
  SelectInMemo(first, EditorOffset(text.Text(), start + length) - first);
}

void TFieldEditor::SpellBtnClick() {
  if (busy_) return;
  if (rich_) {
    SpellCheckRichCase();
    return;
  }
  if (s_.DM.Table1Cursor().Eof()) return;
  const BusyRun busy(*this);
  PrepareSpeller();
  SpellCheckRun run(s_.Spell, s_.Ui);
  SpellText text = SpellText::Plain(FromQStringByUnit(Fmemo->toPlainText()));
  SpellHooks hooks = SpellDialogHooks();
  // The memo holds the text being checked, typed edits and undo included:
  // the word is only selected in it, never reloaded.
  hooks.Show = [this](const SpellText& t, size_t start, size_t length) {
    ShowCase();
    const size_t first = EditorOffset(t.Text(), start);
    SelectInMemo(first, EditorOffset(t.Text(), start + length) - first);
  };
  // Each change is one edit of the memo: undoable, a recount, posted with
  // the case as every edit is.
  hooks.Changed = [this](const SpellText&, size_t start, size_t length, const std::string& to) {
    QTextCursor c = Fmemo->textCursor();
    c.setPosition(static_cast<int>(start));
    c.setPosition(static_cast<int>(start + length), QTextCursor::KeepAnchor);
    c.insertText(ToQString(to));
    Fmemo->setTextCursor(c);
  };
  if (run.Check(text, hooks) == SpellEnd::Failed) ShowError(run.Error());
  // Escape during the check asked to stop a run over the cases; none runs.
  s_.Ui.SetStopRequested(false);
  ShowCase();
}

bool TFieldEditor::PostRichPending() {
  if (!richPending_) return true;
  RecordCursor& cursor = s_.DM.Table1Cursor();
  if (cursor.Eof()) return true;
  TextCaseWriter writer(s_.DM, s_.IndexFileName);
  if (std::optional<std::string> error = writer.Write(cursor.RecNo(), field_, *richPending_)) {
    ReportUnposted(*error);
    return false;
  }
  richPending_.reset();
  dropOnClose_ = false;
  postedAny_ = true;
  // The text is written; a failure to reopen the file for reading is a
  // fault of its own, not a change left to post.
  if (std::optional<std::string> reopen = writer.Finish()) ShowError(*reopen);
  return true;
}

bool TFieldEditor::SpellCheckRichCase() {
  if (busy_ || !rich_ || s_.DM.Table1Cursor().Eof()) return true;
  const BusyRun busy(*this);
  PrepareSpeller();
  // The stored bytes (or a change of an earlier check still waiting to be
  // posted): the rich text is never rewritten, only patched in place.
  std::string stored;
  try {
    stored = richPending_ ? *richPending_ : s_.DM.Table1().GetString(s_.DM.FieldIndex(field_));
  } catch (const std::exception& e) {
    ShowError(e.what());
    return false;
  }
  SpellText text = SpellText::Rich(std::move(stored));
  SpellCheckRun run(s_.Spell, s_.Ui);
  if (run.Check(text, SpellDialogHooks()) == SpellEnd::Failed) ShowError(run.Error());
  s_.Ui.SetStopRequested(false);
  bool posted = true;
  if (text.Changed()) {
    SetRecountNeeded(s_.State);
    richPending_ = text.Stored();
    posted = PostRichPending();
  }
  // A change still waiting to be posted (of this check or an earlier one)
  // is what the user keeps and sees; else the stored text shown afresh.
  if (richPending_)
    ShowSpellText(text, 0, 0);
  else
    LoadCaseText();
  ShowCase();
  return posted;
}

void TFieldEditor::SpellAllBtnClick() {
  if (busy_ || !PostCase()) return;
  const BusyRun busy(*this);
  PrepareSpeller();
  SpellCheckRun run(s_.Spell, s_.Ui);
  SpellCasesResult r;
  std::optional<std::string> reopen;
  size_t casesRead = 0;
  {
    ReadCountingCases cases(s_.DM, field_, s_.IndexFileName);
    try {
      r = SpellCheckAllCases(run, cases, SpellDialogHooks());
    } catch (const std::exception& e) {
      r.End = SpellEnd::Failed;
      r.Error = e.what();
    }
    reopen = cases.Finish();
    casesRead = cases.Read;
    if (cases.Posted()) postedAny_ = true;
    if (cases.Posted() || r.Unposted) SetRecountNeeded(s_.State);
  }
  // The case where the walk ended is shown.
  LoadCaseText();
  if (r.Unposted) {
    // The case keeps its change for the user; closing the editor drops it.
    if (rich_) {
      richPending_ = r.Unposted->Stored();
      ShowSpellText(*r.Unposted, 0, 0);
    } else {
      loading_ = true;
      Fmemo->setPlainText(ToQString(ToEditorLineEnds(r.Unposted->Text())));
      loading_ = false;
      Fmemo->document()->setModified(true);
    }
    ReportUnposted(r.Error);
  } else if (r.End == SpellEnd::Failed) {
    ShowError(r.Error);
  }
  ShowCase();
  if (reopen) ShowError(*reopen);
  if (r.End == SpellEnd::Finished && !reopen && casesRead > 0) s_.Ui.ShowInformation("Finished");
}

}  // namespace lexi
