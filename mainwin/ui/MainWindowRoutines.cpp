// The main window's lemmatization review and its preprocessing routine
// buttons.
#include <QSignalBlocker>

#include "engine/UiHelpers.h"
#include "mainwin/RoutineSettings.h"
#include "mainwin/ui/ExtRoutineDialog.h"
#include "mainwin/ui/LemmaReviewDialog.h"
#include "mainwin/ui/MainWindow.h"
#include "mainwin/ui/OptionsBinder.h"
#include "mainwin/ui/QtText.h"

namespace lexi {

namespace mainwindowroutines_impl {

// The hooks capture the dialog by reference, so they are valid only while the dialog lives. Each
// click builds its RoutineCommands and hooks afresh.
RoutineDialogHooks HooksOf(TExtRoutineDlg& dialog) {
  RoutineDialogHooks hooks;
  hooks.EmptyFields = [&dialog] { dialog.EmptyFields(); };
  hooks.Load = [&dialog](const std::filesystem::path& file) { dialog.LoadPreprocessingRoutine(file); };
  // Execute reports true only when the dialog is accepted.
  hooks.Execute = [&dialog] { return dialog.exec() == QDialog::Accepted; };
  hooks.Save = [&dialog](const std::filesystem::path& file) { dialog.SavePreprocessingRoutine(file); };
  return hooks;
}

}  // namespace mainwindowroutines_impl

void TForm1::WireRoutines() {
  // The routine dialog is made once and shared by the new, edit and delete commands.
  ExtRoutineDlg = new TExtRoutineDlg(session_->Settings.ProgramFolder, ui_, this);
  connect(DictPage->EditStemming, &QPushButton::clicked, this, &TForm1::EditStemmingClick);
  connect(DictPage->NewPreprocessingBtn, &QToolButton::clicked, this, &TForm1::NewPreprocessingBtnClick);
  connect(DictPage->EditPreprocessingBtn, &QToolButton::clicked, this, &TForm1::EditPreprocessingBtnClick);
  connect(DictPage->DeletePreprocessingBtn, &QToolButton::clicked, this, &TForm1::DeletePreprocessingBtnClick);
}

void TForm1::EditStemmingClick() {
  // The language is the stemming list's current text.
  const std::string language = FromQString(DictPage->StemmingList->currentText());
  // A save marks the counts for recount, as any lemmatization option does.
  TTestLemDLG dialog(session_->Settings.ProgramFolder, language, session_->Settings.TempFolder, ui_,
                     [this] { binder_->ControlChanged(OptionControl::StemmingActive); }, this);
  dialog.exec();
}

// When applyToOptions is false, the options are left alone, and only the list and the three
// buttons' enabled states follow the folder.
void TForm1::RefillRoutineList(const std::string& select, bool applyToOptions) {
  const RoutineListState list = lexi::RefillRoutineList(session_->Settings.ProgramFolder, select);
  if (applyToOptions) ApplyRoutineList(list, session_->Options);
  binder_->SetPreprocessingItems(list.Items);
  DictPage->PreprocessingActive->setEnabled(list.PreprocessingEnabled);
  DictPage->EditPreprocessingBtn->setEnabled(list.EditEnabled);
  DictPage->DeletePreprocessingBtn->setEnabled(list.DeleteEnabled);
}

void TForm1::NewPreprocessingBtnClick() {
  RoutineCommands commands(session_->Settings.ProgramFolder, ui_, mainwindowroutines_impl::HooksOf(*ExtRoutineDlg));
  const std::optional<std::string> name = commands.NewPreprocessing();
  if (!name) return;
  // The new routine is selected and applied to the options. A recount is needed only while
  // preprocessing is active.
  RefillRoutineList(*name, true);
  if (session_->Options.PreprocessingActive) SetRecountNeeded(session_->State);
}

void TForm1::EditPreprocessingBtnClick() {
  const std::string name = session_->Options.PreprocessingList;
  // With no routine chosen, editing and deleting do nothing.
  if (name.empty()) return;
  RoutineCommands commands(session_->Settings.ProgramFolder, ui_, mainwindowroutines_impl::HooksOf(*ExtRoutineDlg));
  // A recount is set only when the edit reports a change and preprocessing is active.
  if (commands.EditPreprocessing(name) && session_->Options.PreprocessingActive) SetRecountNeeded(session_->State);
}

void TForm1::DeletePreprocessingBtnClick() {
  const std::string name = session_->Options.PreprocessingList;
  if (name.empty()) return;
  RoutineCommands commands(session_->Settings.ProgramFolder, ui_, mainwindowroutines_impl::HooksOf(*ExtRoutineDlg));
  // After a delete, the list is refilled with nothing asked for selection, and the options take
  // the refilled state.
  if (commands.DeletePreprocessing(name)) RefillRoutineList("", true);
}

}  // namespace lexi
