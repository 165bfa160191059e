// The main window's dictionary dialogs: the list of overlaps a run asks for
// and the dictionary viewer's "Print".
#include <QTimer>

#include "mainwin/OverlapList.h"
#include "mainwin/ui/CategoryTreeEditing.h"
#include "mainwin/ui/DictionariesPage.h"
#include "mainwin/ui/MainWindow.h"
#include "mainwin/ui/OverlapDialog.h"
#include "mainwin/ui/PrintTreeDialog.h"

namespace lexi {

void TForm1::WireDictionaryDialogs() {
  TOverlapDlg::Hooks hooks;
  hooks.DeleteRow = [this](const OverlapRow& row) {
    return DeleteOverlap(*session_, DictPage->Editing().Editor(), row);
  };
  hooks.Locked = [this] { return session_->DictInfo.Locks.Inclusion; };
  OverlapDlg = new TOverlapDlg(std::move(hooks), this);
  DictPage->PrintBtn->setEnabled(true);
  connect(DictPage->PrintBtn, &QPushButton::clicked, this, &TForm1::ElPopupButton1Click);
}

void TForm1::ShowRunRequests(const std::vector<OverlapRow>& overlaps, bool firstPage) {
  if (overlaps.empty() && !firstPage) return;
  // After the run has returned, so the list's "Delete" never edits the tree
  // under a count.
  QTimer::singleShot(0, this, [this, overlaps, firstPage] {
    if (!overlaps.empty() && OverlapDlg) {
      OverlapDlg->SetRows(overlaps);
      OverlapDlg->exec();
    }
    if (firstPage) Notebook->setCurrentIndex(kDictionariesPage);
  });
}

void TForm1::ElPopupButton1Click() {
  MainSession& s = *session_;
  TPrintTreeDlg::Source source;
  source.Tree = &s.Tree;
  source.TreeFont = DictPage->ListBox->font();
  source.ChangeL = s.Options.ChangeL;
  source.CanSelect = s.Options.CanSelect;
  source.SettingsFile = s.Settings.GlobalSettingsFile;
  // Made for this use and freed afterwards, whatever happens in between.
  std::unique_ptr<TPrintTreeDlg> dialog = std::make_unique<TPrintTreeDlg>(ui_, std::move(source), this);
  PrintTreeDlg = dialog.get();
  struct Clear {
    TPrintTreeDlg*& p;
    ~Clear() { p = nullptr; }
  } clear{PrintTreeDlg};
  dialog->exec();
}

}  // namespace lexi
