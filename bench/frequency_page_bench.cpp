// "To exclusion list" on 10,000 selected words of a 100,000-word frequency
// table: one read and one write of a 20,000-line exclusion file, one sweep
// over the table's rows.
//   taskset -c 2 build/release/bench/frequency_page_bench [FOLDER]
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchUtil.h"
#include "engine/UiHelpers.h"
#include "mainwin/FrequencyPageRules.h"
#include "platform/TextFile.h"

int main(int argc, char** argv) {
  using namespace lexi;
  using lexi::bench::Clock;
  const std::filesystem::path folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path();
  SilentUiServices ui;
  RunState state{ui};
  char word[32];
  for (int i = 0; i < 100000; ++i) {
    std::snprintf(word, sizeof word, "WORD%06d", i);
    const int at = state.WordFreqList.Add(word);
    state.WordFreqList.SetValue(at, 1, 1 + i % 50);
    state.WordFreqList.SetValue(at, 2, 1);
  }
  state.Show = ShowMode::All;
  FillWordGrid(state);
  std::vector<std::string> exclusion;
  for (int i = 0; i < 20000; ++i) {
    std::snprintf(word, sizeof word, "STOP%06d", i);
    exclusion.push_back(word);
  }
  const std::filesystem::path file = folder / "bench_exclusion.EXC";
  WriteTextLines(file, exclusion);
  // Every tenth row selected, taken last row first as the command does.
  std::vector<int> rows;
  for (int r = 0; r < state.WordGrid.RowCount(); r += 10) rows.push_back(r);
  std::vector<std::string> words;
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    words.push_back(state.WordFreqList.Strings(state.WordGrid.WordIndex(*it)));

  const auto t0 = Clock::now();
  const std::vector<std::string> lines = AddWordsToExclusionFile(state, words, file.string(), false);
  const auto t1 = Clock::now();
  state.WordGrid.RemoveRows(rows);
  const auto t2 = Clock::now();
  std::printf("To exclusion list: %zu words into a %zu-line list: file %.1f ms, rows %.1f ms, total %.1f ms; "
              "%zu lines, %d rows left\n",
              words.size(), exclusion.size(), lexi::bench::Ms(t0, t1), lexi::bench::Ms(t1, t2),
              lexi::bench::Ms(t0, t2), lines.size(), state.WordGrid.RowCount());
  std::filesystem::remove(file);
  return 0;
}
