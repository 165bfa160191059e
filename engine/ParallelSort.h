#pragma once
// Sorting a large array on several cores, with exactly the result of one
// std::sort under the same order: the parts are sorted side by side and
// merged, and a strict total order (no two elements equivalent) leaves one
// possible result. With equivalent elements, their order among themselves
// may differ from std::sort's, as it may between library versions.
#include <algorithm>
#include <cstddef>
#include <future>
#include <iterator>
#include <system_error>
#include <vector>

namespace lexi {

// The cores this process may run on (taskset is honoured), at least 1.
int UsableCores();

// Below this many elements a sort stays on the calling thread: starting
// threads would cost more than they save.
inline constexpr size_t kParallelSortMinimum = 65536;

// Merges the sorted runs [bounds[i], bounds[i + 1]) into one sorted range
// (a stable merge: of equivalent elements, those of an earlier run come
// first), neighbours two by two; when the range is large, the merges of
// one round are shared among at most UsableCores() threads (the calling
// thread one of them), however many runs there are.
template <class It, class Less>
void MergeSortedRuns(const std::vector<It>& bounds, Less less) {
  if (bounds.size() < 3) return;
  const size_t runs = bounds.size() - 1;
  const bool large = static_cast<size_t>(std::distance(bounds.front(), bounds.back())) >= kParallelSortMinimum;
  const size_t cores = large ? static_cast<size_t>(std::max(1, UsableCores())) : 1;
  for (size_t width = 1; width < runs; width *= 2) {
    std::vector<size_t> starts;
    for (size_t i = 0; i + width < runs; i += 2 * width) starts.push_back(i);
    const size_t threads = std::min(cores, starts.size());
    // Thread t merges the pairs t, t + threads, ... of the round.
    auto mergeShare = [&, width, threads](size_t t) {
      for (size_t k = t; k < starts.size(); k += threads) {
        const size_t i = starts[k];
        std::inplace_merge(bounds[i], bounds[i + width], bounds[std::min(i + 2 * width, runs)], less);
      }
    };
    std::vector<std::future<void>> merges;
    for (size_t t = 1; t < threads; ++t) {
      try {
        merges.push_back(std::async(std::launch::async, mergeShare, t));
      } catch (const std::system_error&) {
        mergeShare(t);  // no thread to be had: this one merges the share
      }
    }
    mergeShare(0);
    for (std::future<void>& m : merges) m.get();
  }
}

// Sorts [first, last) by less in up to `parts` parts at once (the calling
// thread sorts one), then merges them. A thread that cannot be started
// leaves its part to the calling thread.
template <class It, class Less>
void ParallelSort(It first, It last, Less less, int parts) {
  const auto n = static_cast<size_t>(std::distance(first, last));
  if (parts < 2 || n < kParallelSortMinimum) {
    std::sort(first, last, less);
    return;
  }
  const auto p = static_cast<size_t>(parts);
  std::vector<It> bounds;
  bounds.reserve(p + 1);
  for (size_t i = 0; i <= p; ++i) bounds.push_back(first + static_cast<std::ptrdiff_t>(n * i / p));
  {
    std::vector<std::future<void>> sorts;
    for (size_t i = 1; i < p; ++i) {
      auto part = [&, i] { std::sort(bounds[i], bounds[i + 1], less); };
      try {
        sorts.push_back(std::async(std::launch::async, part));
      } catch (const std::system_error&) {
        part();
      }
    }
    std::sort(bounds[0], bounds[1], less);
    for (std::future<void>& s : sorts) s.get();
  }
  MergeSortedRuns(bounds, less);
}

}  // namespace lexi
