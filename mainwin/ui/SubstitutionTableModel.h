#pragma once
// The substitutions grid of the lemmatization review as a table model over
// its rows: the word, its lemma, its length, its frequency and the word
// written backwards, the length and frequency centred, headings left empty.
#include <QAbstractTableModel>
#include <vector>

#include "mainwin/LemmaReview.h"

namespace lexi {

class SubstitutionTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  SubstitutionTableModel(std::vector<SubstitutionRow>& rows, QObject* parent = nullptr)
      : QAbstractTableModel(parent), rows_(rows) {}

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  // A heading click: the rows sorted by that column.
  void SortBy(int column);

 private:
  std::vector<SubstitutionRow>& rows_;
};

}  // namespace lexi
