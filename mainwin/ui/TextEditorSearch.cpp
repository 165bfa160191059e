// The text editor's search and replace over the cases, import, export and
// printing of a case's text.
#include <QCheckBox>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <cstdlib>

#include "analysis/ui/ReportDialog.h"
#include "classify/ui/LoadDocument.h"
#include "engine/UiHelpers.h"
#include "engine/ui/Printing.h"
#include "mainwin/MainSession.h"
#include "mainwin/TextCaseWriter.h"
#include "mainwin/ui/QtText.h"
#include "mainwin/ui/RichFieldEditor.h"
#include "mainwin/ui/TextEditor.h"
#include "platform/TextFile.h"

namespace lexi {

// Forward is on unless Up is ticked; whole word and match case come straight from their boxes.
TextFindOptions TFieldEditor::FindOptions(const ReportFindDialog& d) const {
  return {!d.Up->isChecked(), d.WholeWord->isChecked(), d.MatchCase->isChecked()};
}

// Selects in the memo that shows: Fmemo for a plain variable, FMemo2 (the highlight copy) for a
// rich one. Positions count the document's characters, so they agree with offsets found in
// TypedText.
void TFieldEditor::SelectInMemo(size_t start, size_t length) {
  QPlainTextEdit* memo = VisibleMemo();
  QTextCursor c = memo->textCursor();
  c.setPosition(static_cast<int>(start));
  c.setPosition(static_cast<int>(start + length), QTextCursor::KeepAnchor);
  memo->setTextCursor(c);
  memo->ensureCursorVisible();
}

// SetBusy(true) on construction and SetBusy(false) on destruction, so every way out of a run, an
// exception included, enables the controls again.
TFieldEditor::BusyRun::BusyRun(TFieldEditor& e) : e_(e) { e_.SetBusy(true); }
TFieldEditor::BusyRun::~BusyRun() { e_.SetBusy(false); }

// Disables the top panel and both find dialogs and makes the memos read-only. The rich editor is
// touched only when it is not Locked, so a locked editor stays read-only after the run ends.
void TFieldEditor::SetBusy(bool on) {
  busy_ = on;
  // Nothing else may move the case or change the memo while a run lasts.
  for (QWidget* w : std::initializer_list<QWidget*>{topPanel_, FindDialog, FindDialog2}) w->setEnabled(!on);
  Fmemo->setReadOnly(on);
  if (!RichMemo->Locked()) RichMemo->Editor->setReadOnly(on);
}

// Looks in the current case from the caret first. Only then does it post and walk the other cases.
// A rich case is searched in its edit page's text.
bool TFieldEditor::FindNextInCases(ReportFindDialog& d) {
  const std::string pattern = FromQString(d.FindText->text());
  if (busy_ || pattern.empty()) return false;
  const TextFindOptions o = FindOptions(d);
  if (rich_) {
    size_t from = 0;
    if (FindInRichCase(d, from)) return true;
  } else {
    QPlainTextEdit* memo = VisibleMemo();
    const QTextCursor caret = memo->textCursor();
    const size_t from = static_cast<size_t>(o.Forward ? caret.selectionEnd() : caret.selectionStart());
    const std::string text = FromQStringByUnit(TypedText(*memo->document()));
    if (const std::optional<size_t> at = FindInText(text, pattern, from, o, WordChars())) {
      SelectInMemo(*at, pattern.size());
      return true;
    }
  }
  // The case must be posted before the cursor leaves it. A failure ends the search here, leaving
  // the editor on this case.
  if (!PostCase()) return false;
  // Case by case in the chosen direction; the display follows only where
  // the search stops.
  RecordCursor& cursor = s_.DM.Table1Cursor();
  const DbfTable& t = s_.DM.Table1();
  const std::optional<int> f = t.FieldIndex(field_);
  const uint32_t start = cursor.RecNo();
  uint32_t last = start;
  std::optional<size_t> found;
  // From here to every return the other commands wait. The stop flag is cleared so a stop from an
  // earlier run does not end this one at once.
  const BusyRun busy(*this);
  s_.Ui.SetStopRequested(false);
  try {
    // Position is 0-based, KeyNo 1-based. At key 5, position is 4, and a backward step tries
    // GoToPosition(3), going lower until a move succeeds. At key 0 or 1 the backward search has
    // nowhere to go.
    size_t position = cursor.KeyNo() > 0 ? cursor.KeyNo() - 1 : 0;
    for (uint64_t step = 1; f; ++step) {
      bool moved = false;
      if (o.Forward) {
        moved = cursor.Next();
      } else {
        while (position > 0 && !moved) moved = GoToPosition(--position);
      }
      if (!moved) break;
      last = cursor.RecNo();
      position = cursor.KeyNo() - 1;
      // The case's text as stored first (CR and LF are no word characters
      // either way); the editor's line ends only for a case that holds it.
      const std::string raw = CaseText();
      // A forward test from 0 on the stored text only checks that the pattern occurs. Only then is
      // the text converted to editor line ends and searched in the chosen direction: from 0 going
      // forward, or from the end going back, so the nearest occurrence in that direction is
      // selected.
      if (FindInText(raw, pattern, 0, {true, o.WholeWord, o.MatchCase}, WordChars())) {
        const std::string caseText = ToEditorLineEnds(raw);
        found = FindInText(caseText, pattern, o.Forward ? 0 : caseText.size(), o, WordChars());
        if (found) break;
      }
      // Every 1024 cases the window handles its events so Stop can be clicked, and a request ends
      // the walk.
      if (step % 1024 == 0) {
        s_.Ui.ProcessEvents();
        if (s_.Ui.StopRequested()) break;
      }
    }
  } catch (const std::exception& e) {
    ShowError(e.what());
  }
  // The cursor is left on the last case reached: the one with the hit, or the last one checked.
  // Only when that differs from the starting case is the display reloaded.
  if (cursor.Eof() || cursor.RecNo() != last) cursor.GoTo(last);
  if (last != start) {
    LoadCaseText();
    ShowCase();
  }
  if (found) {
    if (rich_) SelectInRich(*found, pattern.size()); else SelectInMemo(*found, pattern.size());
    return true;
  }
  // A rich variable's message gets a "!". After a Replace all, its count is shown instead of
  // not-found, once, then cleared.
  const std::string notFound = std::string(kSearchNotFound) + (rich_ ? "!" : "");
  s_.Ui.ShowInformation(replacementsMade_ > 0 ? ReplacementsMessage(replacementsMade_) : notFound);
  replacementsMade_ = 0;
  return false;
}

// The selection is replaced only when it equals the search text, matched case-insensitively unless
// Match case is ticked. For example, a selected "Cat" and a search for "cat" with Match case off
// are replaced. The next occurrence is searched for either way.
bool TFieldEditor::ReplaceOne(ReportFindDialog& d) {
  if (busy_) return false;
  // A rich-text case is replaced in its editor, which records the edit.
  QTextCursor c = rich_ ? RichMemo->Editor->textCursor() : Fmemo->textCursor();
  const QString sought = d.FindText->text();
  const Qt::CaseSensitivity cs = d.MatchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
  const bool editable = !rich_ || !RichMemo->Editor->isReadOnly();
  if (editable && c.hasSelection() && c.selectedText().compare(sought, cs) == 0) {
    c.insertText(d.ReplaceText->text());
    // Positions agree between the edit page and the highlight copy, so the caret in FMemo2 is put
    // at the same offset.
    if (rich_) {
      RichMemo->Editor->setTextCursor(c);
      RefreshHighlightCopy();
      SelectInMemo(static_cast<size_t>(c.position()), 0);
    } else {
      Fmemo->setTextCursor(c);
    }
    SetRecountNeeded(s_.State);
  }
  return FindNextInCases(d);
}

// Replaces in a copy of Fmemo's text from the given offset and writes it back in one
// whole-document insertion. Nothing is written back when there were no matches.
int TFieldEditor::ReplaceInCurrent(ReportFindDialog& d, size_t from) {
  std::string text = FromQStringByUnit(TypedText(*Fmemo->document()));
  const int n = ReplaceAllInText(text, FromQString(d.FindText->text()), FromQString(d.ReplaceText->text()), from,
                                 FindOptions(d), WordChars());
  if (n > 0) {
    QTextCursor all(Fmemo->document());
    all.select(QTextCursor::Document);
    all.insertText(ToQString(text));
  }
  return n;
}

int TFieldEditor::ReplaceAll(ReportFindDialog& d) {
  const std::string pattern = FromQString(d.FindText->text());
  if (busy_ || pattern.empty()) return 0;
  const BusyRun busy(*this);
  const std::string replacement = FromQString(d.ReplaceText->text());
  const TextFindOptions o = FindOptions(d);
  int count = rich_ ? ReplaceInRichCase(d) : ReplaceInCurrent(d, static_cast<size_t>(Fmemo->textCursor().selectionStart()));
  // Opened before PostCase. PostRichCase writes through batchWriter_ when it is set, so a rich
  // post and the following cases share one writer.
  batchWriter_ = std::make_unique<TextCaseWriter>(s_.DM, s_.IndexFileName);
  // A write reopens the data file: the cursor is looked up after each one.
  const auto cursor = [this]() -> RecordCursor& { return s_.DM.Table1Cursor(); };
  std::optional<std::string> error;
  // When the current case cannot be posted, no further case is touched. The writer is still
  // finished and the count returned without a message or reload.
  const bool posted = PostCase();
  uint32_t last = cursor().RecNo();
  if (posted) {
    const std::optional<int> f = s_.DM.Table1().FieldIndex(field_);
    s_.Ui.SetStopRequested(false);
    try {
      if (rich_) count += ReplaceFollowingRichCases(pattern, replacement, o, error, last);
      // This loop is for plain variables only. Rich cases are patched in their stored RTF by
      // ReplaceFollowingRichCases.
      for (uint64_t step = 1; !rich_ && f && cursor().Next(); ++step) {
        last = cursor().RecNo();
        std::string text = s_.DM.Table1().GetString(*f);
        const int n = ReplaceAllInText(text, pattern, replacement, 0, o, WordChars());
        if (n > 0) {
          // A write error stops the run. Cases already written stay written and counted.
          if ((error = batchWriter_->Write(last, field_, text))) break;
          postedAny_ = true;
          count += n;
        }
        if (step % 256 == 0) {
          s_.Ui.ProcessEvents();
          if (s_.Ui.StopRequested()) break;
        }
      }
    } catch (const std::exception& e) {
      error = e.what();
    }
  }
  // Finished before it is dropped. A reopen failure is reported on its own, after any write error.
  const std::optional<std::string> reopen = batchWriter_->Finish();
  batchWriter_.reset();
  if (cursor().Eof() || cursor().RecNo() != last) cursor().GoTo(last);
  if (count > 0) SetRecountNeeded(s_.State);
  if (error) ShowError(*error);
  if (reopen) ShowError(*reopen);
  if (!posted) return count;
  LoadCaseText();
  ShowCase();
  HighLightWords(VisibleMemo());
  // Kept so that the next search without a hit reports this count instead of not-found.
  replacementsMade_ = count;
  s_.Ui.ShowInformation(ReplacementsMessage(count));
  return count;
}

// ---------------------------------------------------------------------------
// Import, export, printing

void TFieldEditor::ImportClick() {
  if (rich_) return ImportRich();
  const std::optional<std::filesystem::path> file = s_.DM.Execute(ImportDialog);
  if (!file) return;
  ConverterSettings settings;
  // The document converter is given the PATH search path and the session's temp folder.
  if (const char* path = std::getenv("PATH")) settings.SearchPath = path;
  settings.TempFolder = s_.Settings.TempFolder;
  settings.Ui = &s_.Ui;
  QTextEdit document;
  std::string error;
  if (!LoadDocument(document, *file, settings, &error)) {
    ShowError("The document " + file->string() + " could not be read" + (error.empty() ? "." : ": " + error));
    return;
  }
  const QString text = document.toPlainText();
  // An empty document leaves the memo as it is; otherwise the memo's whole text is replaced.
  if (text.isEmpty()) return;
  QTextCursor all(Fmemo->document());
  all.select(QTextCursor::Document);
  all.insertText(text);
  SetRecountNeeded(s_.State);
}

void TFieldEditor::ExportClick() {
  if (rich_) return ExportRich();
  const std::optional<std::filesystem::path> file = s_.DM.Execute(SaveDialog1, "", {}, field_);
  if (!file) return;
  try {
    // The memo's text is written line by line.
    WriteTextLines(*file, SplitLines(FromQString(TypedText(*Fmemo->document()))));
  } catch (const std::exception& e) {
    ShowError("The text could not be saved as " + file->string() + ": " + e.what());
  }
}

namespace {

// A copy of the memo's document with the highlighter's colours as
// character formats, as a printout keeps them.
std::unique_ptr<QTextDocument> HighlightedCopy(const QTextDocument& source) {
  // The highlighter's colours sit in each block layout's format ranges, not in the character
  // formats, so the clone lacks them. The two documents' blocks are walked in step, and each range
  // is merged at the same offset in the copy.
  std::unique_ptr<QTextDocument> copy(source.clone());
  QTextBlock from = source.begin();
  QTextBlock to = copy->begin();
  for (; from.isValid() && to.isValid(); from = from.next(), to = to.next()) {
    for (const QTextLayout::FormatRange& r : from.layout()->formats()) {
      QTextCursor c(copy.get());
      c.setPosition(to.position() + r.start);
      c.setPosition(to.position() + r.start + r.length, QTextCursor::KeepAnchor);
      c.mergeCharFormat(r.format);
    }
  }
  return copy;
}

}  // namespace

void TFieldEditor::PrintClick() {
  const std::optional<PrintTarget> target = s_.Ui.ChoosePrinter(PrintChoice{});
  if (!target) return;
  PrintOutput out(*target);
  QPrinter* printer = out.Printer();
  // No printer: the output is finished as failed and nothing prints.
  if (!printer) {
    out.Finish(s_.Ui, false);
    return;
  }
  // A rich-text case prints its formatted document from either page, else
  // the highlighted memo.
  const std::unique_ptr<QTextDocument> doc = rich_ ? std::unique_ptr<QTextDocument>(RichMemo->Editor->document()->clone())
                                                              : HighlightedCopy(*VisibleMemo()->document());
  doc->print(printer);
  // Printing counts as done unless the printer ended in its error state.
  out.Finish(s_.Ui, printer->printerState() != QPrinter::Error);
}

}  // namespace lexi
