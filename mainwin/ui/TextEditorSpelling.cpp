// The text editor's spelling commands: the current case (plain text in the
// memo, or a rich-text case on its stored bytes) and every case of the
// variable, over the walk of mainwin/SpellCheck.h and the spelling dialog.
#include "engine/UiHelpers.h"
#include "mainwin/MainSession.h"
#include "mainwin/TextCaseWriter.h"
#include "mainwin/ui/QtText.h"
#include "mainwin/ui/RichFieldEditor.h"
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
  void Load(SpellText& text) override {
    ++Read;
    DataFileSpellCases::Load(text);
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
  if (FromQStringByUnit(TypedText(*memo->document())) != shown) {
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
  SpellText text = SpellText::Plain(FromQStringByUnit(TypedText(*Fmemo->document())));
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

bool TFieldEditor::SpellCheckRichCase() {
  if (busy_ || !rich_ || s_.DM.Table1Cursor().Eof()) return true;
  if (RichMemo->NotRtf()) {
    ShowError(RichFieldEditor::kNotRtfMessage);
    return true;
  }
  // Edits made on the edit page are posted first: the check patches the
  // stored bytes in place, so bookmarks and formats stay.
  if (!PostRichCase()) return false;
  const BusyRun busy(*this);
  PrepareSpeller();
  // The word is shown selected in the plain text of the highlight page.
  Notebook1->setCurrentIndex(0);
  SpellText text = SpellText::Rich(RichMemo->Stored());
  SpellCheckRun run(s_.Spell, s_.Ui);
  if (run.Check(text, SpellDialogHooks()) == SpellEnd::Failed) ShowError(run.Error());
  s_.Ui.SetStopRequested(false);
  bool posted = true;
  if (text.Changed()) {
    SetRecountNeeded(s_.State);
    // The patched bytes become the editor's document and are posted as an
    // edit is: a refused post keeps them in the editor.
    RichMemo->ReplaceDocument(text.Stored());
    posted = PostRichCase();
  }
  RefreshHighlightCopy();
  ShowCase();
  return posted;
}

void TFieldEditor::SpellAllBtnClick() {
  if (busy_ || !PostCase()) return;
  const BusyRun busy(*this);
  PrepareSpeller();
  // Each word is shown selected in the plain text of the highlight page.
  if (rich_) Notebook1->setCurrentIndex(0);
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
      RichMemo->ReplaceDocument(r.Unposted->Stored());
      RefreshHighlightCopy();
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
