// The coding side of the keyword retrieval dialog: the codes of the data
// file's project file in `CodeList`, and "Code selected hit" and "Code all
// hits", which wrap hits in code bookmarks in their rich-text fields.
#include "analysis/ui/CodeTreeBox.h"
#include "analysis/ui/KeywordRetrieveDialog.h"
#include "engine/DataModule.h"
#include "engine/UiHelpers.h"
#include "engine/ui/QtText.h"
#include "engine/ui/WaitCursor.h"

namespace lexi {

void TKeywordRetrieveDlg::LoadCode(const std::filesystem::path& dataFilePath) {
  Codes = LoadCodeProject(dataFilePath);
  Module.CodingUser = Codes.CodingUser;
  CodeList->SetCodes(Codes.Codes);
  if (!Codes.Error.empty() && host_.State) ShowErrorBox(*host_.State->Ui, Codes.Error);
}

void TKeywordRetrieveDlg::SetUpCoding() {
  const DbfTable* t = Table();
  if (codingSetUp_ || !t) return;  // without the data file, set up at the next showing
  codingSetUp_ = true;
  // Codes are bookmarks in rich text: only when every text variable holds it.
  bool rich = !host_.TextVariables.empty();
  for (const std::string& v : host_.TextVariables) {
    const std::optional<int> field = t->FieldIndex(v);
    rich = rich && field && t->FieldKind(*field) == XFieldKind::Blob;
  }
  if (rich) LoadCode(t->Path());
  codingEnabled_ = rich && !CodeList->Empty();
  CodeLabel->setEnabled(codingEnabled_);
  CodeList->setEnabled(codingEnabled_);
  CheckButtons();
}

void TKeywordRetrieveDlg::CodeBtnClick() {
  const int row = SelectedRow();
  if (row >= 0) CodeRows({static_cast<size_t>(row) + 1});
}

void TKeywordRetrieveDlg::codeallbtnClick() {
  std::vector<size_t> rows;
  if (Result.Hits > 0)
    for (size_t r = 1; r < Result.Grid.size(); ++r) rows.push_back(r);
  CodeRows(std::move(rows));
}

void TKeywordRetrieveDlg::CodeRows(std::vector<size_t> rows) {
  if (!host_.State || !host_.DataModule || rows.empty() || !codingEnabled_) return;
  UiServices& ui = *host_.State->Ui;
  TDM* dm = host_.DataModule();
  if (!dm || !dm->Table1Active() || coding_ || searching_ || (host_.OtherPassRunning && host_.OtherPassRunning())) {
    ui.Beep();
    return;
  }
  if (!codingRandom_) codingRandom_.emplace(ui.RandomSeed());
  CodingRequest request;
  request.Code = CodeOfBoxText(FromQString(CodeList->currentText()));
  request.User = Module.CodingUser;
  // The hits' spans and variables follow the search that made them, not
  // the unit box, which may have changed since.
  request.Unit = Module.LastUnit;
  request.Hits = HitsOfRows(Result.Grid, rows);
  request.DataFile = dm->Table1().Path();
  if (host_.IndexFileName) request.IndexFile = host_.IndexFileName();
  const bool many = request.Hits.size() > 1;
  coding_ = true;
  CheckButtons();
  CodingOutcome outcome;
  {
    const WaitCursor hourglass;
    if (many) ShowStopButton(ui);
    outcome = CodeHits(*dm, request, ui, *codingRandom_);
    if (many) HideStopButton(ui);
  }
  coding_ = false;
  StatusBar->showMessage(QString("  %1 of %2 hits coded").arg(outcome.Coded.size()).arg(request.Hits.size()));
  const std::string message = CodingMessage(outcome);
  if (!outcome.Error.empty())
    ShowErrorBox(ui, message);
  else if (!message.empty())
    ui.ShowWarning(message);
  CheckButtons();
}

}  // namespace lexi
