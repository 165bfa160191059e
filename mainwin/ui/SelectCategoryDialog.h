#pragma once
// `TSelectCategoryDlg` ("Select category"): the dictionary's categories,
// with "<ROOT>" first for the top level, to choose where words go. The tree
// is a copy of its own, read from the dictionary file again whenever the
// dictionary changed since it was last shown; the choice is kept as
// `ChosenCategory` and selected again the next time.
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <functional>

#include "engine/CategoryTree.h"

namespace lexi {

class CategoryTreeModel;
class MainSession;

class TSelectCategoryDlg : public QDialog {
  Q_OBJECT
 public:
  TSelectCategoryDlg(MainSession& session, QWidget* parent = nullptr);
  ~TSelectCategoryDlg() override;

  // The main tree's font and line height, taken on activation.
  std::function<QFont()> TreeFont;
  std::function<int()> TreeLineHeight;

  // Activation: the look, the tree reloaded when the dictionary changed, the
  // last choice selected. False after a dictionary that cannot be read was
  // reported (the dialog is then not shown).
  bool Activate();
  // Activate, then shown modally.
  int exec() override;

  QLabel* Label1 = nullptr;  // "Move words to the following category:"
  QTreeView* CatTree = nullptr;
  QMenu* TreeMenu = nullptr;  // "Expand all", "Collapse All"
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  const CategoryTree& Choices() const { return choices_; }

 private:
  void OkClick();
  void SelectionChanged();
  MainSession& s_;
  CategoryTree choices_;
  CategoryTreeModel* model_ = nullptr;
};

}  // namespace lexi
