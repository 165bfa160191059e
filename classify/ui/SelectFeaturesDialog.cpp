/*
 * Builds the "Selection criteria" dialog and turns its controls into a SelectionCriteria. A radio
 * group picks the mode: "Select" enables the count, the statistic and the cycle box, while "None"
 * disables Test. Prepare is called before each showing to bound the count by the number of
 * features and to rename Test. isCycle, isOptimize, ContrastPCT and Test start hidden, yet
 * Criteria still reads their states.
 */
#include "classify/ui/SelectFeaturesDialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QVBoxLayout>

#include "engine/ui/QtText.h"

namespace lexi {

TSelectFeaturesDlg::TSelectFeaturesDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Selection criteria");
  setObjectName("SelectFeaturesDlg");
  AllBtn = new QRadioButton("All", this);
  SelectBtn = new QRadioButton("Select", this);
  NoneBtn = new QRadioButton("None", this);
  // The group makes the three radio buttons exclusive, and "Select" is checked to start.
  auto* how = new QButtonGroup(this);
  for (QRadioButton* b : {AllBtn, SelectBtn, NoneBtn}) how->addButton(b);
  SelectBtn->setChecked(true);
  NBFeatures = new QSpinBox(this);
  NBFeatures->setObjectName("NBFeatures");
  // The maximum of 100 holds only until Prepare replaces it with the feature count.
  NBFeatures->setRange(1, 100);
  NBFeatures->setSingleStep(5);
  NBFeatures->setValue(10);
  HighestLabel = new QLabel("highest values", this);
  OnStat = new QComboBox(this);
  OnStat->setObjectName("OnStat");
  OnStat->addItems({"Global chi square", "Max chi-square", "Maxi biserial r"});
  isCycle2 = new QCheckBox("Optimization", this);
  isCycle2->setObjectName("isCycle2");
  isCycle = new QCheckBox("Cycle through classes", this);
  isCycle->setObjectName("isCycle");
  isOptimize = new QCheckBox("Optimization", this);
  isOptimize->setObjectName("isOptimize");
  ContrastPCT = new QSpinBox(this);
  ContrastPCT->setObjectName("ContrastPCT");
  ContrastPCT->setRange(0, 100);
  ContrastPCT->setValue(10);
  TestBtn = new QPushButton("Test", this);
  TestBtn->setObjectName("TestBtn");
  // Hidden controls still keep whatever states they are given, and Criteria copies them.
  for (QWidget* w : std::initializer_list<QWidget*>{isCycle, isOptimize, ContrastPCT, TestBtn}) w->hide();

  auto* grid = new QGridLayout;
  grid->addWidget(AllBtn, 0, 0);
  grid->addWidget(SelectBtn, 1, 0);
  grid->addWidget(NBFeatures, 1, 1);
  grid->addWidget(HighestLabel, 1, 2);
  grid->addWidget(OnStat, 2, 1, 1, 2);
  grid->addWidget(isCycle2, 3, 1, 1, 2);
  grid->addWidget(isCycle, 4, 1, 1, 2);
  grid->addWidget(isOptimize, 5, 1);
  grid->addWidget(ContrastPCT, 5, 2);
  grid->addWidget(NoneBtn, 6, 0);
  auto* buttons = new QDialogButtonBox(this);
  OKBtn = buttons->addButton(QDialogButtonBox::Ok);
  CancelBtn = buttons->addButton(QDialogButtonBox::Cancel);
  // As an action-role button, Test emits neither accepted nor rejected, so pressing it leaves the
  // dialog open.
  buttons->addButton(TestBtn, QDialogButtonBox::ActionRole);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // toggled fires for both the button turning off and the one turning on, so UpdateEnabled runs
  // twice per switch with the same result.
  for (QRadioButton* b : {AllBtn, SelectBtn, NoneBtn}) connect(b, &QRadioButton::toggled, this, [this] { UpdateEnabled(); });
  // "Cycle through classes" and "Optimization" exclude each other.
  connect(isCycle, &QCheckBox::toggled, this, [this](bool on) {
    if (on) isCycle2->setChecked(false);
  });
  connect(isCycle2, &QCheckBox::toggled, this, [this](bool on) {
    if (on) isCycle->setChecked(false);
  });
  setTabOrder(AllBtn, SelectBtn);
  setTabOrder(SelectBtn, NBFeatures);
  setTabOrder(NBFeatures, OnStat);
  setTabOrder(OnStat, isCycle2);
  // The hidden controls stay out of the tab chain.
  setTabOrder(isCycle2, NoneBtn);
  UpdateEnabled();
}

void TSelectFeaturesDlg::Prepare(int featureCount, const std::string& methodName) {
  // std::max keeps the range at least 1..1 when featureCount is 0 or less. QSpinBox lowers a
  // larger value, e.g. 10 becomes 4 with 4 features.
  NBFeatures->setMaximum(std::max(1, featureCount));
  TestBtn->setText(ToQString("Test " + methodName));
  UpdateEnabled();
}

void TSelectFeaturesDlg::UpdateEnabled() {
  const bool select = SelectBtn->isChecked();
  // isCycle2 is left out of this list, so it stays enabled under "All" and "None".
  for (QWidget* w : std::initializer_list<QWidget*>{NBFeatures, HighestLabel, OnStat, isCycle}) w->setEnabled(select);
  // Test is enabled for "All" and "Select".
  TestBtn->setEnabled(!NoneBtn->isChecked());
}

SelectionCriteria TSelectFeaturesDlg::Criteria() const {
  SelectionCriteria c;
  // "Select" is the fallback, including when no radio button is checked.
  c.How = AllBtn->isChecked()    ? SelectionCriteria::Mode::All
          : NoneBtn->isChecked() ? SelectionCriteria::Mode::None
                                 : SelectionCriteria::Mode::Select;
  c.Count = NBFeatures->value();
  // The statistic follows the order of OnStat's items; an index of -1 becomes 0, the first
  // statistic.
  c.By = static_cast<SelectionCriteria::Statistic>(std::max(0, OnStat->currentIndex()));
  c.CycleThroughClasses = isCycle->isChecked();
  // Optimization comes from isCycle2, the visible box, and ContrastOptimization from the hidden
  // isOptimize.
  c.Optimization = isCycle2->isChecked();
  c.ContrastOptimization = isOptimize->isChecked();
  c.ContrastPercent = ContrastPCT->value();
  return c;
}

}  // namespace lexi
