/*
 * Builds a check-box dialog from a CheckDialog description and a list of CheckChoice entries. Each
 * choice becomes a box, with an optional label in a second grid column, inside one group box,
 * followed by OK, Cancel and Help buttons. Hidden choices still get a box and a label slot, so
 * Boxes and Labels stay index-aligned with the choices, and States reads the answers back in that
 * order.
 */
#include "mainwin/ui/OutputDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "mainwin/ui/QtText.h"

namespace lexi {

TOutputDlg::TOutputDlg(const CheckDialog& dialog, const std::vector<CheckChoice>& choices, UiServices& ui,
                       QWidget* parent)
    : QDialog(parent), ui_(ui), choices_(choices) {
  setObjectName("OutputDlg");
  setWindowTitle(ToQString(dialog.caption));
  auto* layout = new QVBoxLayout(this);
  GroupBox1 = new QGroupBox(ToQString(dialog.group), this);
  GroupBox1->setObjectName("GroupBox1");
  // Without a group caption the boxes stand on the window itself.
  GroupBox1->setFlat(dialog.group.empty());
  auto* grid = new QGridLayout(GroupBox1);
  int row = 0;
  for (const CheckChoice& c : choices) {
    auto* box = new QCheckBox(ToQString(c.caption), GroupBox1);
    box->setChecked(c.checked);
    box->setEnabled(c.enabled);
    QLabel* label = nullptr;
    if (!c.label.empty()) {
      label = new QLabel(ToQString(c.label), GroupBox1);
      label->setEnabled(c.enabled);
    }
    // Pushed before the hidden test, so that index i matches choices_[i] in States.
    Boxes.push_back(box);
    Labels.push_back(label);
    if (c.hidden) {
      box->hide();
      if (label) label->hide();
      continue;
    }
    grid->addWidget(box, row, 0);
    if (label) grid->addWidget(label, row, 1);
    // row counts only shown boxes, so hidden ones leave no gap in the grid.
    ++row;
  }
  // The label column takes any extra width.
  grid->setColumnStretch(1, 1);
  layout->addWidget(GroupBox1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  OKBtn = new QPushButton("OK", this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("Cancel", this);
  CancelBtn->setObjectName("CancelBtn");
  HelpBtn = new QPushButton("&Help", this);
  HelpBtn->setObjectName("HelpBtn");
  // A topic of zero or less hides Help.
  HelpBtn->setVisible(dialog.helpTopic > 0);
  for (QPushButton* b : {OKBtn, CancelBtn, HelpBtn}) buttons->addWidget(b);
  layout->addLayout(buttons);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  const int topic = dialog.helpTopic;
  connect(HelpBtn, &QPushButton::clicked, this, [this, topic] { ui_.ShowHelpTopic(topic); });
}

std::vector<bool> TOutputDlg::States() const {
  std::vector<bool> states;
  // A hidden box reports the checked value the choice was given, not the widget's state.
  for (size_t i = 0; i < Boxes.size(); ++i) states.push_back(choices_[i].hidden ? choices_[i].checked : Boxes[i]->isChecked());
  return states;
}

}  // namespace lexi
