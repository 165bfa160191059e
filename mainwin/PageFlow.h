#pragma once
// What the main window does when its page changes and when its bottom
// buttons are pressed, without the window: when the word count runs, what
// is disabled meanwhile, and what waits until a count has unwound.
//
// The count runs in the user-interface thread and lets window messages run
// while it counts. The notebook is disabled, and the flow refuses to start
// a second count while one runs; Close, the window's close box and Cancel
// only request Stop during a count and act once it has returned, so
// nothing the count uses is freed under it.
#include <functional>
#include <string_view>

#include "engine/RunState.h"

namespace lexi {

// The notebook's pages, by index.
enum NotebookPage : int {
  kDictionariesPage = 0,
  kOptionsPage = 1,
  kFrequenciesPage = 2,
  kCrosstabPage = 3,
  kKwicPage = 4,
  kTextRetrievalPage = 5,
  kFeatureExtractionPage = 6,
  kInfoPage = 7,
};

inline constexpr std::string_view kCrosstabDisabledText = "Crosstabulation disabled";

// Help topics of the main window that F1 opens: the bottom panel's, the
// "Edit" button's (the text editor's own), and the two pages of "Feature
// Extraction".
inline constexpr int kBottomPanelHelpTopic = 1;
inline constexpr int kTextEditorHelpTopic = 35;
inline constexpr int kPhraseFinderHelpTopic = 440;
inline constexpr int kVocabularyFinderHelpTopic = 580;
// The help topic of a notebook page; on "Feature Extraction" that of its
// inner page (0 "Phrase Finder", 1 "Vocabulary Finder"). 0: the page has
// none.
int PageHelpTopic(int page, int featurePage);

class PageFlow {
 public:
  // What the flow asks of the window. Hooks left empty do nothing.
  struct Window {
    std::function<void(bool)> SetNotebookEnabled;
    // Shows a page (its change runs PageChanged again).
    std::function<void(int)> ShowPage;
    std::function<void()> Repaint;
    // "Disable crosstab and cluster (faster)" is ticked.
    std::function<bool()> CrosstabDisabled;
    // The crosstab is built and current (`CrosstabReady`), and builds it.
    std::function<bool()> CrosstabReady;
    std::function<void()> BuildCrosstab;
    // The Crosstab page opens: its option boxes shown by the rules, the
    // table sorted by keyword (`KeywordFreqList` sorted).
    std::function<void()> PrepareCrosstabPage;
    // The Crosstab page after the count: the table sort box's items.
    std::function<void()> AdjustCrosstabSortItems;
    // The table rebuilt in the order of its sort box (Recount on the page).
    std::function<void()> SortTableListChange;
    // Page 4 after its count: the key-word-in-context dialog's word list
    // refreshed.
    std::function<void()> RefreshKwicList;
    // Pages 0 and 1 with a recount pending: the dictionary viewer's set-up.
    std::function<void()> RefreshDictionaryViewer;
    // Page 1: its "Analysis" sub-page is shown.
    std::function<void()> ShowAnalysisPage;
    // Runs f once the current event has been handled.
    std::function<void(std::function<void()>)> Defer;
    // The two endings, done at once (no count runs).
    std::function<void()> Close;
    std::function<void()> Cancel;
  };
  // Runs the word count for the first text variable, fills the frequency
  // table and applies the option changes the count returns.
  using CountFunction = std::function<void()>;

  PageFlow(RunState& state, Window window, CountFunction count);

  // The notebook shows `page` (TForm1.NotebookPageChanged).
  void PageChanged(int page);
  // "Recount" on the shown page: on Frequencies a count, on Crosstab a
  // count and a new crosstab, elsewhere nothing.
  void RecountClicked(int page);

  // A count asked for by another window (the dendrogram window's page
  // change): the notebook disabled meanwhile, nothing when a count runs
  // already. True when a count ran.
  bool CountFromOtherWindow();
  // Work of another window that reads the count's results and pumps events
  // (the dendrogram window's clustering): the notebook disabled and no
  // count started meanwhile. False, and nothing run, when a count or other
  // work runs already.
  bool RunForOtherWindow(const std::function<void()>& work);

  enum class Ending { Close, Cancel };
  // Close (the button or the close box) or Cancel. Returns true when it
  // was done at once; during a count it sets StopRequested, and the ending
  // follows once the count has returned (false).
  bool RequestEnding(Ending ending);

  // A count is running.
  bool Counting() const { return counting_; }
  // A count or another window's work is running.
  bool Busy() const { return counting_ || otherWork_; }
  // Counts run so far.
  int CountsRun() const { return countsRun_; }

 private:
  // Runs the count unless one is running (a second request is ignored).
  void RunCount();
  void Call(const std::function<void()>& f) const {
    if (f) f();
  }

  RunState& state_;
  Window window_;
  CountFunction count_;
  bool counting_ = false;
  bool otherWork_ = false;
  int disabledDepth_ = 0;  // nested scopes that keep the notebook disabled
  int countsRun_ = 0;
  bool endingPending_ = false;
  Ending pendingEnding_ = Ending::Close;
};

}  // namespace lexi
