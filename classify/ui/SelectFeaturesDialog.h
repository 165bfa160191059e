#pragma once
// "Selection criteria": how the features are selected (all, the n best by a
// statistic, none), with the class-balanced "Optimization". Created with the
// classification dialog, so its choices persist while that is open.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "classify/FeatureSelection.h"

namespace lexi {

class TSelectFeaturesDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TSelectFeaturesDlg(QWidget* parent = nullptr);

  QRadioButton* AllBtn = nullptr;     // "All"
  QRadioButton* SelectBtn = nullptr;  // "Select" (default)
  QRadioButton* NoneBtn = nullptr;    // "None"
  QSpinBox* NBFeatures = nullptr;     // 1..features in steps of 5, default 10
  QLabel* HighestLabel = nullptr;     // "highest values"
  QComboBox* OnStat = nullptr;        // "Global chi square", "Max chi-square", "Maxi biserial r"
  QCheckBox* isCycle2 = nullptr;      // "Optimization"
  // Hidden, keeping the states they are given.
  QCheckBox* isCycle = nullptr;       // "Cycle through classes"
  QCheckBox* isOptimize = nullptr;    // the second "Optimization"
  QSpinBox* ContrastPCT = nullptr;    // 0..100, default 10
  QPushButton* TestBtn = nullptr;     // "Test " + the method's name
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

  // Before each showing: the number's maximum and the test button's caption.
  void Prepare(int featureCount, const std::string& methodName);
  // The criteria the controls hold.
  SelectionCriteria Criteria() const;
  // The enabled state that follows "All" / "Select" / "None".
  void UpdateEnabled();
};

}  // namespace lexi
