/*
 * Builds the dictionary information dialog over a TDictInfo and moves values between its controls
 * and that record. The constructor only lays out the two tabs. Each time the dialog is shown,
 * showEvent refills every control from the record through ShowInfo and returns to the first tab.
 * When it closes, done copies the controls back through StoreInfo and then saves the record with
 * SaveDictInfo. The dialog keeps references to the information and the options, so both must
 * outlive it.
 */
#include "mainwin/ui/DictInfoDialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QVBoxLayout>

#include "mainwin/ui/PageControls.h"
#include "mainwin/ui/QtText.h"

namespace lexi {

namespace dictinfodialog_impl {

// Moves check boxes made under another parent into a captioned group box and stacks them in list
// order; setParent makes the group their owner.
QGroupBox* Group(QWidget* parent, const char* caption, std::initializer_list<QCheckBox*> boxes) {
  auto* group = new QGroupBox(caption, parent);
  auto* layout = new QVBoxLayout(group);
  for (QCheckBox* box : boxes) {
    box->setParent(group);
    layout->addWidget(box);
  }
  return group;
}

}  // namespace dictinfodialog_impl

DictInfoDialog::DictInfoDialog(TDictInfo& info, const AnalysisOptions& options, QWidget* parent)
    : QDialog(parent), info_(info), options_(options) {
  using pagecontrols::Check;
  using dictinfodialog_impl::Group;
  setObjectName("DictInfo");
  setWindowTitle("Information");
  auto* layout = new QVBoxLayout(this);
  Notebook = new QTabWidget(this);
  Notebook->setObjectName("DictInfoNotebook");

  auto* description = new QWidget(Notebook);
  auto* d = new QVBoxLayout(description);
  ShowCB = Check(description, "Show dictionary description upon opening", "ShowCB");
  Memo = new QPlainTextEdit(description);
  Memo->setObjectName("Memo");
  d->addWidget(ShowCB);
  d->addWidget(Memo, 1);
  Notebook->addTab(description, "Description");

  auto* locks = new QWidget(Notebook);
  auto* l = new QVBoxLayout(locks);
  ExclusionCB = Check(locks, "Prevent changes to exclusion list", "ExclusionCB");
  InclusionCB = Check(locks, "Prevent changes to categorization dictionary (inclusion list)", "InclusionCB");
  StemmingCB = Check(locks, "Stemming", "StemmingCB");
  ExclusionListCB = Check(locks, "Exclusion list", "ExclusionListCB");
  IncludeLevelCB = Check(locks, "Level of analysis", "IncludeLevelCB");
  OverlapCB = Check(locks, "Overlap", "OverlapCB");
  CategoryOnlyCB = Check(locks, "Categories only", "CategoryOnlyCB");
  ExcludeWordCB = Check(locks, "Exclude words equal to category name", "ExcludeWordCB");
  ProcessNumericCB = Check(locks, "Inclusion of numeric characters", "ProcessNumericCB");
  ValidCharCB = Check(locks, "Valid characters", "ValidCharCB");
  CaseSensitiveCB = Check(locks, "Case sensitivity", "CaseSensitiveCB");
  // The "Changes:" group spans the tab width and the two page groups sit side by side beneath it;
  // the trailing stretch keeps all three at the top when the dialog grows.
  l->addWidget(Group(locks, "Changes:", {ExclusionCB, InclusionCB}));
  auto* pages = new QHBoxLayout;
  pages->addWidget(Group(locks, "Dictionary page:",
                         {StemmingCB, ExclusionListCB, IncludeLevelCB, OverlapCB, CategoryOnlyCB}));
  pages->addWidget(Group(locks, "Options page:", {ExcludeWordCB, ProcessNumericCB, ValidCharCB, CaseSensitiveCB}));
  l->addLayout(pages);
  l->addStretch(1);
  Notebook->addTab(locks, "Lock options");
  layout->addWidget(Notebook, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
  resize(480, 360);
}

void DictInfoDialog::ShowInfo() {
  const DictionaryLocks& k = info_.Locks;
  ShowCB->setChecked(info_.ShowDescription);
  QStringList lines;
  // Each stored line becomes one text line, so a description {"a", "b"} is shown as "a\nb".
  for (const std::string& line : info_.Description) lines << ToQString(line);
  Memo->setPlainText(lines.join('\n'));
  ExclusionCB->setChecked(k.Exclusion);
  InclusionCB->setChecked(k.Inclusion);
  StemmingCB->setChecked(k.Stemming);
  ExclusionListCB->setChecked(k.ExclusionList);
  IncludeLevelCB->setChecked(k.IncludeLevel);
  OverlapCB->setChecked(k.Overlap);
  CategoryOnlyCB->setChecked(k.CategoryOnly);
  ExcludeWordCB->setChecked(k.ExcludeWord);
  ProcessNumericCB->setChecked(k.ProcessNumeric);
  ValidCharCB->setChecked(k.ValidChar);
  CaseSensitiveCB->setChecked(k.CaseSensitive);
}

void DictInfoDialog::StoreInfo() {
  DictionaryLocks& k = info_.Locks;
  info_.ShowDescription = ShowCB->isChecked();
  info_.Description.clear();
  const QString text = Memo->toPlainText();
  // An empty memo stores an empty description rather than one empty line, since splitting "" would
  // yield a single empty string. Otherwise the text is split on '\n' only: "a\nb" becomes {"a",
  // "b"}, and a trailing newline adds a last empty line.
  if (!text.isEmpty())
    for (const QString& line : text.split('\n')) info_.Description.push_back(FromQString(line));
  k.Exclusion = ExclusionCB->isChecked();
  k.Inclusion = InclusionCB->isChecked();
  k.Stemming = StemmingCB->isChecked();
  k.ExclusionList = ExclusionListCB->isChecked();
  k.IncludeLevel = IncludeLevelCB->isChecked();
  k.Overlap = OverlapCB->isChecked();
  k.CategoryOnly = CategoryOnlyCB->isChecked();
  k.ExcludeWord = ExcludeWordCB->isChecked();
  k.ProcessNumeric = ProcessNumericCB->isChecked();
  k.ValidChar = ValidCharCB->isChecked();
  k.CaseSensitive = CaseSensitiveCB->isChecked();
}

void DictInfoDialog::showEvent(QShowEvent* event) {
  ShowInfo();
  // The dialog always opens on "Description", whichever tab was showing when it last closed.
  Notebook->setCurrentIndex(0);
  QDialog::showEvent(event);
}

// QDialog routes accept, reject and closing the window all through done, so every close stores and
// saves. Store runs before the save so the file gets what the dialog shows.
void DictInfoDialog::done(int result) {
  StoreInfo();
  info_.SaveDictInfo(false, options_);
  QDialog::done(result);
}

}  // namespace lexi
