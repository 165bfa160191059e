// Fuzz target for a dictionary file chosen for "Merge": the bytes read as
// the merged file (".CAT" and the legacy ".SUB" form) and merged, with every
// category ticked, into a small current tree. Bad input gives a clear error
// (CategoryTreeError, FileError) and leaves the current tree as it was; a
// merge that succeeds leaves a tree that saves and loads back to the same
// lines, and taking its added items out again gives the tree before.
//
// libFuzzer run (outside CI), from the checkout:
//   tests/fuzz/run_fuzz.sh dictionary_merge 600
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/CategoryTree.h"
#include "engine/DictionaryFiles.h"
#include "mainwin/DictionaryMerge.h"
#include "tests/fuzz/FuzzScratch.h"

namespace dictionary_merge_fuzz {

const std::vector<std::string>& CurrentLines() {
  static const std::vector<std::string> lines = {"SNACKS", "\tFRUIT", "\t\tAPPLE (1)", "DRINKS",
                                                 "\tTEA (1)"};
  return lines;
}

void MergeFile(const std::filesystem::path& file) {
  lexi::CategoryTree merged;
  try {
    merged.SetLines(lexi::ReadMergeLines(file), file.string());
  } catch (const lexi::CategoryTreeError&) {
    return;
  } catch (const lexi::FileError&) {
    return;
  }
  std::unordered_set<std::string> chosen;
  for (const lexi::CategoryItem* item : merged.Items()) chosen.insert(item->FullPath());

  lexi::CategoryTree current;
  current.SetLines(CurrentLines(), "CURRENT.CAT");
  const std::vector<std::string> before = current.Lines();
  const lexi::KnownEntries known(CurrentLines());
  try {
    lexi::MergeResult result = lexi::MergeCategories(current, merged, chosen, known);
    const std::vector<std::string> lines = current.Lines();
    const auto copy = lexi::fuzz::ScratchFolder() / "merged.CAT";
    lexi::SaveCategoryTree(current, copy);
    lexi::CategoryTree back;
    lexi::LoadCategoryTree(back, copy);
    if (back.Lines() != lines) std::abort();
    current.RemoveItems(result.Added);
  } catch (const lexi::CategoryTreeError&) {
    // Refused: the items added before were taken out again.
  }
  if (current.Lines() != before) std::abort();
}

}  // namespace dictionary_merge_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto& dir = lexi::fuzz::ScratchFolder();
  for (const char* name : {"fuzz.CAT", "fuzz.SUB"}) {
    lexi::fuzz::WriteScratch(dir / name, bytes);
    dictionary_merge_fuzz::MergeFile(dir / name);
  }
  return 0;
}
