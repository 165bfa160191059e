// The main window's side of the key-word-in-context dialog: what it reads
// of the session, its first activation, the commands of the frequency and
// crosstab pages that start a search, its buttons among the result
// buttons, and the listing offered by the report at Close.
#include <QHeaderView>

#include "analysis/ui/KwicDialog.h"
#include "mainwin/ui/MainWindow.h"
#include "mainwin/ui/OptionsBinder.h"
#include "mainwin/ui/QtText.h"

namespace lexi {

void TForm1::WireKwic() {
  MainSession& s = *session_;
  // The dialog has no parent and is hidden until a search or the page shows it. Its host is set
  // before any use.
  KwicDlg = new TKwicDlg(nullptr);
  KwicDlg->hide();
  TKwicDlg::Host host;
  host.State = &s.State;
  host.Options = &s.Options;
  host.SaveDlg = saveInfoDlg_.get();
  host.PrintTitle = &PrintTitle;
  host.SearchInput = [this] { return SearchInput(); };
  host.ApplyChanges = [this](const TextSearchChanges& c) { ApplySearchChanges(c); };
  host.CheckIfButtonsAvailable = [this] { CheckIfButtonsAvailable(); };
  host.EditCase = [this] { EditBtnClick(); };
  host.Notebook = Notebook;
  host.DockPage = kKwicPage;
  host.PageWhenFloating = kFrequenciesPage;
  KwicDlg->SetHost(std::move(host));
  // "View highlight text under KWIC list" shows or hides the text view.
  auto shown = std::move(binder_->StatesShown);
  // The binder's previous handler, if any, is kept and called first, so both handlers run on each
  // option change.
  binder_->StatesShown = [this, shown](const OptionViewState& v) {
    if (shown) shown(v);
    KwicDlg->KwicMemo->setVisible(v.KwicTextVisible);
  };
  connect(FreqPage->NotAva, &QAction::triggered, this, &TForm1::NotAva);
  connect(CrossPage->KeyWordInContect1, &QAction::triggered, this, &TForm1::KeyWordInContect1Click);
}

TextSearchInput TForm1::SearchInput() {
  MainSession& m = *session_;
  TextSearchInput in;
  // The table and its cursor are taken without checking Table1Active.
  in.Table = &m.DM.Table1();
  in.Cursor = &m.DM.Table1Cursor();
  in.TextVariables = m.Command.TextVariables;
  in.CrossVariables = m.Command.CrossVariables;
  in.Variables = &m.Variables;
  in.Folders = {m.Settings.ProgramFolder, m.Settings.TempFolder, m.Settings.SettingsFolder};
  return in;
}

void TForm1::ApplySearchChanges(const TextSearchChanges& c) {
  CountOptionChanges changes;
  changes.UncheckStemmingActive = c.UncheckStemmingActive;
  changes.UrlToOpen = c.UrlToOpen;
  binder_->ApplyCountChanges(changes);
}

void TForm1::FirstKwicActivation() {
  MainSession& s = *session_;
  KwicGridShape shape;
  shape.CrossVariables = s.Command.CrossVariables;
  // One flag is kept per cross variable, in CrossVariables order, and is true when that variable
  // has value labels. The shape is set before ShowOptions and Attach.
  for (const std::string& x : shape.CrossVariables) {
    std::vector<std::string> labels;
    s.Variables.GetValueLabels(x, labels, true);
    shape.CrossHasLabels.push_back(!labels.empty());
  }
  shape.SeveralTextVariables = s.TextVarCount > 1;
  KwicDlg->SetShape(std::move(shape));
  KwicDlg->ShowOptions();
  KwicDlg->Attach();
}

void TForm1::NotAva() {
  const QModelIndex current = FreqPage->WordGrid->currentIndex();
  const std::vector<std::string> words =
      current.isValid() ? WordsOfRows({current.row()}) : std::vector<std::string>();
  if (words.empty()) return;
  const MainSession& s = *session_;
  // In the Included show the search uses list 0. In the All show it uses list 0 only for a word in
  // the keyword list, otherwise list 1. Every other show uses list 1.
  int list = 1;
  if (s.State.Show == ShowMode::Included)
    list = 0;
  else if (s.State.Show == ShowMode::All)
    list = s.State.KeywordFreqList.IndexOf(words.front()) >= 0 ? 0 : 1;
  KwicDlg->SearchFor(list, words.front());
}

void TForm1::KeyWordInContect1Click() {
  if (Crosstab.CrosstabBusy) return;
  const QModelIndex current = CrossPage->CrossGrid->currentIndex();
  if (!current.isValid()) return;
  const std::string keyword =
      FromQString(CrossPage->CrossGrid->model()->index(current.row(), 0).data().toString());
  // A row with an empty label starts no search.
  if (keyword.empty()) return;
  KwicDlg->SearchFor(0, keyword);
}

void TForm1::KwicReportExtras() {
  MainSession& s = *session_;
  // Without a dialog or a listing, SaveKwic is cleared, so the report offers no KWIC saving.
  if (!KwicDlg || !KwicDlg->Kwic.KwicListed) {
    s.Extras.SaveKwic = nullptr;
    return;
  }
  s.KwicWord = KwicDlg->Kwic.KwicSearchTerm;
  s.KwicOrder = FromQString(KwicDlg->KWICSort->currentText());
  // The saver writes the dialog's grid when the report calls it, after the term and sort order
  // have been recorded above.
  s.Extras.SaveKwic = [this](const std::filesystem::path& file) { KwicDlg->SaveKwicGrid(file); };
}

}  // namespace lexi
