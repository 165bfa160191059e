// The dictionary's ways out of and into the program on large dictionaries:
// the XML file of a 500,000-line dictionary, the merge of a 100,000-line
// dictionary with every category ticked into another of 100,000 lines
// (reading both files, the walk and the save), and the categorization model
// file of a dictionary compiled to 100,000 entries. Each figure is the
// median of 3 runs.
//
//   taskset -c 2 build/release/bench/dictionary_export_bench
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench/BenchUtil.h"
#include "engine/DataModule.h"
#include "engine/DictionaryFiles.h"
#include "mainwin/CategorizationModel.h"
#include "mainwin/DictionaryMerge.h"
#include "mainwin/DictionaryXml.h"
#include "mainwin/MainSession.h"
#include "platform/Folders.h"
#include "platform/TextFile.h"

namespace {

namespace fs = std::filesystem;

// The open dialog answers with one file.
class ChoosingUiServices : public lexi::SilentUiServices {
 public:
  fs::path chosen;
  std::optional<fs::path> ChooseOpenFile(const lexi::FileChoice&) override { return chosen; }
};

// `tops` top-level categories of `subs` sub-categories of `entries`
// entries; names start with `prefix`, words with `wordPrefix`.
std::string Dictionary(int tops, int subs, int entries, const std::string& prefix, const std::string& wordPrefix) {
  std::string text;
  for (int t = 0; t < tops; ++t) {
    text += prefix + "TOPIC" + std::to_string(t) + "\r\n";
    for (int s = 0; s < subs; ++s) {
      text += "\t" + prefix + "SUB" + std::to_string(t) + "_" + std::to_string(s) + "\r\n";
      for (int e = 0; e < entries; ++e)
        text += "\t\t" + wordPrefix + std::to_string((t * subs + s) * entries + e) + (e % 7 ? " (1)\r\n" : " (1,5)\r\n");
    }
  }
  return text;
}

size_t LineCount(const std::string& text) {
  size_t n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

struct Run {
  lexi::PrivateTempFolder tmp;
  ChoosingUiServices ui;
  lexi::RunFolders folders;
  lexi::TDM dm{ui};
  std::unique_ptr<lexi::MainSession> s;

  explicit Run(const std::string& text) {
    folders.tempFolder = folders.programFolder = folders.settingsFolder = tmp.path();
    s = std::make_unique<lexi::MainSession>(std::vector<std::string>{}, folders, ui, dm);
    const fs::path file = tmp.path() / "BIG.CAT";
    lexi::WriteFileBytesAtomic(file, text);
    s->Options.ChangeL = file.string();
    lexi::LoadCategoryTree(s->Tree, file);
  }
};

void Report(const char* what, size_t lines, const lexi::bench::Timing& t) {
  std::printf("%-58s %8zu lines  %7.1f ms wall  %7.1f ms cpu\n", what, lines, t.wall * 1000, t.cpu * 1000);
}

}  // namespace

int main() {
  // 1. XML: 1,000 x (1 + 10 x (1 + 49)) = 501,000 lines.
  {
    const std::string text = Dictionary(1000, 10, 49, "", "WORD_");
    Run run(text);
    const fs::path out = run.tmp.path() / "BIG.XML";
    const auto t = lexi::bench::Median3([&] { lexi::WriteDictionaryXml(run.s->Tree, out); });
    Report("XML of the dictionary", LineCount(text), t);
  }

  // 2. Merge: 100,000 lines into 100,000 lines; half the categories bear
  // names the current dictionary has, a third of the words are known.
  {
    const std::string current = Dictionary(100, 9, 110, "", "WORD");
    std::string other = Dictionary(50, 9, 110, "", "NEWWORD") + Dictionary(50, 9, 110, "X", "WORD");
    std::vector<lexi::bench::Timing> runs;
    size_t added = 0;
    for (int k = 0; k < 3; ++k) {
      Run run(current);
      run.ui.chosen = run.tmp.path() / "OTHER.CAT";
      lexi::WriteFileBytesAtomic(run.ui.chosen, other);
      lexi::DictionaryMerge::Window w;
      w.SelectCategories = [](const std::vector<std::string>& lines, const std::string& name) {
        // Every category ticked: the full paths of the selection's items.
        lexi::CategoryTree tree;
        tree.SetLines(lines, name);
        std::unordered_set<std::string> all;
        for (const lexi::CategoryItem* it = tree.First(); it; it = lexi::CategoryTree::Next(it))
          all.insert(it->FullPath());
        return std::optional<std::unordered_set<std::string>>(std::move(all));
      };
      const auto t0 = lexi::bench::Clock::now();
      const double c0 = lexi::bench::CpuSeconds();
      lexi::DictionaryMerge(*run.s, std::move(w)).MergeBtnClick();
      runs.push_back({lexi::bench::Seconds(t0), lexi::bench::CpuSeconds() - c0});
      added = run.s->Tree.Count();
    }
    std::sort(runs.begin(), runs.end(), [](auto& a, auto& b) { return a.wall < b.wall; });
    Report("Merge, every category ticked (into 100,000 lines)", LineCount(other), runs[1]);
    std::printf("  tree after the merge: %zu items\n", added);
  }

  // 3. The model file of a dictionary compiled to 100,000 entries.
  {
    const std::string text = Dictionary(100, 10, 100, "", "WORD");
    Run run(text);
    run.s->Options.SubstitutionActive = true;
    run.s->Options.Overlap = true;
    if (!run.s->CompileTree().Compiled) std::printf("  (the compile failed)\n");
    const fs::path out = run.tmp.path() / "BIG.wcat";
    const auto t = lexi::bench::Median3(
        [&] { lexi::SaveCategorizationModel(out, run.s->Options, run.s->ExclusionWords, run.s->State); });
    std::printf("%-58s %8d entries", "Categorization model file", run.s->State.Dictionary.InclusionList.Count());
    std::printf("  %7.1f ms wall  %7.1f ms cpu\n", t.wall * 1000, t.cpu * 1000);
  }
  return 0;
}
