// The main window's side of the suggested words: the dialog made at
// start-up, "&Basic..." of the dictionary page's "&Suggest" menu, and the
// run's compile changes applied as after a count.
#include "engine/ui/WaitCursor.h"
#include "mainwin/CategoryTreeEdit.h"
#include "mainwin/DictionaryCommands.h"
#include "mainwin/ui/CategoryTreeEditing.h"
#include "mainwin/ui/DictionariesPage.h"
#include "mainwin/ui/MainWindow.h"
#include "mainwin/ui/OptionsBinder.h"
#include "analysis/ui/KeywordRetrieveDialog.h"
#include "mainwin/ui/SuggestDialog.h"

#include <QTimer>

namespace lexi {

void TForm1::WireSuggestions() {
  TSuggestDlg::Hooks hooks;
  hooks.Suggest = [this](const std::function<void()>& started) {
    MainSession::TreeCompile compile;
    SuggestResult r = session_->SuggestWords(started, compile);
    binder_->ApplyCountChanges(compile.Changes);
    if (compile.Changes.ShowFirstPage)
      QTimer::singleShot(0, this, [this] { Notebook->setCurrentIndex(kDictionariesPage); });
    if (closeAfterSuggest_) {
      // The close asked for during the run, once the dialog has the results.
      closeAfterSuggest_ = false;
      QTimer::singleShot(0, this, [this] { close(); });
    }
    return r;
  };
  hooks.AddInclusionWord = [this](const std::string& word, const std::string& category) {
    return DictPage->Editing().Editor().AddInclusionWord(word, category) != nullptr;
  };
  hooks.SaveTreeAndSetLevelLimit = [this] { return DictPage->Commands().SaveTreeAndSetLevelLimit(); };
  hooks.NoThesaurus = [this] { return session_->Options.NoThesaurus; };
  // Clicking a page or its tree shows the selected word's senses while
  // "View definition" is ticked.
  hooks.ViewDefinition = [this] { return DefinitionsWanted(); };
  hooks.ShowDefinition = [this](const std::string& word) { ShowWordDefinition(word, false); };
  SuggestDlg = new TSuggestDlg(ui_, std::move(hooks), this);
  DictPage->Basic1->setEnabled(true);
  connect(DictPage->Basic1, &QAction::triggered, this, &TForm1::Basic1Click);
}

void TForm1::Basic1Click() {
  if (SuggestDlg->isVisible()) {
    SuggestDlg->raise();
    SuggestDlg->activateWindow();
    return;
  }
  // No run inside another pass that lets events run, nor inside itself.
  if (SuggestDlg->Running() || OtherPassRunning() || (KeywordRetrieveDlg && KeywordRetrieveDlg->Busy())) {
    ui_.Beep();
    return;
  }
  WaitCursor wait;
  DictPage->Commands().SaveTreeAndSetLevelLimit();
  SuggestDlg->SuggestWords();
}

void TForm1::HideSuggestDlg() {
  if (SuggestDlg && SuggestDlg->isVisible()) SuggestDlg->hide();
}

}  // namespace lexi
