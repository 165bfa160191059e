#pragma once
// The phrase grid (`PhraseGrid`) as a Qt item model over the phrase list:
// each cell is formatted only when a view asks for it, so a list of a
// million phrases costs no item per cell.
#include <QAbstractTableModel>

#include "mainwin/PhrasePageRules.h"

namespace lexi {

class PhraseTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit PhraseTableModel(const PhraseListState& list, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // The list changed: views read it anew.
  void Refill();

 private:
  const PhraseListState& list_;
};

}  // namespace lexi
