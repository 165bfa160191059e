// The main window's commands that carry the categorization dictionary out
// of the program or into it: "To XML" and "Merge" of the dictionary page,
// "Export categorization model..." of the frequency page's export menu.
#include "engine/ui/WaitCursor.h"
#include "mainwin/CategorizationModel.h"
#include "mainwin/DictionaryMerge.h"
#include "mainwin/DictionaryXml.h"
#include "mainwin/ui/DictionariesPage.h"
#include "mainwin/ui/MainWindow.h"
#include "mainwin/ui/SelectCatDialog.h"

namespace lexi {

void TForm1::WireDictionaryExport() {
  SelectCatDlg = new TSelectCatDlg(this);
  connect(DictPage->XmlBtn, &QPushButton::clicked, this, &TForm1::ToXMLBtnClick);
  connect(DictPage->MergeBtn, &QPushButton::clicked, this, &TForm1::MergeBtnClick);
  FreqPage->ExportModel->setEnabled(true);
  connect(FreqPage->ExportModel, &QAction::triggered, this, &TForm1::ContentAnalysisModel1Click);
}

void TForm1::ToXMLBtnClick() {
  MainSession& s = *session_;
  const auto file = ChooseDictionaryXmlFile(s);
  if (!file) return;
  WaitCursor hourglass;
  SaveDictionaryXml(s, *file);
}

void TForm1::MergeBtnClick() {
  DictionaryMerge::Window w;
  w.HideSuggestedWords = [this] { HideSuggestDlg(); };
  w.SelectCategories = [this](const std::vector<std::string>& lines, const std::string& fileName)
      -> std::optional<std::unordered_set<std::string>> {
    SelectCatDlg->LoadCategories(lines, fileName);
    if (SelectCatDlg->exec() != QDialog::Accepted) return std::nullopt;
    return SelectCatDlg->CheckedPaths();
  };
  w.SaveTree = [this](std::string_view note) { return DictPage->Commands().SaveTreeAndSetLevelLimit(note); };
  DictionaryMerge(*session_, std::move(w)).MergeBtnClick();
  DictPage->DictNotebookPageChanged(DictPage->DictNotebook->currentIndex());
}

void TForm1::ContentAnalysisModel1Click() { lexi::ContentAnalysisModel1Click(*session_, ModelFolder); }

}  // namespace lexi
