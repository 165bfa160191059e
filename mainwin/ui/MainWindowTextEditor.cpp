// The main window's Edit command: the text editor opened on the data file,
// at the key-word-in-context list's current row when there is one.
#include <QApplication>

#include "analysis/ui/KwicDialog.h"
#include "engine/UiHelpers.h"
#include "mainwin/PageFlow.h"
#include "mainwin/ui/CategoryTreeEditing.h"
#include "mainwin/ui/ChangeToDialog.h"
#include "mainwin/ui/DictionariesPage.h"
#include "mainwin/ui/MainWindow.h"
#include "mainwin/ui/OptionsBinder.h"
#include "mainwin/ui/QtText.h"
#include "mainwin/ui/TextEditor.h"
#include "platform/Cp1252.h"

namespace lexi {

void TForm1::WireTextEditor() {
  EditBtn->setEnabled(true);
  connect(EditBtn, &QPushButton::clicked, this, &TForm1::EditBtnClick);
}

TFieldEditor::Host TForm1::TextEditorHost(std::string& kwicWord) {
  MainSession& s = *session_;
  TFieldEditor::Host host;
  host.Session = &s;
  host.AddToDictionary = [this](const std::string& word) -> std::pair<size_t, std::string> {
    MainSession& m = *session_;
    CategoryTreeEditing& editing = DictPage->Editing();
    TChangeToDlg& dialog = *editing.ChangeToDlg;
    // Shown as it was last set up, with the word.
    dialog.FromStr->setText(ToQString(m.Options.CaseSensitive ? word : cp1252::ToUpper(word)));
    if (dialog.ShowForm(true, true) != QDialog::Accepted) return {0, {}};
    const std::string text = TrimSpaces(dialog.Text());
    if (text.empty()) return {0, {}};
    if (!dialog.Weight().empty()) m.WordAdding.Weight = dialog.Weight();
    const size_t added = editing.Editor().AddAllInclusionWOrds(text, m.WordAdding.CategoryLocation);
    if (added > 0) SetRecountNeeded(m.State);
    return {added, m.WordAdding.CategoryLocation};
  };
  host.AddToExclusion = [this](const std::string& word) {
    const size_t before = session_->ExclusionWords.size();
    AddWordsThroughNewWord(word);
    return session_->ExclusionWords.size() != before;
  };
  host.SetKwicUserWord = [&kwicWord](const std::string& word) { kwicWord = word; };
  host.ShowMeter = [this](double percent) { ui_.ShowProgress(percent); };
  host.UncheckStemming = [this] {
    CountOptionChanges c;
    c.UncheckStemmingActive = true;
    binder_->ApplyCountChanges(c);
  };
  return host;
}

// The key-word-in-context row the editor opens at, when a listing exists.
struct KwicOpening {
  std::string Word, Context, Variable;
  uint32_t RecNo = 0;
};

static std::optional<KwicOpening> KwicRowForEditor(TKwicDlg* k) {
  if (!k || !k->FirstRowFilled()) return std::nullopt;
  const QModelIndex current = k->KwicGrid->currentIndex();
  const size_t row = current.isValid() ? static_cast<size_t>(current.row()) : 0;
  if (row >= k->Order.size()) return std::nullopt;
  const KwicRow& r = k->Rows[k->Order[row]];
  return KwicOpening{r.Keyword, r.Right, r.Variable, r.RecNo};
}

void TForm1::EditBtnClick() {
  MainSession& s = *session_;
  if (OtherPassRunning() || !s.DM.Table1Active()) return;
  // Writes reopen the data file: its cursor is looked up at each use.
  const auto cursor = [&s]() -> RecordCursor& { return s.DM.Table1Cursor(); };
  cursor().First();
  if (s.State.RecountNeeded && !CompileTreeForCommand()) return;
  std::string variable = s.Command.TextVariables.empty() ? std::string() : s.Command.TextVariables.front();
  const std::optional<KwicOpening> at = KwicRowForEditor(KwicDlg);
  if (at) {
    if (s.Command.TextVariables.size() > 1 && !at->Variable.empty()) variable = at->Variable;
    if (!cursor().GoTo(at->RecNo)) ui_.ShowError("Record #" + std::to_string(at->RecNo) + " not found!");
  }
  std::string kwicWord;
  int result = QDialog::Rejected;
  bool posted = false;
  {
    TFieldEditor editor(TextEditorHost(kwicWord), this);
    if (at) {
      editor.StartWord = at->Word;
      editor.StartContext = at->Context;
    }
    editor.ChooseVariable(variable);
    // The listed keyword is chosen when the list shows included words;
    // otherwise the editor keeps its first category.
    if (at && KwicDlg->KWICList->currentIndex() == static_cast<int>(KwicList::Included))
      editor.SelectCategory(FromQString(KwicDlg->KWICWord->currentText()));
    editor.Prepare();
    result = editor.exec();
    posted = editor.PostedAny();
  }
  // Closed without a choice: nothing to follow up unless the data changed.
  if (result == QDialog::Rejected && !posted) return;
  cursor().First();
  Recount->setEnabled(true);
  if (result == TFieldEditor::kAbort && KwicDlg) {
    TKwicDlg& k = *KwicDlg;
    k.KWICList->setCurrentIndex(static_cast<int>(KwicList::UserDefined));
    k.KWICListChange();
    k.KwicUserWord->setText(ToQString(kwicWord));
    s.Options.KwicUserWord = kwicWord;
    Notebook->setCurrentIndex(kKwicPage);
    k.GetKwicClick();
  }
}

}  // namespace lexi
