#pragma once
// `TRuleEditor` ("Rule Editor"): builds the rule entries of the
// categorization dictionary from form fields, stores them under a category
// picked in a copy of the tree, and reads a rule back for editing. Made for
// each use and freed afterwards.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeView>
#include <functional>
#include <string>

#include "mainwin/DictionaryCopy.h"
#include "mainwin/RuleForm.h"

namespace lexi {

class CategoryTreeEditor;
class CategoryTreeModel;
class MainSession;

class TRuleEditor : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kHelpContext = 560;
  // selectedPath: the full path of the main tree's selected item (empty for
  // none); the copy selects its category.
  TRuleEditor(MainSession& session, CategoryTreeEditor& editor, std::string selectedPath, QWidget* parent = nullptr);
  ~TRuleEditor() override;

  std::function<QFont()> TreeFont;
  // A rule was added in add mode: the main window shows the tree again.
  std::function<void()> Changed;

  // Edit mode: OK and Cancel; the rule is read into the fields and the
  // caller stores `RuleLine` under `RuleLocation` after OK.
  bool EditMode = false;
  // `TRuleEditor.RuleToForm`.
  void RuleToForm(const std::string& line);
  // `TRuleEditor.ClearForm`.
  void ClearForm();
  // The fields as they stand.
  RuleForm Form() const;
  // Runs the first activation when it has not run, then shows modally.
  int exec() override;
  void Activate();
  // Add or OK.
  void AddClick();

  std::string RuleLine;
  std::string RuleLocation;

  QLineEdit* NameStr = nullptr;
  QComboBox* Token1 = nullptr;
  QComboBox* Token2 = nullptr;
  QComboBox* Token3 = nullptr;
  QLabel* TermLabels[3] = {};  // "Term 1:" .. "Term 3:" above the term boxes
  QComboBox* Operator1 = nullptr;
  QComboBox* Operator2 = nullptr;
  QComboBox* Operator3 = nullptr;
  QCheckBox* IsSecond = nullptr;
  QPushButton* Button1 = nullptr;  // "More »" / "« Less"
  QComboBox* ConditionStr = nullptr;
  QLabel* DistanceLbl = nullptr;  // "Distance:"
  QSpinBox* NbWords = nullptr;
  QLineEdit* ToWeight = nullptr;
  QToolButton* SpinUp = nullptr;
  QToolButton* SpinDown = nullptr;
  QWidget* SpinButton1 = nullptr;
  QTreeView* ToStr = nullptr;
  QPushButton* AddBtn = nullptr;
  QPushButton* CloseBtn = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QPushButton* AddClose = nullptr;  // "&X"

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildFields();
  void FieldsChanged();
  void ShowSecond(bool on);
  QComboBox* TokenBox(const char* name);
  void Refuse(const RuleRefusal& refusal);

  MainSession& s_;
  CategoryTreeEditor& editor_;
  std::string selectedPath_;
  std::string ownName_;
  DictionaryCopy copy_;
  CategoryTreeModel* model_ = nullptr;
  bool needsInit_ = true;
};

}  // namespace lexi
