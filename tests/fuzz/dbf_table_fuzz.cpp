// Fuzz target for the table reader (and, through memo fields, the memo
// readers) and for adding fields. Input: 4 bytes little-endian table
// length n, n table bytes, then the memo file's bytes (written both as
// ".fpt" and ".dbt" so every version finds it).
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/DbfTable.h"
#include "tests/fuzz/FuzzScratch.h"

namespace {

void ReadEverything(const std::filesystem::path& p) {
  auto t = lexi::DbfTable::Open(p);
  uint32_t n = std::min<uint32_t>(t->RecordCount(), 200);
  for (uint32_t r = 1; r <= n; ++r) {
    t->Go(r);
    t->Deleted();
    for (int f = 0; f < t->FieldCount(); ++f) {
      try {
        t->FieldValue(f);
        t->GetString(f);
        t->FieldClass(f);
      } catch (const lexi::DbfError&) {
        // a damaged memo stays a clear error for this field only
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  uint32_t n = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
  std::string_view rest(reinterpret_cast<const char*>(data) + 4, size - 4);
  std::string_view table = rest.substr(0, std::min<size_t>(n, rest.size()));
  std::string_view memo = rest.substr(table.size());
  const auto& dir = lexi::fuzz::ScratchFolder();
  auto p = dir / "t.dbf";
  lexi::fuzz::WriteScratch(p, table);
  lexi::fuzz::WriteScratch(dir / "t.fpt", memo);
  lexi::fuzz::WriteScratch(dir / "t.dbt", memo);
  try {
    ReadEverything(p);
  } catch (const lexi::DbfError&) {
  }
  try {
    lexi::DbfAddFields(p, {{"ADDED", 'N', 5, 0}, {"ADDB", 'B', 8, 0}});
    ReadEverything(p);
  } catch (const lexi::DbfError&) {
  }
  return 0;
}
