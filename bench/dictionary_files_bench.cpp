// Opens, walks and saves a large categorization dictionary, and adds words
// to a large exclusion list.
//
//   dictionary_files_bench [CATEGORIES] [ENTRIES_PER_CATEGORY]
//
// Defaults: 2,000 categories of two levels with 250 entries each (about
// 500,000 lines); an exclusion list of 100,000 words gets 2,000 more.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/DictionaryFiles.h"
#include "engine/DictionaryInfo.h"
#include "platform/Folders.h"
#include "platform/TextFile.h"

using namespace lexi;
using Clock = std::chrono::steady_clock;

// Returns the seconds from a to b as a double; each pair of time points printed below is taken in
// the order the steps run, so b is always the later one.
static double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Words that sort apart from each other: "W" + a scrambled number.
static std::string Word(const char* prefix, unsigned n) {
  // Multiplying by 2654435761 with unsigned wraparound and keeping the remainder by 100,000,000
  // spreads consecutive n far apart, so the entries do not come out already sorted; the result has
  // at most eight digits and two n may still give the same word.
  return prefix + std::to_string((n * 2654435761u) % 100000000u);
}

// Matches compares the word with every entry for exact equality, so each call costs one pass over
// the whole list set by SetEntries.
struct PrefixMatcher : ExclusionMatcher {
  std::vector<std::string> entries;
  void SetEntries(const std::vector<std::string>& e) override { entries = e; }
  bool Matches(std::string_view word) const override {
    for (const auto& e : entries)
      if (e == word) return true;
    return false;
  }
};

int main(int argc, char** argv) {
  // The counts are read with atoi, so an argument that is not a number reads as 0.
  unsigned categories = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 2000;
  unsigned entries = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 250;
  PrivateTempFolder tmp;

  std::vector<std::string> lines;
  // Every tenth category opens a new TOPIC line, which gives two levels of categories above the
  // entries; the defaults make 200 topics, 2,000 categories and 500,000 entries, 502,200 lines in
  // all.
  for (unsigned c = 0; c < categories; ++c) {
    if (c % 10 == 0) lines.push_back("TOPIC " + std::to_string(c / 10));
    lines.push_back("\tCATEGORY " + std::to_string(c));
    for (unsigned e = 0; e < entries; ++e) lines.push_back("\t\t" + Word("W", c * entries + e) + " (1)");
  }
  auto cat = tmp.path() / "BIG.CAT";
  WriteTextLines(cat, lines);

  AnalysisOptions o;
  o.ChangeL = cat.string();
  SilentUiServices ui;
  CategoryTree tree;
  auto t0 = Clock::now();
  bool ok = LoadDictionaryTree(tree, o, true, ui);
  auto t1 = Clock::now();
  size_t displayed = 0;
  for (CategoryItem* it = tree.First(); it; it = CategoryTree::Next(it)) displayed += it->Displayed();
  auto t2 = Clock::now();
  // The first save comes straight after the load, before any edit, so it times the unchanged case;
  // the child added to the first top item then gives the second save a real change to write.
  bool unchanged = SaveCategoryTreeIfChanged(tree, cat);
  auto t3 = Clock::now();
  tree.AddChild(tree.Top(0), "NEW (1)");
  SaveCategoryTreeIfChanged(tree, cat);
  auto t4 = Clock::now();
  // All folders are expanded before the info is saved with the tree, then collapsed so that
  // SetOpenFolders has state to restore; t4 to t5 covers this save and load.
  tree.SetAllExpanded(true);
  TDictInfo info;
  info.LoadDictInfo(o.ChangeL);
  info.SaveDictInfo(true, o, &tree);
  tree.SetAllExpanded(false);
  info.SetOpenFolders(tree);
  auto t5 = Clock::now();
  std::printf("dictionary: %zu lines, loaded %d, level max %d\n", lines.size(), ok, o.IncludeLevelMax);
  std::printf("  open with backup        %.3f s\n", Seconds(t0, t1));
  std::printf("  walk in tree order      %.3f s (%zu shown)\n", Seconds(t1, t2), displayed);
  std::printf("  save when unchanged     %.3f s (written %d)\n", Seconds(t2, t3), unchanged);
  std::printf("  save after an edit      %.3f s\n", Seconds(t3, t4));
  std::printf("  open folders save+load  %.3f s\n", Seconds(t4, t5));

  std::vector<std::string> exclusion;
  // The list holds only "X" words and the added words all start with "Y", so none of the 2,000 is
  // already on the list.
  for (unsigned i = 0; i < 100000; ++i) exclusion.push_back(Word("X", i));
  auto exc = tmp.path() / "BIG.EXC";
  WriteTextLines(exc, exclusion);
  std::vector<std::string> more;
  for (unsigned i = 0; i < 2000; ++i) more.push_back(Word("Y", i));
  PrefixMatcher m;
  auto t6 = Clock::now();
  auto result = AddListToExclusionList(more, exc.string(), m);
  auto t7 = Clock::now();
  std::printf("exclusion list: 100000 + 2000 words -> %zu, %.3f s\n", result.size(), Seconds(t6, t7));
  return 0;
}
