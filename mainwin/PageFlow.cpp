/*
 * Decides what a notebook page switch does and guards counts against overlapping work. counting_
 * and otherWork_ keep a count and another window's work from running together. NotebookDisabled
 * shares one depth counter so that nested scopes enable the notebook only once the outermost one
 * ends. A Close or Cancel asked for during a count requests a stop, is remembered, and is replayed
 * when the count ends.
 */
#include "mainwin/PageFlow.h"

#include <string>
#include <utility>

#include "engine/UiHelpers.h"

namespace lexi {

int PageHelpTopic(int page, int featurePage) {
  switch (page) {
    case kDictionariesPage: return 2;
    case kOptionsPage: return 3;
    case kFrequenciesPage: return 7;
    case kCrosstabPage: return 8;
    case kKwicPage: return 9;
    case kFeatureExtractionPage:
      // The feature page picks its topic by sub-page: 0 and 1 have topics, and any other gives 0.
      return featurePage == 0 ? kPhraseFinderHelpTopic : featurePage == 1 ? kVocabularyFinderHelpTopic : 0;
    default: return 0;
  }
}

namespace pageflow_impl {

// Disables the notebook for the scope of a count or another window's work;
// enables it again however the outermost such scope ends.
class NotebookDisabled {
 public:
  NotebookDisabled(const PageFlow::Window& window, int& depth) : window_(window), depth_(depth) {
    // Only the scope that raises the depth from 0 disables the notebook. A nested scope, taking
    // the depth from 1 to 2, only repaints.
    if (depth_++ == 0 && window_.SetNotebookEnabled) window_.SetNotebookEnabled(false);
    if (window_.Repaint) window_.Repaint();
  }
  ~NotebookDisabled() {
    // Runs on exceptions too, so the outermost scope re-enables the notebook however it ends.
    if (--depth_ == 0 && window_.SetNotebookEnabled) window_.SetNotebookEnabled(true);
    if (window_.Repaint) window_.Repaint();
  }
  NotebookDisabled(const NotebookDisabled&) = delete;
  NotebookDisabled& operator=(const NotebookDisabled&) = delete;

 private:
  const PageFlow::Window& window_;
  int& depth_;
};

}  // namespace pageflow_impl

PageFlow::PageFlow(RunState& state, Window window, CountFunction count)
    : state_(state), window_(std::move(window)), count_(std::move(count)) {}

void PageFlow::RunCount() {
  // Another window's work reads what a count would reset.
  if (counting_ || otherWork_ || !count_) return;
  counting_ = true;
  ++countsRun_;
  struct Reset {
    PageFlow& flow;
    // As a destructor this runs even when count_ throws, so counting_ is always cleared.
    ~Reset() {
      flow.counting_ = false;
      if (!flow.endingPending_) return;
      flow.endingPending_ = false;
      const Ending ending = flow.pendingEnding_;
      // counting_ is already false here, so the replayed RequestEnding acts instead of pending
      // again; Defer runs it later when the window provides one.
      PageFlow* self = &flow;
      auto act = [self, ending] { self->RequestEnding(ending); };
      if (flow.window_.Defer)
        flow.window_.Defer(act);
      else
        act();
    }
  } reset{*this};
  count_();
}

void PageFlow::PageChanged(int page) {
  switch (page) {
    case kFrequenciesPage:
      // Without a recount, only the last count's status is shown.
      if (state_.RecountNeeded) {
        pageflow_impl::NotebookDisabled busy(window_, disabledDepth_);
        RunCount();
      } else {
        SetInfoText(*state_.Ui, state_.LastCountStatus);
      }
      break;
    case kCrosstabPage:
      if (window_.CrosstabDisabled && window_.CrosstabDisabled()) {
        ShowErrorBox(*state_.Ui, std::string(kCrosstabDisabledText));
        // A disabled crosstab sends the user back to the dictionaries page without counting.
        if (window_.ShowPage) window_.ShowPage(kDictionariesPage);
        break;
      }
      {
        // The count runs between preparing the page and adjusting its sort items.
        pageflow_impl::NotebookDisabled busy(window_, disabledDepth_);
        Call(window_.PrepareCrosstabPage);
        if (state_.RecountNeeded) RunCount();
        Call(window_.AdjustCrosstabSortItems);
        if (!(window_.CrosstabReady && window_.CrosstabReady())) Call(window_.BuildCrosstab);
      }
      break;
    case kKwicPage: {
      {
        // The inner block ends the disabled scope before the list refresh.
        pageflow_impl::NotebookDisabled busy(window_, disabledDepth_);
        if (state_.RecountNeeded) RunCount();
      }
      // Not while a count fills the lists the refresh reads.
      if (!counting_) Call(window_.RefreshKwicList);
      break;
    }
    case kDictionariesPage:
    case kOptionsPage:
      // These pages refresh the viewer but do not count.
      if (state_.RecountNeeded) Call(window_.RefreshDictionaryViewer);
      if (page == kOptionsPage) Call(window_.ShowAnalysisPage);
      break;
    default:
      break;
  }
}

void PageFlow::RecountClicked(int page) {
  // Unlike a page change, this does not disable the notebook, and other pages ignore the click.
  if (counting_) return;
  if (page == kFrequenciesPage) {
    RunCount();
  } else if (page == kCrosstabPage) {
    RunCount();
    Call(window_.SortTableListChange);
  }
}

bool PageFlow::CountFromOtherWindow() {
  if (counting_ || otherWork_ || !count_) return false;
  // Uses the same guard as RunCount, so true means the count has run.
  pageflow_impl::NotebookDisabled busy(window_, disabledDepth_);
  RunCount();
  return true;
}

bool PageFlow::RunForOtherWindow(const std::function<void()>& work) {
  if (counting_ || otherWork_) return false;
  pageflow_impl::NotebookDisabled busy(window_, disabledDepth_);
  // Set after the notebook is disabled. reset is destroyed before busy, so the flag clears, even
  // on a throw, before the notebook is enabled again.
  otherWork_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{otherWork_};
  work();
  return true;
}

bool PageFlow::RequestEnding(Ending ending) {
  if (counting_) {
    // Replayed by RunCount's Reset once the count stops. For example, Close then Cancel keeps
    // Cancel, and Cancel then Close also keeps Cancel.
    state_.SetStopRequested(true);
    // A Cancel wins over a Close: it must not save.
    if (!endingPending_ || ending == Ending::Cancel) pendingEnding_ = ending;
    endingPending_ = true;
    return false;
  }
  Call(ending == Ending::Close ? window_.Close : window_.Cancel);
  return true;
}

}  // namespace lexi
