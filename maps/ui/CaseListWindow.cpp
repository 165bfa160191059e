/*
 * Builds the "List of cases" dialog and fills it. FillVarList offers the data file's fields in the
 * check combo and pre-checks those named by the request's report variables. PrepareCases turns the
 * selection into case numbers, bounded by the table's record count. ShowCases writes those cases'
 * lines, under the checked variables, into the read-only memo. The Search button is enabled by any
 * check change and disabled after each listing. Save writes the memo's text as rich text. A host
 * without `ui` shows no errors, and Save then does nothing.
 */
#include "maps/ui/CaseListWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "analysis/RetrievalCriteria.h"
#include "analysis/RetrievalReport.h"
#include "analysis/ui/CheckComboBox.h"
#include "engine/UiHelpers.h"
#include "engine/ui/QtText.h"
#include "maps/CaseList.h"
#include "platform/Cp1252.h"
#include "platform/DbfTable.h"
#include "platform/RtfWriter.h"
#include "platform/TextFile.h"

namespace lexi {

TCaseListDlg::TCaseListDlg(CaseListHost host, QWidget* parent) : QDialog(parent), host_(std::move(host)) {
  setObjectName("CaseListDlg");
  setWindowTitle("List of cases");
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  VarList = new CheckComboBox(this);
  VarList->setObjectName("VarList");
  VarList->setMinimumWidth(250);
  // The drop-down list as wide as its box.
  VarList->SetDropDown(0, 0);
  auto* label = new QLabel("Variables:", this);
  label->setBuddy(VarList);
  top->addWidget(label);
  top->addWidget(VarList, 1);
  SearchBtn = new QPushButton("&Search", this);
  SearchBtn->setObjectName("SearchBtn");
  SearchBtn->setEnabled(false);
  top->addWidget(SearchBtn);
  layout->addLayout(top);
  RecMemo = new QPlainTextEdit(this);
  RecMemo->setObjectName("RecMemo");
  RecMemo->setReadOnly(true);
  layout->addWidget(RecMemo, 1);
  auto* bottom = new QHBoxLayout;
  SaveBtn = new QPushButton("Save KWIC list", this);
  SaveBtn->setObjectName("SaveBtn");
  CloseBtn = new QPushButton("Close", this);
  CloseBtn->setObjectName("CloseBtn");
  bottom->addStretch();
  bottom->addWidget(SaveBtn);
  bottom->addWidget(CloseBtn);
  layout->addLayout(bottom);
  resize(640, 480);
  // Search becomes live only when the checked variables differ from those of the last listing,
  // because ShowCases turns it off again.
  connect(VarList, &CheckComboBox::CheckedChanged, this, [this] { SearchBtn->setEnabled(true); });
  connect(SearchBtn, &QPushButton::clicked, this, &TCaseListDlg::SearchBtnClick);
  connect(SaveBtn, &QPushButton::clicked, this, &TCaseListDlg::SaveBtnClick);
  connect(CloseBtn, &QPushButton::clicked, this, &QDialog::close);
}

TCaseListDlg::~TCaseListDlg() = default;

void TCaseListDlg::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Set again here because the layout has now given the box its shown width; the call in the
  // constructor ran before any layout.
  VarList->SetDropDown(0, 0);
}

void TCaseListDlg::FillVarList() {
  // Without a table the combo stays empty and nothing is checked.
  if (!host_.table) return;
  const std::vector<std::string> fields = CaseListFields(*host_.table);
  VarList->SetItems(fields);
  // The arguments from the last text variable onwards (the
  // cross-tabulation variables in practice); field names match regardless
  // of letter case, as everywhere in the data file.
  std::vector<std::string> named = RequestReportVariables(host_.args, host_.textVariables);
  // The names are uppercased once, so each field needs only its own conversion. For example, a
  // field "Age" is checked when the arguments say "AGE" or "age".
  for (std::string& n : named) n = cp1252::ToUpper(n);
  // Index i of `fields` is item i of the combo, because SetItems received this same vector.
  for (size_t i = 0; i < fields.size(); ++i)
    if (std::find(named.begin(), named.end(), cp1252::ToUpper(fields[i])) != named.end())
      VarList->SetChecked(static_cast<int>(i), true);
}

void TCaseListDlg::PrepareCases(const std::string& selection) {
  FillVarList();
  // Without a table, 0 is passed as the record count.
  cases_ = ParseCaseSelection(selection, host_.table ? host_.table->RecordCount() : 0);
  ShowCases();
}

void TCaseListDlg::RetrieveCases(const std::string& selection) {
  // The cases are listed before the modal loop starts, so the memo is already filled when the
  // window appears.
  PrepareCases(selection);
  exec();
}

void TCaseListDlg::ShowCases() {
  CaseListInput in;
  in.table = host_.table;
  in.variables = host_.variables;
  in.checked = VarList->CheckedItems();
  in.textVariables = host_.textVariables;
  try {
    RecMemo->setPlainText(ToQString(JoinLinesCrlf(CaseListLines(in, cases_))));
  } catch (const std::exception& e) {
    // A failed listing leaves an empty memo rather than a partial one; the message shows only when
    // the host has `ui`.
    RecMemo->clear();
    if (host_.ui) ShowErrorBox(*host_.ui, e.what());
  }
  // This runs after a failure too, so Search stays off until the checks change again.
  SearchBtn->setEnabled(false);
}

void TCaseListDlg::SearchBtnClick() { ShowCases(); }

void TCaseListDlg::SaveBtnClick() {
  // Without `ui` no file can be chosen, so saving does nothing.
  if (!host_.ui) return;
  FileChoice choice;
  choice.caption = "Save KWIC list";
  choice.filter = "RTF Document|*.rtf";
  choice.defaultExtension = "RTF";
  const auto file = host_.ui->ChooseSaveFile(choice);
  // An empty result means the choice was cancelled.
  if (!file) return;
  try {
    // The view's lines as paragraphs, written whole to a new file that
    // replaces the old one only when complete.
    SaveRtfFile(*file, HighlightedText(FromQString(RecMemo->toPlainText()), {}, RtfCharFormat{}));
  } catch (const std::exception& e) {
    ShowErrorBox(*host_.ui, e.what());
  }
}

}  // namespace lexi
