// The main window's side of keyword retrieval: the dialog's host, the
// retrieval request that every window opens it through, the commands of
// the frequency and crosstab pages that send it, and the text pane's
// words added to the exclusion list through the new-words dialog.
#include <QApplication>
#include <QTabWidget>

#include "analysis/RetrievalCriteria.h"
#include "analysis/ui/CheckComboBox.h"
#include "analysis/ui/KeywordRetrieveDialog.h"
#include "analysis/ui/KwicDialog.h"
#include "engine/CompiledDictionary.h"
#include "engine/DictionaryFiles.h"
#include "engine/UiHelpers.h"
#include "mainwin/PhrasePageRules.h"
#include "mainwin/ui/MainWindow.h"
#include "mainwin/ui/NewWordDialog.h"
#include "mainwin/ui/QtText.h"
#include "platform/Cp1252.h"

namespace lexi {

// The dialog's host is filled with pointers into the session and with callbacks. The callbacks
// capture this and read session_ each time they run, so they see the session's state at the time
// of the call.
void TForm1::WireRetrieval() {
  MainSession& s = *session_;
  NewWord = new TNewWord(ui_, this);
  KeywordRetrieveDlg = new TKeywordRetrieveDlg(this);
  TKeywordRetrieveDlg::Host host;
  host.State = &s.State;
  host.Options = &s.Options;
  // The lambda is evaluated at each call, so the dialog gets null whenever the data table is not
  // open.
  host.DataTable = [this]() -> const DbfTable* {
    return session_->DM.Table1Active() ? &session_->DM.Table1() : nullptr;
  };
  host.Variables = &s.Variables;
  host.Locks = &s.DictInfo.Locks;
  host.Args = s.Args;
  host.TextVariables = s.Command.TextVariables;
  host.SearchInput = [this] { return SearchInput(); };
  host.ApplyChanges = [this](const TextSearchChanges& c) { ApplySearchChanges(c); };
  host.CompileDictionaries = [this] { CompileTreeForCommand(); };
  // Exclusions go through the new-words dialog, which the user can cancel or edit.
  host.AddToExclusionList = [this](const std::string& word) { AddWordsThroughNewWord(word); };
  // Blanks join the words of a phrase.
  host.AddToCategorization = [this](const std::string& word) { AddWordThroughDialog(PhraseEntryText(word)); };
  host.KeywordInContext = [this](const std::string& word) { KwicDlg->SearchFor(2, word); };
  host.OtherPassRunning = [this] { return OtherPassRunning(); };
  host.DataModule = [this] { return &session_->DM; };
  host.IndexFileName = [this] { return session_->IndexFileName; };
  KeywordRetrieveDlg->SetHost(std::move(host));
  FreqPage->SpeedButton3->setEnabled(true);
  connect(FreqPage->SpeedButton3, &QPushButton::clicked, this, &TForm1::SpeedButton3Click);
  connect(FreqPage->Coderetrieval1, &QAction::triggered, this, &TForm1::Coderetrieval1Click);
  connect(CrossPage->Coderetrieval2, &QAction::triggered, this, &TForm1::Coderetrieval2Click);
}

void TForm1::RetrieveCodes(const std::string& keywords, int unit, int minKeywords, const std::string& filter) {
  MainSession& s = *session_;
  TKeywordRetrieveDlg& d = *KeywordRetrieveDlg;
  // A second request while the dialog is retrieving only beeps, and the dialog's settings stay
  // untouched.
  if (d.Busy()) {
    ui_.Beep();
    return;
  }
  // Codes are refreshed first, so KeywordList holds the current names before they are matched.
  d.GetCodes();
  const std::string wrapped = WrapKeywordList(keywords);
  bool checked = false;
  const std::vector<std::string> names = d.KeywordList->Items();
  for (size_t i = 0; i < names.size(); ++i)
    if (KeywordRequested(names[i], wrapped)) {
      d.KeywordList->SetChecked(static_cast<int>(i), true);
      checked = true;
    }
  // "Include at least" is chosen only when at least one listed name matched. Otherwise the
  // dialog's previous choice stays.
  if (checked) d.RetrieveIf->setCurrentIndex(static_cast<int>(RetrieveIfItem::IncludeAtLeast));
  // A negative unit leaves the dialog's unit unchanged.
  if (unit >= 0) d.RetrieveWhat->setCurrentIndex(unit);
  const std::vector<std::string> fields = RetrievalVariables(s.DM.Table1());
  const std::vector<std::string> reported = RequestReportVariables(s.Args, s.Command.TextVariables);
  d.VarList->SetItems(fields);
  // The reported variables are ticked by a CP1252 uppercase comparison, so "Text" ticks a field
  // named "TEXT".
  for (size_t i = 0; i < fields.size(); ++i)
    for (const std::string& r : reported)
      if (cp1252::ToUpper(r) == cp1252::ToUpper(fields[i])) d.VarList->SetChecked(static_cast<int>(i), true);
  if (d.IsSecond->isChecked()) d.Button1Click();
  d.Module.PendingFilter = filter;
  d.Module.PendingRetrieval = true;
  d.Module.PendingAutoRun = true;
  // The maximum is set before the value, because QSpinBox clamps to its range. For example, a
  // minKeywords of 12 becomes 9.
  d.SpinNbCat->setMaximum(9);
  d.SpinNbCat->setValue(minKeywords);
  if (QApplication::activeModalWidget() && QApplication::activeModalWidget() != &d && ShowRetrievalModally) {
    // Asked from a modal window (the chart's bar search): a modeless
    // dialog behind it could not be used until that window closed.
    d.hide();
    d.exec();
  } else if (d.isVisible()) {
    d.raise();
    d.activateWindow();
    d.FormActivate();
  } else {
    d.show();
  }
}

// An empty keyword list leaves every name unchecked and the "retrieve if" choice as it was.
void TForm1::CodeBtn() { RetrieveCodes("", static_cast<int>(RetrievalUnit::Documents), 1, ""); }

void TForm1::Coderetrieval1Click() {
  std::string keywords;
  // Each word is prefixed with ';', so the words A and B give ";A;B". An empty selection sends "".
  for (const std::string& w : WordsOfRows(SelectedWordRows())) keywords += ";" + w;
  RetrieveCodes(keywords, static_cast<int>(RetrievalUnit::Documents), 1, "");
}

void TForm1::Coderetrieval2Click() {
  if (Crosstab.CrosstabBusy) return;
  std::vector<std::string> labels = SelectedCrossLabels();
  const QModelIndex current = CrossPage->CrossGrid->currentIndex();
  // When nothing is selected, the label in column 0 of the current row is used.
  if (labels.empty() && current.isValid())
    labels.push_back(FromQString(current.siblingAtColumn(0).data().toString()));
  std::string keywords;
  for (const std::string& l : labels) keywords += ";" + l;
  RetrieveCodes(keywords, static_cast<int>(RetrievalUnit::Documents), 1, "");
}

void TForm1::SpeedButton3Click() {
  // No preset is applied here: the dialog opens with its own settings after a refresh of the
  // codes.
  KeywordRetrieveDlg->GetCodes();
  if (ShowRetrievalModally)
    KeywordRetrieveDlg->exec();
  else
    KeywordRetrieveDlg->show();
}

void TForm1::AddWordsThroughNewWord(const std::string& word) {
  MainSession& s = *session_;
  NewWord->Prepare(word, s.Options.CaseSensitive);
  // A cancel, or words left blank after trimming, changes nothing.
  if (NewWord->exec() != QDialog::Accepted) return;
  const std::string words = TrimSpaces(NewWord->Words());
  if (words.empty()) return;
  try {
    CompiledExclusionMatcher matcher(s.Options.CaseSensitive);
    // If AddWordsToExclusionList throws, the assignment does not happen, so ExclusionWords keeps
    // its old contents and no recount is set.
    s.ExclusionWords = AddWordsToExclusionList(words, s.Options.ExclusionL, matcher);
  } catch (const std::exception& e) {
    ui_.ShowError(e.what());
    return;
  }
  SetRecountNeeded(s.State);
  DictPage->ShowExclusionWords();
}

}  // namespace lexi
