#pragma once
// The dictionary information dialog ("Information"): the description of
// the dictionary and its lock boxes, a view over the session's TDictInfo.
// It opens on its first page and, when it closes, writes what it shows back
// into the information and saves the information file (without the open
// folders).
#include <QCheckBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QTabWidget>

#include "engine/AnalysisOptions.h"
#include "engine/DictionaryInfo.h"

namespace lexi {

class DictInfoDialog : public QDialog {
  Q_OBJECT
 public:
  DictInfoDialog(TDictInfo& info, const AnalysisOptions& options, QWidget* parent = nullptr);

  QTabWidget* Notebook = nullptr;        // "Description", "Lock options"
  QCheckBox* ShowCB = nullptr;           // "Show dictionary description upon opening"
  QPlainTextEdit* Memo = nullptr;        // the description
  // "Changes:"
  QCheckBox* ExclusionCB = nullptr;      // "Prevent changes to exclusion list"
  QCheckBox* InclusionCB = nullptr;      // "Prevent changes to categorization dictionary (inclusion list)"
  // "Dictionary page:"
  QCheckBox* StemmingCB = nullptr;       // "Stemming"
  QCheckBox* ExclusionListCB = nullptr;  // "Exclusion list"
  QCheckBox* IncludeLevelCB = nullptr;   // "Level of analysis"
  QCheckBox* OverlapCB = nullptr;        // "Overlap"
  QCheckBox* CategoryOnlyCB = nullptr;   // "Categories only"
  // "Options page:"
  QCheckBox* ExcludeWordCB = nullptr;    // "Exclude words equal to category name"
  QCheckBox* ProcessNumericCB = nullptr; // "Inclusion of numeric characters"
  QCheckBox* ValidCharCB = nullptr;      // "Valid characters"
  QCheckBox* CaseSensitiveCB = nullptr;  // "Case sensitivity"

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ShowInfo();
  void StoreInfo();
  TDictInfo& info_;
  const AnalysisOptions& options_;
};

}  // namespace lexi
