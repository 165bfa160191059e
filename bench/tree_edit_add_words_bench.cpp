// The add-words dialog's and the rule editor's work on a large dictionary:
// the activation of each (the copy of the categories, the known entries,
// the rule names and the term lists, read from a 100,000-line file), and
// 1,000 categories typed in one go (one save). Median of 3 runs.
//
//   taskset -c 2 build/release/bench/tree_edit_add_words_bench
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchUtil.h"
#include "engine/DataModule.h"
#include "engine/DictionaryFiles.h"
#include "mainwin/CategoryTreeEdit.h"
#include "mainwin/DictionaryCopy.h"
#include "mainwin/MainSession.h"
#include "platform/Folders.h"
#include "platform/TextFile.h"

namespace {

// 400 topics of 25 sub-categories of 8 entries and one rule: 100,400 lines.
std::string Dictionary() {
  std::string text;
  for (int t = 0; t < 400; ++t) {
    text += "TOPIC " + std::to_string(t) + "\r\n";
    for (int s = 0; s < 25; ++s) {
      text += "\tSUB" + std::to_string(t) + "_" + std::to_string(s) + "\r\n";
      for (int e = 0; e < 8; ++e) text += "\t\tWORD" + std::to_string((t * 25 + s) * 8 + e) + " (1)\r\n";
      text += "\t\t@R" + std::to_string(t * 25 + s) + " [A\xA0NEAR\xA0#TOPIC_1\xA0/S\xA05] (1)\r\n";
    }
  }
  return text;
}

}  // namespace

int main() {
  lexi::PrivateTempFolder tmp;
  lexi::SilentUiServices ui;
  const auto file = tmp.path() / "BIG.CAT";
  lexi::WriteFileBytesAtomic(file, Dictionary());
  std::printf("dictionary: %zu lines\n", lexi::ReadTextLines(file).size());

  for (const auto& [name, kind] : {std::pair{"add-words activation", lexi::CopyKind::Words},
                                   std::pair{"rule editor activation", lexi::CopyKind::Rules}}) {
    lexi::DictionaryCopy copy;
    const lexi::bench::Timing t = lexi::bench::Median3([&] { lexi::LoadDictionaryCopy(copy, file, kind, ui); });
    std::printf("%-24s %8.1f ms wall %8.1f ms cpu (copy %zu items, %zu entries, %zu rules, %zu terms)\n", name,
                t.wall * 1e3, t.cpu * 1e3, copy.Tree.Count(), copy.Entries.size(), copy.RuleNames.size(),
                copy.Terms.size());
  }

  std::string names;
  for (int i = 0; i < 1000; ++i) names += "NEW" + std::to_string(i) + " ";
  std::vector<double> ms;
  size_t saves = 0, added = 0;
  for (int k = 0; k < 3; ++k) {
    // The session clears its own temporary folder when it ends.
    const auto work = tmp.path() / ("work" + std::to_string(k));
    std::filesystem::create_directories(work);
    lexi::RunFolders folders{work, work, work};
    lexi::TDM dm{ui};
    lexi::MainSession s({}, folders, ui, dm);
    const auto copyFile = work / "RUN.CAT";
    lexi::WriteFileBytesAtomic(copyFile, lexi::ReadFileBytes(file));
    s.Options.ChangeL = copyFile.string();
    lexi::LoadCategoryTree(s.Tree, copyFile);
    lexi::CategoryTreeEditor editor(s);
    lexi::DictionaryCopy copy;
    lexi::LoadDictionaryCopy(copy, copyFile, lexi::CopyKind::Words, ui);
    const auto t0 = lexi::bench::Clock::now();
    added = editor.AddCategories(copy, copy.Tree.FindByPath("\\<ROOT>\\TOPIC 7"), names).size();
    ms.push_back(lexi::bench::Ms(t0, lexi::bench::Clock::now()));
    saves = editor.SavesMade();
  }
  std::sort(ms.begin(), ms.end());
  std::printf("1,000 categories in one go %8.1f ms (%zu added, %zu save)\n", ms[1], added, saves);
  return 0;
}
