#pragma once
// "Review Lemmatization": the words the last count's lemmatizer changed,
// and the user's exception list of the language, which the user keeps
// here: a word kept invariant, another lemma for a word, entries deleted,
// the list saved. Created for one showing and freed after it.
#include <QAction>
#include <QDialog>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/UiServices.h"
#include "mainwin/LemmaReview.h"

namespace lexi {

class SubstitutionTableModel;

class TTestLemDLG : public QDialog {
  Q_OBJECT
 public:
  // `language` (cp1252) is the lemmatization list's text; `saved` runs
  // after every save (the main window's option handler).
  TTestLemDLG(const std::filesystem::path& programFolder, const std::string& language,
              const std::filesystem::path& tempFolder, UiServices& ui, std::function<void()> saved,
              QWidget* parent = nullptr);
  ~TTestLemDLG() override;

  LemmaReview& Review() { return *review_; }

  QTabWidget* Notebook = nullptr;  // "Substituted words", "Exception list"
  QTableView* Grid1 = nullptr;
  QMenu* GridPopup = nullptr;
  QAction* KeepInvariant1 = nullptr;  // "Keep invariant"
  QAction* Substitute1 = nullptr;     // "Substitute with..."
  QPushButton* CloseBtn1 = nullptr;   // "Close editor" (substitutions page)
  QListWidget* ExList = nullptr;
  QToolButton* DelExcBtn = nullptr;
  QToolButton* SpeedButton5 = nullptr;  // add
  QToolButton* SaveExcBtn = nullptr;
  QPushButton* CloseBtn2 = nullptr;   // "Close editor" (exception page)

  // Asks for one exception, "Original:" filled with `word` (cp1252).
  void AddEntry(const std::string& word);
  void KeepInvariantClick();
  void SubstituteClick();
  void DelExcBtnClick();
  void SaveExcBtnClick();
  // Save enabled while modified, delete while an entry is selected or
  // focused.
  void RefreshButtons();

  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Build();
  void ShowList();
  // The word of the grid's selected row (cp1252), empty without one.
  std::string SelectedWord() const;

  std::unique_ptr<LemmaReview> review_;
  SubstitutionTableModel* model_ = nullptr;
};

}  // namespace lexi
