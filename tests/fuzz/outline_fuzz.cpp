// Fuzz target: the outline control's stream loader on arbitrary bytes. A
// load either ends or stops with one of the control's errors; the items
// read are numbered in order with consistent levels, and a tree that saves
// loads again to the same lines.
//
// libFuzzer run (outside CI), from the checkout:
//   tests/fuzz/run_fuzz.sh outline 120 mainwin/Outline.cpp platform/TextFile.cpp
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "mainwin/Outline.h"

namespace outline_fuzz {

bool KnownError(const char* text) {
  for (const char* known : {lexi::kFileLoadError, lexi::kLineTooLong, lexi::kMaxOutlineDepth})
    if (std::strcmp(text, known) == 0) return true;
  return false;
}

void CheckItems(lexi::TOutlineCPlus& o) {
  for (int i = 1; i <= o.GetItemCount(); ++i) {
    lexi::TOutlineNodePlus* n = o.GetItem(i);
    if (n->Index() != i || !n->Checked() || n->Expanded()) std::abort();
    if (n->Level() != n->Parent()->Level() + 1) std::abort();
    if (i > 1 && n->Level() > o.GetItem(i - 1)->Level() + 1) std::abort();
  }
}

}  // namespace outline_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  lexi::TOutlineCPlus o;
  try {
    o.LoadFromBytes(bytes);
  } catch (const lexi::EOutlineError& e) {
    if (!outline_fuzz::KnownError(e.what())) std::abort();
  }
  outline_fuzz::CheckItems(o);
  std::string saved;
  try {
    saved = o.SaveToBytes();
  } catch (const lexi::EOutlineError& e) {
    if (std::strcmp(e.what(), lexi::kLineTooLong) != 0) std::abort();
    return 0;
  }
  lexi::TOutlineCPlus again;
  again.LoadFromBytes(saved);
  if (again.Lines().GetLines() != o.Lines().GetLines()) std::abort();
  return 0;
}
