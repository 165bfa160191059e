#pragma once
// `TSuggestDlg` ("Suggested words"): the suggestion run's results on two
// pages, "Synonyms" (`Suggestions`) and "Inflected Forms" (`Suggestions2`),
// each an outline with check boxes; the ticked words are added to the
// categorization dictionary under their heading's category. Created at
// start-up, shown without being modal.
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <array>
#include <functional>
#include <string>

#include "engine/SuggestWords.h"
#include "engine/UiServices.h"

namespace lexi {

class OutlineView;

inline constexpr int kSuggestHelpTopic = 48;
inline constexpr const char* kSuggestCaption = "Suggested words";

class TSuggestDlg : public QDialog {
  Q_OBJECT
 public:
  struct Hooks {
    // The suggestion run; started is called when the pages start to fill.
    std::function<SuggestResult(const std::function<void()>& started)> Suggest;
    // `TForm1.AddInclusionWord` (word, category path): true when added.
    std::function<bool(const std::string& word, const std::string& category)> AddInclusionWord;
    std::function<bool()> SaveTreeAndSetLevelLimit;
    // "Disable English thesaurus" is ticked.
    std::function<bool()> NoThesaurus;
    // "View definition" is ticked, and the definitions window showing a word.
    std::function<bool()> ViewDefinition;
    std::function<void(const std::string& word)> ShowDefinition;
  };
  TSuggestDlg(UiServices& ui, Hooks hooks, QWidget* parent = nullptr);

  // `SuggestWords`: empties both pages, runs the search and shows what it
  // found (the dialog shows itself when the run starts).
  void SuggestWords();
  bool Running() const { return running_; }

  QTabWidget* Pages = nullptr;
  OutlineView* Suggestions = nullptr;   // "Synonyms"
  OutlineView* Suggestions2 = nullptr;  // "Inflected Forms"
  QPushButton* AddBtn = nullptr;
  QPushButton* CloseBtn = nullptr;
  QPushButton* StopBtn = nullptr;
  QPushButton* RefreshBtn = nullptr;

  // The ticked words of each page.
  int Count(int page) const { return counts_[static_cast<size_t>(page)]; }
  void AddBtnClick();
  void CloseBtnClick();
  // A click on a page or its tree.
  void PageClicked();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  OutlineView* Tree(int page) const { return page == 0 ? Suggestions : Suggestions2; }
  void Fill(OutlineView* view, const std::vector<SuggestionHeading>& headings);
  void ItemChecked(int page, int index);
  void EmptyTrees();
  bool MayClose();
  bool AgreeToClose();
  UiServices& ui_;
  Hooks hooks_;
  std::array<int, 2> counts_{0, 0};
  bool running_ = false;
  bool closing_ = false;
};

// `TDictNotFound` ("Dictionary not found!"): the notice of a missing
// spelling dictionary, its panel set by the speller's set-up.
class TDictNotFound : public QDialog {
  Q_OBJECT
 public:
  TDictNotFound(UiServices& ui, QWidget* parent = nullptr);
  void SetPanelText(const std::string& text);
  QLabel* Panel = nullptr;
  QLabel* Label1 = nullptr;  // "To obtain this dictionary file, visit our web site at:"
  QLabel* Link = nullptr;
  QPushButton* OkBtn = nullptr;

 private:
  UiServices& ui_;
};

// The help page on where spelling dictionaries come from.
inline constexpr int kSpellingDictionariesHelpTopic = 481;

}  // namespace lexi
