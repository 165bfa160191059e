// The main window's classification button: the classification dialog on
// the crosstab by the chosen cross variable.
#include <QTimer>
#include <exception>

#include "classify/ui/ClassificationDialog.h"
#include "classify/ui/SelectFeaturesPage.h"
#include "engine/ui/WaitCursor.h"
#include "mainwin/CategorizationModel.h"
#include "mainwin/ui/DragDictDialog.h"
#include "mainwin/ui/MainWindow.h"
#include "mainwin/ui/OptionsBinder.h"
#include "mainwin/ui/QtText.h"

namespace lexi {

void TForm1::ClassificationBtnClick() {
  if (!CrosstabWindowMayOpen(Crosstab.CrosstabReady, Crosstab.CrosstabBusy)) return;
  MainSession& s = *session_;
  const int classIndex = CrossPage->CrossWith->currentIndex();
  const int crossVariable = classIndex - 2;
  if (!s.State.CaseRecords || crossVariable < 0 || crossVariable >= static_cast<int>(s.Command.CrossVariables.size()))
    return;
  ClassificationSource source;
  source.Store = s.State.CaseRecords.get();
  source.KeywordFreqList = &s.State.KeywordFreqList;
  source.Crosstab = &Crosstab;
  source.Choices = CrossChoices();
  source.Variables = &s.Variables;
  source.ClassVariable = s.Command.CrossVariables[static_cast<size_t>(crossVariable)];
  source.ClassVariableIndex = classIndex;
  source.ValidCases = static_cast<double>(s.State.ValidCaseCount);
  source.MainUi = &ui_;
  source.DataFileName = s.DataFileName;
  source.TextVariables = s.Command.TextVariables;
  source.Dictionary = &s.State.Dictionary;
  source.Options = &s.Options;
  source.AllWordsAreKeywords = s.State.AllWordsAreKeywords;
  source.Folders = {s.Settings.ProgramFolder, s.Settings.TempFolder, s.Settings.SettingsFolder};
  source.SaveChartDialog1 = &s.DM.SaveChartDialog1;
  source.DM = &s.DM;
  source.IndexFileName = s.IndexFileName;
  source.CrossVariables = s.Command.CrossVariables;
  source.WeightVariable = s.Options.WeightVariable;
  source.ApplyCategoryFilter = [&s] { s.ApplyCategoryFilter(); };
  source.ReloadVariables = [&s] { ShowSkippedVariableInfo(s.Ui, s.Variables.LoadVariableInfo(s.DataFileName, s.DM.FieldNames())); };
  source.Settings = &s.Settings;
  source.LastModelFolder = &ClassificationModelFolder;
  source.GetCategorizationInfo = [&s](std::vector<std::string>& lines) { GetCategorizationInfo(s, lines); };
  bool uncheckStemming = false;
  try {
    TClassificationDlg dialog(std::move(source), ui_, *saveInfoDlg_, this);
    bool opened = false;
    {
      WaitCursor wait;
      // The opening pumps events: the table it reads is neither rebuilt
      // nor freed meanwhile, and an ending asked for follows afterwards.
      Crosstab.CrosstabBusy = true;
      try {
        opened = dialog.FormCreate();
      } catch (...) {
        Crosstab.CrosstabBusy = false;
        throw;
      }
      Crosstab.CrosstabBusy = false;
    }
    if (endingAfterCrosstab_) {
      QTimer::singleShot(0, this, std::move(endingAfterCrosstab_));
      endingAfterCrosstab_ = nullptr;
      cancelAfterCrosstab_ = false;
      return;
    }
    // The dictionary editor opened from the dialog lives under it while it
    // runs (a modeless window beside a modal one), and comes back to the
    // main window before the dialog goes.
    struct EditorBack {
      TForm1* form;
      ~EditorBack() {
        form->classificationFeatureGrid_ = nullptr;
        if (form->DragDictDlg && form->DragDictDlg->parentWidget() != form) {
          form->DragDictDlg->hide();
          form->DragDictDlg->setParent(form, form->DragDictDlg->windowFlags());
        }
      }
    } editorBack{this};
    dialog.SetDragEditorOpener([this, &dialog](const QTableView& grid) {
      if (DragDictDlg && DragDictDlg->parentWidget() != &dialog)
        DragDictDlg->setParent(&dialog, DragDictDlg->windowFlags());
      OpenDragEditorOn(grid);
    });
    // "Best keywords" of the editor loads the dialog's feature grid.
    classificationFeatureGrid_ = dialog.FeaturesPage->LGrid;
    if (opened) dialog.exec();
    uncheckStemming = dialog.UncheckStemmingActive();
  } catch (const std::exception& e) {
    ui_.ShowError(e.what());
  }
  if (uncheckStemming) {
    CountOptionChanges changes;
    changes.UncheckStemmingActive = true;
    binder_->ApplyCountChanges(changes);
  }
}

}  // namespace lexi
