#pragma once
// The word count on a generated data file (bench/make_corpus.cpp), set up
// as the main window runs it, for the benches that count first.
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/CategoryTree.h"
#include "engine/DictionaryFiles.h"
#include "engine/HostVariables.h"
#include "engine/RunState.h"
#include "engine/TextSearch.h"
#include "engine/WordCount.h"
#include "platform/DbfTable.h"
#include "platform/Folders.h"

namespace lexi::bench {

struct CorpusCount {
  // A corpus of bench/make_corpus: dict "none", "D1" or "D2"; lemma: a
  // language or "".
  CorpusCount(const std::filesystem::path& dir, std::unique_ptr<DbfTable> data, const std::string& dict, bool disk,
              bool noCrosstab, const std::string& lemma, const std::filesystem::path& program)
      : CorpusCount(dir / "BENCH.DBF", std::move(data), {"TEXT"}, {"GROUP", "REGION"},
                    dict == "none" ? std::string() : (dir / (dict + ".CAT")).string(), disk, lemma, program) {
    options.ExclusionActive = true;
    options.ExclusionL = (dir / "EXCL.EXC").string();
    options.CrossInfo = noCrosstab;
    options.WeightVariable = "WEIGHT";
  }
  // Any data file (file, opened as data): its text and cross-tabulation
  // variables, a categorization dictionary file or "" for none, no
  // exclusion list, no weighting.
  CorpusCount(const std::filesystem::path& file, std::unique_ptr<DbfTable> data, std::vector<std::string> textVariables,
              std::vector<std::string> crossVariables, const std::string& dictFile, bool disk, const std::string& lemma,
              const std::filesystem::path& program)
      : table(std::move(data)), cursor(*table) {
    std::vector<std::string> fieldNames;
    for (const auto& f : table->Fields()) fieldNames.push_back(f.name);
    variables.LoadVariableInfo(file, fieldNames);
    options.SubstitutionActive = !dictFile.empty();
    options.ChangeL = dictFile;
    options.IncludeLevel = 3;
    options.Overlap = true;  // no question in the middle of a benchmark
    options.WorkOnDisk = disk;
    options.StemmingActive = !lemma.empty();
    options.StemmingList = lemma;
    if (options.SubstitutionActive) LoadCategoryTree(tree, options.ChangeL);
    input.Table = table.get();
    input.Cursor = &cursor;
    input.TextVariables = std::move(textVariables);
    input.CrossVariables = std::move(crossVariables);
    input.Variables = &variables;
    input.Tree = DictionaryItemsOf(tree);
    input.Folders.programFolder = program;
    input.Folders.tempFolder = temp.path();
  }

  // What the searches over the texts read.
  TextSearchInput SearchInput() {
    TextSearchInput in;
    in.Table = table.get();
    in.Cursor = &cursor;
    in.TextVariables = input.TextVariables;
    in.CrossVariables = input.CrossVariables;
    in.Variables = &variables;
    in.Folders = input.Folders;
    return in;
  }

  std::unique_ptr<DbfTable> table;
  RecordCursor cursor;
  VariableInfoList variables;
  AnalysisOptions options;
  CategoryTree tree;
  PrivateTempFolder temp;
  WordCountInput input;
};

// The keyword found in the number of cases nearest fraction of the valid
// cases; cases receives that number.
inline std::string KeywordNearCaseShare(const RunState& state, double fraction, double& cases) {
  const FastStringList& keywords = state.KeywordFreqList;
  const double target = fraction * static_cast<double>(state.ValidCaseCount);
  std::string keyword;
  double best = 1e300;
  for (int i = 0; i < keywords.Count(); ++i) {
    const double gap = std::fabs(keywords.GetValue(i, 2) - target);
    if (gap < best) {
      best = gap;
      keyword = keywords.Strings(i);
      cases = keywords.GetValue(i, 2);
    }
  }
  return keyword;
}

}  // namespace lexi::bench
