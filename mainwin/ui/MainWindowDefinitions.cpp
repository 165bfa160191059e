// The main window's side of the definitions window: made at start-up, and
// filled from the frequency grid, the dictionary tree and the "View
// definition" box while that box is ticked. Closing the window unticks it.
#include <QItemSelectionModel>

#include "engine/DictionaryInfo.h"
#include "mainwin/ui/CategoryTreeModel.h"
#include "mainwin/ui/DictionariesPage.h"
#include "mainwin/ui/MainWindow.h"
#include "thesaurus/Definitions.h"
#include "thesaurus/ui/DefWindow.h"

namespace lexi {

void TForm1::WireDefinitions() {
  MainSession& s = *session_;
  DefWindow = new TDefWindow(s.Settings.ProgramFolder, ui_, s.Spell, [this] { return session_->SpellerOptions(); },
                             this);
  DefWindow->hide();
  connect(DefWindow, &TDefWindow::Closed, this, [this] { DictPage->ViewDef->setChecked(false); });
  DictPage->ViewDef->setEnabled(true);
  connect(DictPage->ViewDef, &QCheckBox::clicked, this, &TForm1::ListBoxClick);
  connect(DictPage->ListBox, &QTreeView::clicked, this, &TForm1::ListBoxClick);
  connect(FreqPage->WordGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid()) WordGridSelectCell(current.row());
          });
}

bool TForm1::DefinitionsWanted() {
  if (DictPage->ViewDef->isChecked()) return true;
  if (DefWindow->isVisible()) DefWindow->hide();
  return false;
}

// Ticked: the window is shown before anything is looked at.
bool TForm1::ShowDefinitionsWindow() {
  if (!DefinitionsWanted()) return false;
  if (DefWindow->isHidden()) DefWindow->show();
  return true;
}

void TForm1::ShowWordDefinition(const std::string& word, bool toFront) {
  if (DefinitionsWanted()) DefWindow->ShowWord(word, word, toFront);
}

void TForm1::ShowCategoryDefinition(const std::string& category, const std::string& key, bool toFront) {
  if (DefinitionsWanted())
    DefWindow->ShowCategory(category, session_->DictInfo.GetCategoryDescription(DescriptionKey(key)), toFront);
}

void TForm1::WordGridSelectCell(int row) {
  if (!ShowDefinitionsWindow()) return;
  const std::vector<std::string> words = WordsOfRows({row});
  if (words.empty()) return;
  const std::string& w = words.front();
  if (session_->State.Show == ShowMode::Included && categoryPaths_.IsCategoryPath(w))
    ShowCategoryDefinition(w, w, false);
  else
    ShowWordDefinition(w, true);
}

void TForm1::ListBoxClick() {
  if (!ShowDefinitionsWindow()) return;
  const CategoryItem* item = DictPage->TreeModel()->ItemOf(DictPage->ListBox->currentIndex());
  if (!item) return;
  // Every failure here is passed over, database errors included: the
  // window shows what it could. The texts are copies, as the tree may
  // change while a box is up.
  try {
    const std::string path = item->FullPath();
    const std::string text = item->Text();
    if (path.find('(') != std::string::npos)
      DefWindow->ShowWord(EntryFirstWord(text), text, false, true);
    else
      ShowCategoryDefinition(text, path, false);
  } catch (const std::exception&) {
  }
}

}  // namespace lexi
