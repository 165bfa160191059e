#pragma once
// `TSelectCatDlg` ("Select categories"): the categories of another
// dictionary file with check boxes, for the user to tick the ones a merge
// imports. Created with the main window and filled anew for each merge.
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/CategoryTree.h"

namespace lexi {

class CategoryTreeModel;

class TSelectCatDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TSelectCatDlg(QWidget* parent = nullptr);
  ~TSelectCatDlg() override;

  // The file's lines without those holding "(", every item checked and
  // expanded. Throws FileError or CategoryTreeError (naming the file and
  // the line); the tree is then empty.
  void LoadCategories(const std::filesystem::path& fileName);
  // The same from category lines already read.
  void LoadCategories(const std::vector<std::string>& categoryLines, const std::string& fileName);
  // The full paths of the ticked items.
  std::unordered_set<std::string> CheckedPaths() const;
  CategoryTree& Tree() { return tree_; }
  CategoryTreeModel* Model() const { return model_; }

  // "Check all" / "Uncheck all".
  void SetAllChecked(bool checked);

  QLabel* Label1 = nullptr;  // "Put a check mark beside the categories to import:"
  QTreeView* ToStr = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* Expandall1 = nullptr;    // "Expand all"
  QAction* Collapseall1 = nullptr;  // "Collapse All"
  QAction* Checkall1 = nullptr;     // "Check all"
  QAction* Uncheckall1 = nullptr;   // "Uncheck all"
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

 private:
  CategoryTree tree_;
  CategoryTreeModel* model_ = nullptr;
};

}  // namespace lexi
