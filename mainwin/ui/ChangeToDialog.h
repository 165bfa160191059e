#pragma once
// `TChangeToDlg` ("Add Words/Phrases", "Add Categories"): the dialog through
// which words, phrases and categories enter the categorization dictionary
// by hand, over a copy of the category tree under "<ROOT>". It also picks
// the location and weight of one entry being changed, which the caller then
// files. It lives from start-up to shut-down; `CategoryLocation` (the
// location chosen last) and `ExistingEntries` are the session's.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeView>
#include <functional>
#include <string>

#include "mainwin/DictionaryCopy.h"

namespace lexi {

class CategoryTreeEditor;
class CategoryTreeModel;
class MainSession;

class TChangeToDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kHelpContext = 2;
  static constexpr int kHelpButtonContext = 30;
  TChangeToDlg(MainSession& session, CategoryTreeEditor& editor, QWidget* parent = nullptr);
  ~TChangeToDlg() override;

  // The main tree's font and line height, taken at every activation.
  std::function<QFont()> TreeFont;
  std::function<int()> TreeLineHeight;
  // The dictionary changed through the dialog: the main window shows the
  // tree's selection, the level box and its locks again.
  std::function<void()> Changed;

  // Add mode (several adds, or a single add with OK captioned "Add") or
  // change mode (addMode false: OK and Cancel, the caller files the entry).
  // Shown modally; returns the result.
  int ShowForm(bool addMode, bool singleAdd);
  // Change mode's start: the entry's word, weight and location.
  void PrepareChange(const std::string& word, const std::string& weight, const std::string& location);
  // The typed items and the weight (cp1252).
  std::string Text() const;
  std::string Weight() const;
  // The activation: the panels and caption for the chosen radio button, the
  // copy of the tree read from the dictionary file with the known entries,
  // the location selected, `FromStr` focused.
  void Activate();
  // The selected copy item's location into `CategoryLocation`.
  void StoreLocation();
  // The "&Add" button's work.
  void AddBtnClick();
  // Escape and the window's frame close as Cancel does, storing the
  // location.
  void reject() override;
  const DictionaryCopy& Copy() const { return copy_; }
  // Something was filed by "&Add" or "&X" in this showing (the text is
  // cleared then).
  bool AddedSomething() const { return added_; }

  QLabel* WordPanel = nullptr;  // "Words or phrases:"
  QLineEdit* FromStr = nullptr;
  QLabel* WeightLbl = nullptr;  // "&Weight:"
  QLineEdit* ToWeight = nullptr;
  QWidget* SpinButton1 = nullptr;
  QToolButton* SpinUp = nullptr;
  QToolButton* SpinDown = nullptr;
  QLabel* LocationLbl = nullptr;  // "&Location:"
  QTreeView* ToStr = nullptr;
  QWidget* CatPanel = nullptr;
  QLabel* AddLbl = nullptr;  // "Add:" ("Word:" in change mode)
  QRadioButton* MainCategory = nullptr;
  QRadioButton* Categories = nullptr;
  QRadioButton* Words = nullptr;
  QPushButton* AddBtn = nullptr;
  QPushButton* CloseBtn = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QPushButton* AddClose = nullptr;  // "&X"
  QPushButton* HelpBtn = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FromStrChanged();
  void LayoutForChoice();
  void SingleAddButtons();
  void Finish(int result);
  // Ctrl+W and Ctrl+C: true when the key was one of them.
  bool SwitchKey(const QKeyEvent& key);
  CategoryItem* SelectedCopyItem() const;

  MainSession& s_;
  CategoryTreeEditor& editor_;
  DictionaryCopy copy_;
  CategoryTreeModel* model_ = nullptr;
  bool addMode_ = true;
  bool singleAdd_ = false;
  bool added_ = false;
};

}  // namespace lexi
