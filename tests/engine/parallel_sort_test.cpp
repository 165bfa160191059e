#include "engine/ParallelSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>
#include <random>
#include <string>
#include <vector>

namespace lexi {
namespace parallel_sort_test {

// Any number of parts gives std::sort's result: sizes above the size that
// starts threads, with parts that do not divide the size; and, as edge
// checks of the sort that stays on the calling thread, empty, one element,
// a size below the threshold and a single part.
TEST(ParallelSort, GivesTheResultOfOneSort) {
  struct Case {
    size_t size;
    int parts;
  };
  const Case cases[] = {{kParallelSortMinimum, 2}, {100003, 3}, {100003, 8}, {70001, 5}, {70001, 16},
                        // on the calling thread only
                        {0, 4}, {1, 4}, {1000, 4}, {70001, 1}};
  for (const Case& c : cases) {
    std::mt19937_64 rng(c.size + static_cast<size_t>(c.parts));
    // Distinct keys (a strict total order): the pair (value, position).
    std::vector<std::pair<uint32_t, size_t>> items;
    for (size_t i = 0; i < c.size; ++i) items.emplace_back(static_cast<uint32_t>(rng() % 5000), i);
    auto expected = items;
    std::sort(expected.begin(), expected.end());
    ParallelSort(items.begin(), items.end(), std::less<>(), c.parts);
    EXPECT_EQ(items, expected) << c.size << " in " << c.parts;
  }
}

// Texts with many repeats, with a comparison that reads them: the parts
// are merged into one order.
TEST(ParallelSort, SortsTextsWithRepeats) {
  std::mt19937 rng(3);
  std::vector<std::string> texts;
  for (int i = 0; i < 90000; ++i) texts.push_back(std::string(1 + rng() % 12, static_cast<char>('a' + rng() % 4)));
  auto expected = texts;
  std::sort(expected.begin(), expected.end());
  ParallelSort(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) { return a < b; }, 6);
  EXPECT_EQ(texts, expected);
}

// Sorted runs of any lengths (empty ones too) merge into one sorted
// range; of equal keys, those of the earlier run come first.
TEST(ParallelSort, MergesSortedRunsStably) {
  const std::vector<std::vector<size_t>> runLengths = {
      {}, {5}, {3, 0, 4}, {1, 1, 1, 1, 1}, {40000, 30000, 1, 25000}, {70000, 10, 0, 9000, 33}};
  for (const auto& lengths : runLengths) {
    std::mt19937 rng(static_cast<unsigned>(lengths.size()));
    // (key, run): ordered by key only, so the run shows the stability.
    std::vector<std::pair<int, size_t>> items;
    std::vector<size_t> ends{0};
    for (size_t r = 0; r < lengths.size(); ++r) {
      const size_t from = items.size();
      for (size_t k = 0; k < lengths[r]; ++k) items.emplace_back(static_cast<int>(rng() % 1000), r);
      std::sort(items.begin() + static_cast<std::ptrdiff_t>(from), items.end());
      ends.push_back(items.size());
    }
    auto expected = items;
    std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<decltype(items.begin())> bounds;
    for (const size_t e : ends) bounds.push_back(items.begin() + static_cast<std::ptrdiff_t>(e));
    MergeSortedRuns(bounds, [](const auto& a, const auto& b) { return a.first < b.first; });
    EXPECT_EQ(items, expected) << ::testing::PrintToString(lengths);
  }
}

// A comparison that throws on one of the part threads: the exception
// reaches the caller, and no thread still compares once it has.
TEST(ParallelSort, AComparisonThatThrowsInAPartReachesTheCaller) {
  for (const int nth : {1, 5000}) {
    std::vector<uint32_t> items(100000);
    std::mt19937 rng(static_cast<unsigned>(nth));
    for (uint32_t& v : items) v = static_cast<uint32_t>(rng());
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> partCalls{0}, comparing{0};
    auto less = [&](uint32_t a, uint32_t b) {
      ++comparing;
      const bool throws = std::this_thread::get_id() != caller && ++partCalls == nth;
      --comparing;
      if (throws) throw std::runtime_error("comparison failed");
      return a < b;
    };
    EXPECT_THROW(ParallelSort(items.begin(), items.end(), less, 4), std::runtime_error) << nth;
    EXPECT_EQ(comparing.load(), 0) << nth;
    EXPECT_GE(partCalls.load(), nth);
  }
}

// Hundreds of runs in a large range, more than there are cores: each round
// shares its merges among the threads and the result is one stable order.
TEST(ParallelSort, MergesHundredsOfRuns) {
  std::mt19937 rng(11);
  std::vector<std::pair<int, size_t>> items;
  std::vector<size_t> ends{0};
  for (size_t r = 0; r < 300; ++r) {
    const size_t from = items.size();
    for (size_t k = 0, n = 200 + rng() % 100; k < n; ++k) items.emplace_back(static_cast<int>(rng() % 500), r);
    std::sort(items.begin() + static_cast<std::ptrdiff_t>(from), items.end());
    ends.push_back(items.size());
  }
  ASSERT_GE(items.size(), kParallelSortMinimum);
  auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
  auto expected = items;
  std::stable_sort(expected.begin(), expected.end(), byKey);
  std::vector<decltype(items.begin())> bounds;
  for (const size_t e : ends) bounds.push_back(items.begin() + static_cast<std::ptrdiff_t>(e));
  MergeSortedRuns(bounds, byKey);
  EXPECT_EQ(items, expected);
}

}  // namespace parallel_sort_test
}  // namespace lexi
