/*
 * Lets the user pick an external .dbf table to test a model on, reads the names of its text and
 * class fields, and fills two combo boxes with them, preselecting the names given. Showing the
 * dialog opens the file chooser at once, and cancelling that chooser rejects the dialog. Both
 * Browse and Restore go through UseTable. UseTable changes table_ and the lists only after the
 * table's fields have been read, so a failed read leaves the earlier choice in place. OK is
 * enabled only while both lists have a current item.
 */
#include "classify/ui/SplitDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

#include "classify/ClassificationDialogRules.h"
#include "engine/UiServices.h"
#include "engine/ui/QtText.h"
#include "platform/Cp1252.h"

namespace lexi {

namespace split_dialog_impl {

void Fill(QComboBox* box, const std::vector<std::string>& items, const std::string& preselect) {
  box->clear();
  for (const std::string& item : items) box->addItem(ToQString(item));
  // MatchFixedString matches case-insensitively. When preselect is not found, the index is -1 and
  // no item is current, which leaves OK disabled until the user picks one.
  box->setCurrentIndex(box->findText(ToQString(preselect), Qt::MatchFixedString));
}

}  // namespace split_dialog_impl

TSplitDlg::TSplitDlg(UiServices& ui, std::filesystem::path dataFileName, std::string textVariable,
                     std::string classVariable, QWidget* parent)
    : QDialog(parent),
      ui_(ui),
      dataFileName_(std::move(dataFileName)),
      textVariable_(std::move(textVariable)),
      classVariable_(std::move(classVariable)) {
  setWindowTitle("Test database");
  setObjectName("SplitDlg");
  FileName = new QLineEdit(this);
  FileName->setObjectName("FileName");
  // Read-only because only a table that UseTable has read successfully ever appears here.
  FileName->setReadOnly(true);
  FileName->setMinimumWidth(320);
  BrowseBtn = new QPushButton(style()->standardIcon(QStyle::SP_DirOpenIcon), "", this);
  BrowseBtn->setObjectName("BrowseBtn");
  BrowseBtn->setToolTip("Browse");
  TextList = new QComboBox(this);
  TextList->setObjectName("TextList");
  ClassList = new QComboBox(this);
  ClassList->setObjectName("ClassList");
  auto* file = new QHBoxLayout;
  file->addWidget(FileName, 1);
  file->addWidget(BrowseBtn);
  auto* form = new QFormLayout;
  form->addRow(file);
  form->addRow("Text:", TextList);
  form->addRow("Class:", ClassList);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
  OKBtn = buttons->button(QDialogButtonBox::Ok);
  CancelBtn = buttons->button(QDialogButtonBox::Cancel);
  HelpBtn = buttons->button(QDialogButtonBox::Help);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addStretch(1);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(HelpBtn, &QPushButton::clicked, this, [this] { ui_.ShowHelpTopic(kHelpTopic); });
  connect(BrowseBtn, &QPushButton::clicked, this, [this] { Browse(); });
  // A change in either list re-checks whether OK may be enabled.
  for (QComboBox* box : {TextList, ClassList})
    connect(box, &QComboBox::currentIndexChanged, this, [this] { UpdateOk(); });
  setTabOrder(BrowseBtn, TextList);
  setTabOrder(TextList, ClassList);
  // The lists start empty, so this first call disables OK.
  UpdateOk();
}

void TSplitDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The file choice opens at once; cancelling it cancels the dialog, and
  // the previous choice stays.
  QTimer::singleShot(0, this, [this] {
    if (!Browse()) reject();
  });
}

bool TSplitDlg::Browse() {
  FileChoice choice;
  choice.caption = "Open";
  choice.filter = "Tabulon data file|*.dbf";
  // The chooser starts in the current data file's folder until a table has been chosen, and in
  // that table's folder after that.
  choice.initialFolder = table_.empty() ? dataFileName_.parent_path() : table_.parent_path();
  choice.defaultExtension = "dbf";
  const std::optional<std::filesystem::path> chosen = ui_.ChooseOpenFile(choice);
  if (!chosen) return false;
  // The preselected names are always the ones given to the constructor, not what the user has
  // picked in the lists since.
  return UseTable(*chosen, textVariable_, classVariable_);
}

bool TSplitDlg::Restore(const std::filesystem::path& table, const std::string& textField,
                        const std::string& classField) {
  std::error_code ec;
  // The error_code overload does not throw. A missing table, or an empty path, returns false
  // without any report.
  if (table.empty() || !std::filesystem::is_regular_file(table, ec)) return false;
  return UseTable(table, textField, classField);
}

bool TSplitDlg::UseTable(const std::filesystem::path& table, const std::string& textField,
                         const std::string& classField) {
  TestTableFields fields;
  try {
    // Reading comes first, so on failure nothing in the dialog has changed yet.
    fields = ReadTestTableFields(table);
  } catch (const std::exception& e) {
    // The file name is converted from UTF-8 before it goes into the message text.
    ui_.ShowError("The test data file " + cp1252::FromUtf8(table.filename().string()) + " cannot be read: " + e.what());
    return false;
  }
  table_ = table;
  FileName->setText(QString::fromStdString(table_.string()));
  split_dialog_impl::Fill(TextList, fields.Text, textField);
  split_dialog_impl::Fill(ClassList, fields.Class, classField);
  UpdateOk();
  return true;
}

// Returns an empty string when the list has no current item.
std::string TSplitDlg::TextField() const { return FromQString(TextList->currentText()); }
std::string TSplitDlg::ClassField() const { return FromQString(ClassList->currentText()); }

void TSplitDlg::UpdateOk() { OKBtn->setEnabled(TextList->currentIndex() >= 0 && ClassList->currentIndex() >= 0); }

}  // namespace lexi
