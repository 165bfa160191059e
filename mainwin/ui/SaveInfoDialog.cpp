/*
 * Builds the export dialog's controls, filters what may be typed into the prefix field, and moves
 * values between the controls and the referenced AnalysisOptions. The constructor lays out the
 * widgets and sets defaults through FormCreate. Each showEvent then overwrites them from the
 * options and calls ResetElements. Only accept writes the controls back, so Cancel leaves the
 * options as they were. Both naming radio buttons rerun ResetElements on click, so the prefix
 * field appears or hides with the choice.
 */
#include "mainwin/ui/SaveInfoDialog.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "analysis/DataExport.h"
#include "mainwin/ui/QtText.h"

namespace lexi {

SaveInfoDialog::SaveInfoDialog(AnalysisOptions& options, std::filesystem::path dataFileName, QWidget* parent)
    : QDialog(parent), options_(options), dataFileName_(std::move(dataFileName)) {
  setObjectName("SaveInfoDlg");
  setWindowTitle("Export to data file");
  auto* layout = new QVBoxLayout(this);

  auto* where = new QGroupBox(this);
  auto* whereLayout = new QVBoxLayout(where);
  AppendTo = new QRadioButton("Append to current file", where);
  AppendTo->setObjectName("AppendTo");
  CreateNew = new QRadioButton("Create a new data file", where);
  CreateNew->setObjectName("CreateNew");
  whereLayout->addWidget(AppendTo);
  whereLayout->addWidget(CreateNew);
  layout->addWidget(where);

  TypeOfData = new QComboBox(this);
  TypeOfData->setObjectName("TypeOfData");
  TypeOfData->addItems({"Word frequency", "Case occurrence", "Percent of all words"});
  layout->addWidget(TypeOfData);

  auto* names = new QGroupBox(this);
  auto* namesLayout = new QHBoxLayout(names);
  UsePrefix = new QRadioButton("Prefix", names);
  UsePrefix->setObjectName("UsePrefix");
  UseWord = new QRadioButton("Keyword", names);
  UseWord->setObjectName("UseWord");
  VarPrefix = new QLineEdit(names);
  VarPrefix->setObjectName("VarPrefix");
  // Six characters at most; showEvent also cuts a stored prefix to six before it is shown.
  VarPrefix->setMaxLength(6);
  // The dialog watches this field's key presses in eventFilter, so only keys that
  // VarPrefixKeyPress accepts reach it.
  VarPrefix->installEventFilter(this);
  namesLayout->addWidget(UsePrefix);
  namesLayout->addWidget(VarPrefix);
  namesLayout->addWidget(UseWord);
  layout->addWidget(names);

  auto* buttons = new QHBoxLayout;
  OKBtn = new QPushButton("OK", this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("Cancel", this);
  CancelBtn->setObjectName("CancelBtn");
  buttons->addStretch(1);
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  layout->addLayout(buttons);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(UsePrefix, &QRadioButton::clicked, this, &SaveInfoDialog::ResetElements);
  connect(UseWord, &QRadioButton::clicked, this, &SaveInfoDialog::ResetElements);
  // These defaults hold only until the first showEvent replaces them from the options.
  FormCreate();
}

void SaveInfoDialog::FormCreate() {
  TypeOfData->setCurrentIndex(0);
  CreateNew->setChecked(true);
  UsePrefix->setChecked(true);
  VarPrefix->setText("WORD");
}

void SaveInfoDialog::ResetElements() {
  for (QWidget* w : std::initializer_list<QWidget*>{AppendTo, CreateNew, TypeOfData, UsePrefix, UseWord, VarPrefix})
    w->setEnabled(true);
  // When AppendToAllowed refuses the data file, appending is disabled and a new file is forced,
  // even if the options asked to append.
  if (!AppendToAllowed(dataFileName_)) {
    AppendTo->setEnabled(false);
    CreateNew->setChecked(true);
  }
  // The prefix field is visible only while "Prefix" is checked.
  VarPrefix->setVisible(UsePrefix->isChecked());
}

bool SaveInfoDialog::VarPrefixKeyPress(const QKeyEvent& key) {
  // Backspace is let through before its text is checked, so deleting always works.
  if (key.key() == Qt::Key_Backspace) return true;
  const QString text = key.text();
  // Keys with no text, such as arrows or Home, pass so the cursor can still move.
  if (text.isEmpty()) return true;
  // Every character must be a letter or an underscore; a key whose text is "3" or "-" is refused.
  for (QChar c : text)
    if (!c.isLetter() && c != u'_') return false;
  return true;
}

bool SaveInfoDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == VarPrefix && event->type() == QEvent::KeyPress &&
      !VarPrefixKeyPress(*static_cast<QKeyEvent*>(event)))
    return true;
  return QDialog::eventFilter(watched, event);
}

void SaveInfoDialog::showEvent(QShowEvent* event) {
  // The options as they stand: "Append to file", "Type of data", "Use
  // prefix", "Variable prefix".
  (options_.AppendTo ? AppendTo : CreateNew)->setChecked(true);
  // Clamped to the three combo entries: a stored 5 selects "Percent of all words" and -1 selects
  // "Word frequency".
  TypeOfData->setCurrentIndex(std::clamp(options_.TypeOfData, 0, 2));
  (options_.UsePrefix ? UsePrefix : UseWord)->setChecked(true);
  VarPrefix->setText(ToQString(options_.VarPrefix.substr(0, 6)));
  // Runs after the options are loaded, so a refused append overrides a stored AppendTo and the
  // prefix visibility follows the loaded choice.
  ResetElements();
  QDialog::showEvent(event);
}

void SaveInfoDialog::accept() {
  options_.AppendTo = AppendTo->isChecked();
  // Stored as the combo row 0 to 2, in the order the items were added in the constructor.
  options_.TypeOfData = TypeOfData->currentIndex();
  options_.UsePrefix = UsePrefix->isChecked();
  options_.VarPrefix = FromQString(VarPrefix->text());
  QDialog::accept();
}

}  // namespace lexi
