// The category tree's editing commands on a large dictionary: add, remove,
// move, drop, sort and check on a 100,000-item tree, and "Remove from
// categorization list" of 10,000 words from a 50,000-line dictionary. Each
// command is one pass over the tree and one save of the file; each figure
// is the median of 3 runs, each on a freshly loaded tree.
//
//   taskset -c 2 build/release/bench/tree_edit_bench
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchUtil.h"
#include "engine/DataModule.h"
#include "engine/DictionaryFiles.h"
#include "mainwin/CategoryTreeEdit.h"
#include "mainwin/MainSession.h"
#include "platform/Folders.h"
#include "platform/TextFile.h"

namespace {

using lexi::bench::Clock;

// Every question answered Yes.
class YesUiServices : public lexi::SilentUiServices {
 public:
  bool AskYesNo(const std::string&) override { return true; }
};

// `tops` top-level categories of `subs` sub-categories of `entries` entries.
std::string Dictionary(int tops, int subs, int entries) {
  std::string text;
  for (int t = 0; t < tops; ++t) {
    text += "TOPIC" + std::to_string(t) + "\r\n";
    for (int s = 0; s < subs; ++s) {
      text += "\tSUB" + std::to_string(t) + "_" + std::to_string(s) + "\r\n";
      for (int e = 0; e < entries; ++e)
        text += "\t\tWORD" + std::to_string((t * subs + s) * entries + e) + " (1)\r\n";
    }
  }
  return text;
}

struct Run {
  lexi::PrivateTempFolder tmp;
  YesUiServices ui;
  lexi::RunFolders folders;
  lexi::TDM dm{ui};
  std::unique_ptr<lexi::MainSession> s;
  std::unique_ptr<lexi::CategoryTreeEditor> editor;

  explicit Run(const std::string& text) {
    folders.tempFolder = tmp.path();
    folders.programFolder = tmp.path();
    folders.settingsFolder = tmp.path();
    s = std::make_unique<lexi::MainSession>(std::vector<std::string>{}, folders, ui, dm);
    const auto file = tmp.path() / "BIG.CAT";
    lexi::WriteFileBytesAtomic(file, text);
    s->Options.ChangeL = file.string();
    s->Options.Overlap = true;
    lexi::LoadCategoryTree(s->Tree, file);
    editor = std::make_unique<lexi::CategoryTreeEditor>(*s);
  }
  lexi::CategoryItem* At(const std::string& path) const { return s->Tree.FindByPath(path); }
};

template <class F>
double MedianMs(const std::string& text, F step) {
  std::vector<double> ms;
  for (int i = 0; i < 3; ++i) {
    Run run(text);
    const auto t0 = Clock::now();
    if (!step(run)) std::printf("  (a run failed)\n");
    ms.push_back(lexi::bench::Ms(t0, Clock::now()));
  }
  std::sort(ms.begin(), ms.end());
  return ms[1];
}

}  // namespace

int main() {
  const std::string big = Dictionary(400, 25, 9);  // 400 + 10,000 + 90,000 items
  {
    Run probe(big);
    std::printf("dictionary: %zu items\n", probe.s->Tree.Count());
  }
  std::printf("add     %8.1f ms\n", MedianMs(big, [](Run& r) {
                return r.editor->AddInclusionWord("NEWWORD", "\\TOPIC399\\SUB399_24") != nullptr;
              }));
  std::printf("remove  %8.1f ms\n", MedianMs(big, [](Run& r) { return r.editor->RemoveItem(r.At("\\TOPIC200")); }));
  std::printf("move    %8.1f ms\n", MedianMs(big, [](Run& r) {
                return r.editor->MoveEntryTo(r.At("\\TOPIC399\\SUB399_24\\WORD89999 (1)"), "\\TOPIC0\\SUB0_0");
              }));
  std::printf("drop    %8.1f ms\n", MedianMs(big, [](Run& r) {
                return r.editor->DropItem(r.At("\\TOPIC0"), r.At("\\TOPIC399"), false);
              }));
  std::printf("sort    %8.1f ms\n", MedianMs(big, [](Run& r) { return r.editor->SortTree(); }));
  std::printf("check   %8.1f ms\n", MedianMs(big, [](Run& r) {
                // Every top-level category unticked with its whole branch.
                for (size_t i = 0; i < r.s->Tree.TopCount(); ++i) {
                  r.s->Tree.SetChecked(r.s->Tree.Top(i), false);
                  r.editor->CheckDescendants(r.s->Tree.Top(i));
                }
                return true;
              }));
  const std::string mid = Dictionary(200, 25, 9);  // 200 + 5,000 + 45,000 lines
  std::vector<std::string> words;
  for (int i = 0; i < 10000; ++i) words.push_back("WORD" + std::to_string(i * 4));
  std::printf("remove 10,000 words from 50,200 lines %8.1f ms\n",
              MedianMs(mid, [&](Run& r) { return r.editor->RemoveWords(words); }));
  return 0;
}
