// The case filter on a generated data file (bench/make_corpus.cpp):
// ApplyCategoryFilter with a category of the compiled dictionary, or the
// plain order without one.
//
//   case_filter_bench DIR [--dict none|D1|D2] [--category NAME] [--none]
//                         [--host CONDITION] [--program FOLDER]
//
// Without --category the category with the most entries is chosen. Prints
// the seconds of the filter, the records kept and the peak resident memory.
// Compare with word_count_bench DIR --dict D2 on the same cores.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "bench/BenchUtil.h"
#include "engine/CaseFilter.h"
#include "engine/CategoryTree.h"
#include "engine/DataModule.h"
#include "engine/DictionaryFiles.h"
#include "engine/RunState.h"
#include "engine/WordCount.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  using namespace lexi;
  using lexi::bench::Clock;
  using lexi::bench::Seconds;
  if (argc < 2) {
    std::fprintf(stderr, "usage: case_filter_bench DIR [--dict D2] [--category NAME] [--none] [--host CONDITION]\n");
    return 2;
  }
  const fs::path dir = argv[1];
  std::string dict = "D2", category, host;
  bool none = false;
  fs::path program = fs::path(argv[0]).parent_path().parent_path() / "bin";
  for (int i = 2; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--dict") && i + 1 < argc) dict = argv[++i];
    else if (!std::strcmp(argv[i], "--category") && i + 1 < argc) category = argv[++i];
    else if (!std::strcmp(argv[i], "--none")) none = true;
    else if (!std::strcmp(argv[i], "--host") && i + 1 < argc) host = argv[++i];
    else if (!std::strcmp(argv[i], "--program") && i + 1 < argc) program = argv[++i];
  }

  SilentUiServices ui;
  RunState state(ui);
  TDM dm(ui);
  dm.OpenTable1(dir / "BENCH.DBF");

  // The options of word_count_bench.
  AnalysisOptions options;
  options.SubstitutionActive = dict != "none";
  options.ChangeL = (dir / (dict + ".CAT")).string();
  options.ExclusionActive = true;
  options.ExclusionL = (dir / "EXCL.EXC").string();
  options.IncludeLevel = 3;
  options.Overlap = true;
  CategoryTree tree;
  if (options.SubstitutionActive) LoadCategoryTree(tree, options.ChangeL);
  Tokenizer tok;
  const auto compileStart = Clock::now();
  state.Dictionary.CompileDictionaries(options, DictionaryItemsOf(tree), {}, tok, state.KeywordFreqList, ui);
  std::printf("compile: %.2f s, %d keywords, %d entries\n", Seconds(compileStart), state.KeywordFreqList.Count(),
              state.Dictionary.InclusionList.Count());

  if (!none && category.empty()) {
    std::map<std::string, int> entries;
    const FastStringList& list = state.Dictionary.InclusionList;
    for (int i = 0; i < list.Count(); ++i) ++entries[list.GetItemText(i)];
    int most = -1;
    for (const auto& [name, n] : entries)
      if (n > most) {
        most = n;
        category = name;
      }
  }

  PrivateTempFolder temp;
  CaseFilterInput input;
  input.DM = &dm;
  input.TextVariables = {"TEXT"};
  input.Folders.programFolder = program;
  input.Folders.tempFolder = temp.path();
  input.FilterExpression = host;
  input.FilterActive = !host.empty();
  if (!none) input.Choice.FilterCategory1 = category;

  const auto start = Clock::now();
  const CaseFilterResult r = ApplyCategoryFilter(state, options, input);
  const double s = Seconds(start);
  std::printf("filter (%s%s%s): %.2f s, kept %zu of %u records, peak %.0f MiB%s%s\n",
              none ? "no category" : ("category " + category).c_str(), host.empty() ? "" : ", host ", host.c_str(), s,
              dm.Table1Cursor().OrderCount(), dm.Table1().RecordCount(), bench::PeakMiB(),
              r.Error.empty() ? "" : ", error: ", r.Error.c_str());
  return r.Applied ? 0 : 1;
}
