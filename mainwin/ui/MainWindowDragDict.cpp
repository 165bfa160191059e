// The main window's side of the drag-and-drop dictionary editor: the
// editor made at start-up with what it reads of the window, and the grid
// commands that open it.
#include "analysis/ui/KwicDialog.h"
#include "mainwin/ui/CategoryTreeEditing.h"
#include "mainwin/ui/DictionariesPage.h"
#include "mainwin/ui/DragDictDialog.h"
#include "mainwin/ui/MainWindow.h"
#include "mainwin/ui/QtText.h"
#include "thesaurus/ui/DefWindow.h"

namespace lexi {

// The command reads DragDictDlg when it runs, not when it is made. It is made before the editor
// exists, and Categories1Click gets a null AddCat if the editor is missing at that time.
std::function<void()> TForm1::DragEditorAddWordsCommand() {
  return [this] { DictPage->Editing().Categories1Click(DragDictDlg ? DragDictDlg->AddCat : nullptr); };
}

void TForm1::WireDragDict() {
  MainSession& s = *session_;
  TDragDictDlg::Host host;
  host.Session = &s;
  host.Editor = &DictPage->Editing().Editor();
  // The grid getters and ShowIndex are lambdas, so the editor always reaches the page's current
  // widgets rather than a copy taken at start-up.
  host.ShowIndex = [this] { return FreqPage->Show->currentIndex(); };
  host.SetShow = [this](int index) {
    // The index is set only on a change, so an equal index emits no currentIndexChanged and starts
    // no handler.
    if (FreqPage->Show->currentIndex() != index) FreqPage->Show->setCurrentIndex(index);
  };
  host.WordGrid = [this]() -> const QTableView* { return FreqPage->WordGrid; };
  host.PhraseGrid = [this]() -> const QTableView* { return FeaturePage->PhraseGrid; };
  host.BestKeywordsGrid = [this]() -> const QTableView* { return classificationFeatureGrid_; };
  host.FindPhrases = [this] { FindPhrasesBtnClick(); };
  host.KeywordInContext = [this](const std::string& word) { DragEditorKeywordInContext(word); };
  host.AddWords = DragEditorAddWordsCommand();
  host.ExclusionListChanged = [this](const std::vector<std::string>&) { DictPage->ShowExclusionWords(); };
  host.PlacementFile = s.Settings.SettingsFolder / std::string(kPlacementFileName);
  host.CategoryDefinition = [this](const std::string& path, const std::string& description) {
    // Category definitions appear only while DefinitionsWanted holds; otherwise the request is
    // ignored.
    if (DefinitionsWanted()) DefWindow->ShowCategory(path, description, true);
  };
  host.WordDefinition = [this](const std::string& word) { ShowWordDefinition(word, true); };
  DragDictDlg = new TDragDictDlg(ui_, std::move(host), this);
  connect(FreqPage->DragWordBtn, &QAction::triggered, this, &TForm1::DragWordBtnClick);
  connect(CrossPage->DragandDropEditor1, &QAction::triggered, this, &TForm1::DragandDropEditor1Click);
  connect(FeaturePage->DragPhraseBtn, &QAction::triggered, this, &TForm1::DragPhraseBtnClick);
}

void TForm1::DragWordBtnClick() {
  if (!DragDictDlg) return;
  // The word grid is loaded only into a hidden editor. A visible editor keeps what it holds and is
  // just brought to the front.
  if (!DragDictDlg->isVisible()) {
    DragDictDlg->SetSource(FreqPage->Show->currentIndex());
    DragDictDlg->LoadGrid(*FreqPage->WordGrid);
  }
  DragDictDlg->show();
  DragDictDlg->raise();
}

void TForm1::DragandDropEditor1Click() {
  // Unlike the word command, the crosstab grid is reloaded every time, even into an open editor.
  // The command is refused while the crosstab is busy.
  if (!DragDictDlg || Crosstab.CrosstabBusy) return;
  DragDictDlg->LoadGrid(*CrossPage->CrossGrid);
  DragDictDlg->show();
  DragDictDlg->raise();
}

void TForm1::DragPhraseBtnClick() {
  if (!DragDictDlg) return;
  if (!DragDictDlg->isVisible()) {
    // Phrases are loaded with IncludedWords as their source rather than the frequency page's Show
    // index.
    DragDictDlg->SetSource(TDragDictDlg::IncludedWords);
    DragDictDlg->LoadGrid(*FeaturePage->PhraseGrid);
  }
  DragDictDlg->show();
  DragDictDlg->raise();
}

void TForm1::OpenDragEditorOn(const QTableView& grid) {
  if (!DragDictDlg) return;
  // Loaded also when the editor is open, as the crosstab's command does.
  DragDictDlg->SetSource(-1);
  DragDictDlg->LoadGrid(grid);
  DragDictDlg->show();
  DragDictDlg->raise();
}

void TForm1::DragEditorKeywordInContext(const std::string& word) {
  if (!KwicDlg) return;
  TKwicDlg& k = *KwicDlg;
  // The word is looked for first in list 1. Only if findText returns -1 does the dialog switch to
  // list 2 with the word typed in.
  k.KWICList->setCurrentIndex(1);  // "Leftover"
  k.KWICListChange();
  Notebook->setCurrentIndex(kKwicPage);
  const int at = k.KWICWord->findText(ToQString(word));
  if (at >= 0) {
    k.KWICWord->setCurrentIndex(at);
  } else {
    k.KWICList->setCurrentIndex(2);  // "User defined"
    k.KWICListChange();
    k.KwicUserWord->setText(ToQString(word));
    // The option is set as well, so the session's stored user word matches the box.
    session_->Options.KwicUserWord = word;
  }
  // The search runs in both cases, on the found item or on the user-defined word.
  k.GetKwicClick();
}

}  // namespace lexi
