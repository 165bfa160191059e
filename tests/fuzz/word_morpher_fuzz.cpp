// Fuzz target: the morphology lists read from arbitrary bytes. Create either
// throws EWWError or reads five strings that save back to the bytes it
// consumed; the routines then run on words taken from the same bytes.
//
// libFuzzer run (outside CI), from the checkout:
//   tests/fuzz/run_fuzz.sh word_morpher 180 thesaurus/WordMorpher.cpp
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "thesaurus/WWError.h"
#include "thesaurus/WordMorpher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view all(reinterpret_cast<const char*>(data), size);
  std::string_view stream = all;
  lexi::TWordMorpher m;
  try {
    m = lexi::TWordMorpher::Create(stream);
  } catch (const lexi::EWWError&) {
    return 0;
  }
  std::string saved;
  m.SaveToStream(saved);
  if (saved != all.substr(0, size - stream.size())) std::abort();
  // The bytes after the lists, split at CRs, are words to look up.
  std::string rest(stream.substr(0, 4096));
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find('\r', start);
    std::string word = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::vector<std::string> list;
    int form = 0;
    m.NounBaseForms(word, list);
    m.VerbBaseForms(word, list, form);
    m.AdjectiveBaseForms(word, list, form);
    if (form < 0 || form > 7) std::abort();
    for (int f = 0; f <= 8; ++f) m.InflectWord(word, f);
    m.InflectList(list, 1 + static_cast<int>(word.size() % 7));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return 0;
}
