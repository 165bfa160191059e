// Fuzz target for the memo file readers and the memo writer. Input: one
// byte choosing the format (dBASE III, dBASE IV, FoxPro), one byte for the
// number of blocks to read, then the memo file's bytes. After reading, a
// memo is appended and must read back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/DbfMemo.h"
#include "tests/fuzz/FuzzScratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  auto format = static_cast<lexi::DbfMemoFormat>(data[0] % 3);
  unsigned reads = data[1];
  std::string_view file(reinterpret_cast<const char*>(data) + 2, size - 2);
  auto p = lexi::fuzz::ScratchFolder() / "m.memo";
  lexi::fuzz::WriteScratch(p, file);
  try {
    lexi::DbfMemo memo(p, format, true);
    for (unsigned b = 0; b < reads; ++b) {
      try {
        memo.Read(b);
      } catch (const lexi::DbfError&) {
      }
    }
    std::string text = "appended memo " + std::to_string(size);
    uint32_t block = memo.Append(text);
    if (memo.Read(block) != text) std::abort();  // the writer must not lose what it wrote
  } catch (const lexi::DbfError&) {
  }
  return 0;
}
