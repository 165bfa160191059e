// Fuzz target for the dictionary file readers: the same bytes read as a
// categorization dictionary (".CAT"), converted from the legacy ".SUB" form,
// and read as an exclusion list (".EXC"). Bad input gives a clear error
// (CategoryTreeError, FileError); a tree that loads saves and loads back
// to the same lines.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/CategoryTree.h"
#include "engine/DictionaryFiles.h"
#include "tests/fuzz/FuzzScratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto& dir = lexi::fuzz::ScratchFolder();
  const auto cat = dir / "fuzz.CAT";
  lexi::fuzz::WriteScratch(cat, bytes);
  lexi::CategoryTree tree;
  try {
    lexi::LoadCategoryTree(tree, cat);
    const std::vector<std::string> lines = tree.Lines();
    lexi::DictionaryLevelMax(lines);
    const auto copy = dir / "copy.CAT";
    lexi::SaveCategoryTree(tree, copy);
    lexi::CategoryTree back;
    lexi::LoadCategoryTree(back, copy);
    if (back.Lines() != lines) std::abort();
  } catch (const lexi::CategoryTreeError&) {
  } catch (const lexi::FileError&) {
  }
  const std::vector<std::string> sub = lexi::ConvertSubLinesToCat(lexi::SplitLines(bytes));
  lexi::CategoryTree converted;
  try {
    converted.SetLines(sub, "fuzz.SUB");
  } catch (const lexi::CategoryTreeError&) {
  }
  const auto exc = dir / "fuzz.EXC";
  lexi::fuzz::WriteScratch(exc, bytes);
  try {
    if (lexi::ReadExclusionFile(exc) != lexi::SplitLines(bytes)) std::abort();
  } catch (const lexi::FileError&) {
  }
  return 0;
}
