// Lookups in the generated thesaurus database: a cold lookup (the index
// loaded, no block cached), a warm one, and one lookup per key of WordNet.
//
//   thesaurus_lookup_bench [PROGRAM_FOLDER] [WORDNET_DIR]
//
// PROGRAM_FOLDER defaults to the build tree's bin/ (beside bench/), which
// holds Proof/DIru16.WWD; WORDNET_DIR defaults to /usr/share/wordnet.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bench/BenchUtil.h"
#include "platform/Folders.h"
#include "thesaurus/WWDatabase.h"

using namespace lexi;
using lexi::bench::Clock;

int main(int argc, char** argv) {
  const std::filesystem::path programFolder =
      argc > 1 ? std::filesystem::path(argv[1]) : ExecutableFolder().parent_path() / "bin";
  const std::filesystem::path wordnet = argc > 2 ? argv[2] : "/usr/share/wordnet";
  const auto file = std::optional(ThesaurusDatabaseFile(programFolder));
  if (!std::filesystem::exists(*file)) {
    std::fprintf(stderr, "no Proof/DIru16.WWD in %s\n", programFolder.c_str());
    return 1;
  }

  // One lemma for each key, from WordNet's index files.
  std::vector<std::string> lemmas;
  std::set<std::string> keys;
  for (const char* pos : {"noun", "verb", "adj", "adv"}) {
    std::ifstream in(wordnet / (std::string("index.") + pos));
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == ' ') continue;
      std::string lemma = line.substr(0, line.find(' '));
      std::replace(lemma.begin(), lemma.end(), '_', ' ');
      if (keys.insert(NormalizeLookupWord(lemma)).second) lemmas.push_back(lemma);
    }
  }

  const char* coldWords[] = {"dog", "run", "happiest", "went", "New York", "geese", "zebra", "quickly"};
  std::vector<double> cold;
  for (const char* w : coldWords) {
    TWWDatabase db(*file);
    db.Lookup("");
    const auto t = Clock::now();
    db.Lookup(w);
    cold.push_back(lexi::bench::Ms(t, Clock::now()));
  }
  std::sort(cold.begin(), cold.end());

  TWWDatabase db(*file);
  db.Lookup("dog");
  const int warmRuns = 2000;
  auto t = Clock::now();
  for (int i = 0; i < warmRuns; ++i) db.Lookup("dog");
  const double warm = lexi::bench::Ms(t, Clock::now()) / warmRuns;

  db.UseMorphology = getenv("BENCH_NO_MORPHOLOGY") == nullptr;
  size_t synsets = 0;
  t = Clock::now();
  const double cpu = lexi::bench::CpuSeconds();
  for (const std::string& lemma : lemmas) {
    db.Lookup(lemma);
    synsets += db.Results().Count();
  }
  const double all = lexi::bench::Seconds(t);
  std::printf("cold lookup (index loaded): median %.3f ms, max %.3f ms over %zu words\n", cold[cold.size() / 2],
              cold.back(), cold.size());
  std::printf("warm lookup of \"dog\": %.4f ms\n", warm);
  std::printf("every key: %zu lookups, %zu synsets, %.2f s (cpu %.2f s)\n", lemmas.size(), synsets, all,
              lexi::bench::CpuSeconds() - cpu);
  return 0;
}
