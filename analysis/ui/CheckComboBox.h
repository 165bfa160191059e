#pragma once
// A drop-down check list: a box that shows its checked items as
// "[first,second]" and drops down a list of check boxes that stays open
// while items are ticked.
#include <QComboBox>
#include <QStandardItemModel>
#include <string>
#include <vector>

namespace lexi {

class CheckComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit CheckComboBox(QWidget* parent = nullptr);

  // Replaces the items, all unchecked.
  void SetItems(const std::vector<std::string>& items);
  std::vector<std::string> Items() const;
  bool IsChecked(int row) const;
  void SetChecked(int row, bool checked);
  int CheckedCount() const;
  std::vector<std::string> CheckedItems() const;
  // "[" + the checked items joined by "," + "]".
  QString CheckedText() const;
  // The list drops down at the box's width less widthLess, with one row
  // per item of rowHeight (0: as many rows and as high as the style's own).
  void SetDropDown(int widthLess, int rowHeight);

  void showPopup() override;

 signals:
  void CheckedChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowText();
  QStandardItemModel* model_;
  int widthLess_ = 0;
  int rowHeight_ = 0;
};

}  // namespace lexi
