// Fuzz target: the grid file reader on arbitrary bytes. Every input either
// reads, with every cell and width inside the declared size, or gives a
// GridFileError; nothing may crash or allocate by a declared count.
//
// libFuzzer run (outside CI), from the checkout:
//   tests/fuzz/run_fuzz.sh grid_file 180 analysis/GridFile.cpp platform/AtomicFile.cpp platform/TextFile.cpp
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "analysis/GridFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    lexi::GridFileContents g = lexi::ReadGridFile(bytes);
    if (g.cols < 0 || g.rows < 0 || g.widths.size() > static_cast<size_t>(g.cols)) std::abort();
    if (g.cells.size() > size) std::abort();
    for (const auto& c : g.cells) {
      if (c.col < 0 || c.row < 0 || c.col >= g.cols || c.row >= g.rows) std::abort();
      if (c.text.size() > size) std::abort();
    }
  } catch (const lexi::GridFileError&) {
  }
  return 0;
}
