// Fuzz target: the synonym file reader on arbitrary bytes. Opening either
// fails or succeeds; every look-up and the read of the whole file stay
// inside the bytes (a damaged entry gives nothing).
//
// The corpus holds the hand-assembled files of the reader tests
// (tests/fixtures/speller/make_ths_fixtures.py).
// libFuzzer run (outside CI), from the checkout:
//   tests/fuzz/run_fuzz.sh synonym_file 180 engine/SynonymFile.cpp platform/TextFile.cpp platform/AtomicFile.cpp platform/Cp1252.cpp
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/SynonymFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lexi::SynonymReader reader;
  if (!lexi::OpenSynonymBytes(reader, std::string(reinterpret_cast<const char*>(data), size))) return 0;
  for (const char* word : {"big", "Big", "CAR", "a", "zebra", "truck-car", "m", "great"}) lexi::GetSynonyms(reader, word);
  lexi::SynonymEntry entry;
  for (uint32_t start : {1u, 226u, 231u, 65535u}) lexi::FindSynonymEntry(reader, entry, "car", start);
  lexi::ReadAllSynonymEntries(reader);
  return 0;
}
