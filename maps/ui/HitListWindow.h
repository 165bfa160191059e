#pragma once
// `THitDlg` "List of hits": the keyword records behind the selected cells
// of the heat map, one row each (record number, keyword, the group's value
// label, the record's text variable, and optionally one more variable of
// the data file), with the selected case's text and its keywords
// highlighted below. Made for one request, shown modally, then freed.
#include <QAbstractTableModel>
#include <QDialog>
#include <filesystem>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/UiServices.h"
#include "maps/HeatMapHits.h"

class QComboBox;
class QPushButton;
class QTableView;
class QTextEdit;

namespace lexi {

class DbfTable;

// What the hit list reads of the program.
struct HitListSource {
  HitTextSource text;
  std::string valueHeading;  // the crosstab's "With:" text: the cross variable's name, or "<variables>"
  DbfTable* table = nullptr;  // the data file
  bool caseSensitive = false;  // keywords are highlighted with the analysis's letter case rule
};

struct HitListHost {
  UiServices* ui = nullptr;
  std::filesystem::path settingsFile;  // the global settings file
  HitListSource source;
  std::vector<std::string> keywords;  // the selected keywords, highlighted in the text
  std::function<void(const std::string& title, const QTableView& grid)> saveTable;
  std::function<void(const std::string& title, const QTableView& grid)> printTable;
};

// The hit list's rows, read on demand: 100,000 hits need no widget per
// cell, and the additional variable is read from the data file only for
// the rows that are painted.
class HitListModel : public QAbstractTableModel {
 public:
  HitListModel(const HitListHost& host, const std::vector<HeatHit>& hits, QObject* parent);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // "" for none: four columns; else a fifth of that field.
  void SetExtraField(const std::string& name);
  const std::string& ExtraField() const { return extraName_; }
  // The additional field is a character, memo or blob field (not centred).
  bool ExtraIsText() const { return extraText_; }
  bool ExtraIsLong() const { return extraLong_; }
  Qt::Alignment Alignment(int column) const;
  // The cell's text (cp1252).
  std::string CellText(int row, int column) const;
  // Records of the data file read for the additional column so far.
  size_t RecordsRead() const { return reads_; }

 private:
  std::string ExtraText(int row) const;
  const HitListHost& host_;
  const std::vector<HeatHit>& hits_;
  std::string extraName_;
  int extraField_ = -1;
  bool extraText_ = false, extraLong_ = false, extraBlob_ = false;
  mutable std::unordered_map<uint32_t, std::string> extraCache_;  // by record number
  mutable size_t reads_ = 0;
};

class THitDlg : public QDialog {
  Q_OBJECT
 public:
  THitDlg(HitListHost host, std::vector<HeatHit> hits, QWidget* parent = nullptr);
  ~THitDlg() override;

  // Reads the settings: placement, maximised state, additional variable.
  void Initialize();
  void FormActivate();
  // The row's case text with the keywords highlighted; an error leaves the
  // view empty.
  void HitGridSelectCell(int row);
  void AddVarChange();
  Qt::Alignment HitGridGetAlignment(int column) const;
  void HitGridResize();
  void HitGridUpdateColumnSize();
  void SpeedButton11Click();  // save
  void SpeedButton10Click();  // print
  void SpeedButton6Click();   // close
  // Writes the settings.
  void FormDestroy() const;

  const std::vector<HeatHit>& Hits() const { return hits_; }
  const HitListModel& Model() const { return *model_; }

  QTableView* HitGrid = nullptr;
  QTextEdit* FMemo2 = nullptr;
  QComboBox* AddVar = nullptr;
  QPushButton* SpeedButton11 = nullptr;
  QPushButton* SpeedButton10 = nullptr;
  QPushButton* SpeedButton6 = nullptr;

 protected:
  void done(int result) override;
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillAddVar();
  void RefitVisibleRows();
  HitListHost host_;
  std::vector<HeatHit> hits_;
  HitListModel* model_ = nullptr;
  bool activated_ = false;
  bool written_ = false;
};

}  // namespace lexi
