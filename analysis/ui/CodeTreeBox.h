#pragma once
// `CodeList`: the drop-down code tree of the retrieval dialog. A box over a
// tree of categories and codes (with their images; a code's description is
// its hint and first column, its two further texts the next columns).
// Choosing a code shows its name after the last "\"; choosing a category
// shows its first code (a category without codes leaves the box as it was).
#include <QComboBox>
#include <QStandardItemModel>
#include <QTreeView>
#include <vector>

#include "analysis/CodeProject.h"

namespace lexi {

class CodeTreeBox : public QComboBox {
  Q_OBJECT
 public:
  explicit CodeTreeBox(QWidget* parent = nullptr);

  // Replaces the tree (every item expanded); the box is emptied.
  void SetCodes(const std::vector<CodeItem>& codes);
  bool Empty() const { return model_->rowCount() == 0; }
  QStandardItemModel* Tree() const { return model_; }
  QTreeView* TreeView() const { return tree_; }
  // Chooses the item at index of the tree (as a click in the drop-down).
  void ChooseItem(const QModelIndex& index);

  void showPopup() override;

 signals:
  void CodeChosen();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QStandardItemModel* model_;
  QTreeView* tree_;
};

}  // namespace lexi
