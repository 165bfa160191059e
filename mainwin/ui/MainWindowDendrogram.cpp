// The main window's side of the dendrogram window: made with the window,
// opened by the frequency page's tree button, counting through the
// window's own count route.
#include <QEvent>
#include <QPushButton>
#include <QTimer>
#include <memory>

#include "analysis/GridSaving.h"
#include "analysis/ui/KeywordRetrieveDialog.h"
#include "analysis/ui/KwicDialog.h"
#include "engine/UiHelpers.h"
#include "mainwin/ui/MainWindow.h"
#include "mainwin/ui/QtText.h"
#include "mainwin/ui/QtUiServices.h"
#include "maps/ui/CaseListWindow.h"
#include "maps/ui/DendrogramWindow.h"

namespace lexi {

// The host record gives the dendrogram window pointers into the session and callbacks into this
// window. It must be filled completely before it is moved into the TDendrogram, because the window
// keeps no other route back to the main window.
void TForm1::WireDendrogram() {
  MainSession& s = *session_;
  DendrogramHost host;
  host.ui = &ui_;
  host.state = &s.State;
  host.options = &s.Options;
  host.teststat = &s.Teststat;
  host.tempFolder = s.Settings.TempFolder;
  host.variables = &s.Variables;
  // The window asks at each use whether the data table is open and gets null while Table1 is not
  // active, so every caller must check the result.
  host.table1 = [this]() -> XbaseTable* {
    return session_->DM.Table1Active() ? &session_->DM.Table1() : nullptr;
  };
  host.loadVariableInfo = [this](const std::string& name) {
    // Each problem returned by AddVariableInfoFrom gets its own error box. An empty list shows
    // nothing.
    const std::vector<std::string> problems = session_->Variables.AddVariableInfoFrom(session_->DataFileName, name);
    for (const std::string& p : problems) ShowErrorBox(ui_, p);
  };
  // One count at a time, whichever window asks for it.
  host.count = [this] { flow_->CountFromOtherWindow(); };
  // The clustering reads the count's results: no count meanwhile.
  host.runExclusive = [this](const std::function<void()>& work) { return flow_->RunForOtherWindow(work); };
  // The dendrogram is refused while any other pass runs or the keyword-retrieve dialog is working.
  // Either dialog may be absent; that counts as not busy.
  host.busy = [this] { return OtherPassRunning() || (KeywordRetrieveDlg && KeywordRetrieveDlg->Busy()); };
  host.retrieve = [this](const std::string& keywords, int unit, int minKeywords) {
    // The empty string is passed as RetrieveCodes' last argument for every dendrogram request.
    RetrieveCodes(keywords, unit, minKeywords, "");
  };
  host.listCases = [this](const std::string& cases) {
    MainSession& m = *session_;
    // With the data file closed, the request ends at an error box and no case window is made.
    if (!m.DM.Table1Active()) {
      ShowErrorBox(ui_, "The data file is not open: the cases cannot be listed.");
      return;
    }
    // The case list window is built on the stack with Dendrogram as its parent, so it lasts only
    // for this call and RetrieveCases runs while it exists.
    TCaseListDlg window(CaseListHost{&ui_, &m.DM.Table1(), &m.Variables, m.Args, m.Command.TextVariables}, Dendrogram);
    window.RetrieveCases(cases);
  };
  host.saveChartDlg = &s.DM.SaveChartDlg;
  host.pictureFolder = &PictureFolder;
  host.saveChartDialog1 = &s.DM.SaveChartDialog1;
  host.settingsFile = s.Settings.GlobalSettingsFile;
  host.saveTable = [this](const std::string& title, const GridSource& grid) {
    SaveInfoDlg().SaveTableToDisk(true, title, grid);
  };
  host.textVariables = [this] { return session_->Command.TextVariables; };
  // The host is moved into the window here, so it must not be read after this line.
  Dendrogram = new TDendrogram(std::move(host), this);
  // The info panel and meter are registered as the secondary panel only when the UI services are
  // the Qt ones; otherwise this step is skipped.
  if (auto* qt = dynamic_cast<QtUiServices*>(&ui_)) qt->SetSecondaryPanel(Dendrogram, Dendrogram->InfoPanel, Dendrogram->Meter);
  connect(FreqPage->TreeButton, &QPushButton::clicked, this, &TForm1::TreeButtonClick);
}

void TForm1::TreeButtonClick() {
  if (Dendrogram) Dendrogram->OpenFromTreeButton();
}

void TForm1::ShowTreeButton() {
  // The button is enabled only when both the options flag and the count flag hold. The tooltip
  // gives the reason from those flags, the valid case count and the keyword count.
  FreqPage->TreeButton->setEnabled(treeButtonByOptions_ && treeButtonByCount_);
  const RunState& s = session_->State;
  FreqPage->TreeButton->setToolTip(ToQString(TreeButtonDisabledReason(
      treeButtonByOptions_, treeButtonByCount_, s.ValidCaseCount, s.KeywordFreqList.Count())));
}

bool TForm1::OtherPassRunning() const {
  // This is true while any pass, crosstab, case filter, count flow, phrase, vocabulary or KWIC run
  // is busy. flow_ and KwicDlg may be null and then count as idle.
  return ui_.Passes().Refuses() || Crosstab.CrosstabBusy || session_->CaseFilterBusy || (flow_ && flow_->Busy()) || PhraseRunBusy || VocabularyBusy ||
         (KwicDlg && KwicDlg->Kwic.KwicBusy);
}

// This returns false when no dendrogram run is active, and the caller then ends at once. Returning
// true means the ending has been handed to the run's runFinished and the caller must not end
// itself.
bool TForm1::DeferEndingDuringDendrogramRun(std::function<void()> ending) {
  if (!Dendrogram || !Dendrogram->Running()) return false;
  // A stop is requested on every call, including repeats while an ending is already pending.
  ui_.SetStopRequested(true);
  // One ending per run: the first asked for follows once it has returned.
  if (dendrogramEndingPending_) return true;
  dendrogramEndingPending_ = true;
  // The connection lives in a shared_ptr captured by the lambda, so the lambda can disconnect
  // itself on the first runFinished and act only once.
  auto connection = std::make_shared<QMetaObject::Connection>();
  *connection = connect(Dendrogram, &TDendrogram::runFinished, this, [this, connection, ending] {
    disconnect(*connection);
    dendrogramEndingPending_ = false;
    // Posting with a zero delay runs the ending from the event loop after the runFinished emission
    // has returned, not inside the dendrogram's own signal.
    QTimer::singleShot(0, this, ending);
  });
  return true;
}

bool TForm1::event(QEvent* event) {
  // A later activation brings the dendrogram window to the front.
  if (event->type() == QEvent::WindowActivate && Dendrogram && Dendrogram->isVisible() &&
      !session_->FirstActivation)
    Dendrogram->raise();
  // Every event still reaches QMainWindow::event; the raise is only an extra step. The first
  // activation is skipped by the FirstActivation check.
  return QMainWindow::event(event);
}

}  // namespace lexi
