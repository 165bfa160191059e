#pragma once
// `THeatmapScaleDlg` "Heatmap Scale Limits": the minimum and the maximum of
// the heat map's value range. Made once and reused by every heat map.
#include <QDialog>

#include "engine/UiServices.h"

class QLineEdit;
class QPushButton;

namespace lexi {

class THeatmapScaleDlg : public QDialog {
  Q_OBJECT
 public:
  THeatmapScaleDlg(UiServices& ui, QWidget* parent = nullptr);

  QLineEdit* FromXEdit = nullptr;  // "Minimum value:"
  QLineEdit* ToXEdit = nullptr;    // "Maximum value:"
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

  // Both boxes with 2 decimals (the boxes take no minus sign).
  void SetRange(double minimum, double maximum);
  double Minimum() const;
  double Maximum() const;
  // "Ok": accepted only when the maximum is greater than the minimum.
  void ElPopupButton1Click();

 private:
  UiServices& ui_;
};

}  // namespace lexi
