// Per-case keyword records: storing 50 million keyword rows for 1 million
// cases, one GetWordTotal pass over 10,000 keywords, the groups of a cross
// variable, and one walk over all rows, for each back-end in its own process.
//
//   case_records_bench                 both back-ends, one child process each
//   case_records_bench memory|disk [cases] [rowsPerCase]
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchUtil.h"
#include "engine/CaseRecords.h"
#include "platform/Folders.h"

// The parent's environment, handed unchanged to each child that posix_spawn starts.
extern char** environ;

namespace {

using lexi::bench::Clock;
using lexi::bench::PeakMiB;
using lexi::bench::Rng;
using lexi::bench::Seconds;

// Fills one back-end with cases of rowsPerCase distinct keywords, then times a total lookup, two
// groupings and a full walk, and prints the storage size and peak memory.
int RunOne(bool onDisk, uint32_t cases, uint32_t rowsPerCase) {
  using namespace lexi;
  constexpr uint32_t kVocabulary = 20000;
  std::vector<std::string> words;
  for (uint32_t i = 0; i < kVocabulary; ++i) words.push_back("KEYWORD_" + std::to_string(i));
  // Zipf-like draws: index = vocabulary^(u^2) - 1 favours the first words.
  std::vector<uint32_t> draws(1 << 20);
  Rng rng;
  for (uint32_t& d : draws) {
    const double u = rng.Uniform();
    // With u = 0.5, 20000^0.25 is about 11.9, so d = 10; u = 0 gives 0. The clamp keeps a power
    // that rounds up to 20000 inside the vocabulary.
    d = static_cast<uint32_t>(std::pow(static_cast<double>(kVocabulary), u * u)) - 1;
    if (d >= kVocabulary) d = kVocabulary - 1;
  }
  // Taken before the store exists, so the printout can separate the word list and draw table from
  // what storing adds.
  const double baseMiB = PeakMiB();

  PrivateTempFolder temp;
  CaseRecordStore store({1, 2, OccurrenceUnit::SameCase}, onDisk, temp.path());
  // Marks the keywords already chosen for the current case. Each mark is cleared as its keyword is
  // stored, so the vector is all zeros again at every BeginCase.
  std::vector<char> seen(kVocabulary, 0);
  std::vector<uint32_t> chosen;
  size_t next = 0;
  const auto t0 = Clock::now();
  for (uint32_t c = 0; c < cases; ++c) {
    const auto group = static_cast<double>(static_cast<int>(rng.Next() % 12) - 2);  // -2 .. 9
    store.BeginCase(c + 1, {CrossValue::Num(group), CrossValue::Txt(rng.Next() % 2 ? "F" : "M")});
    // rowsPerCase distinct keywords, each counted one to three times.
    chosen.clear();
    while (chosen.size() < rowsPerCase) {
      // The draw table's size is a power of two, so masking with size - 1 wraps the index through
      // it indefinitely.
      const uint32_t k = draws[next++ & (draws.size() - 1)];
      if (seen[k]) continue;
      seen[k] = 1;
      chosen.push_back(k);
    }
    double total = 0;
    for (uint32_t k : chosen) {
      // Keyword 4 is added twice and keyword 5 three times. The total passed to EndCase is half
      // again the rows counted.
      const int times = 1 + static_cast<int>(k % 3);
      for (int i = 0; i < times; ++i) store.AddCount(words[k], 1, 1, 1.0);
      total += times;
      seen[k] = 0;
    }
    store.EndCase(total * 1.5);
  }
  store.Finish();
  const double storeSeconds = Seconds(t0);
  const double storeMiB = PeakMiB();
  const uint64_t rows = store.RowCount();

  const auto t1 = Clock::now();
  double check = 0;
  // Even keywords sum column 0 and odd ones column 1; check is printed so the lookups have a
  // visible result.
  for (uint32_t i = 0; i < 10000; ++i) check += store.GetWordTotal(words[i], i % 2);
  const double totalSeconds = Seconds(t1);

  const auto t2 = Clock::now();
  CrossGroups groups = store.GetTempValue(2, std::vector<std::string>{});
  const double groupSeconds = Seconds(t2);

  const auto t3 = Clock::now();
  CrossGroups byCase = store.GetTempValue(1, std::vector<std::string>{});
  const double caseGroupSeconds = Seconds(t3);

  const auto t4 = Clock::now();
  double walked = 0;
  store.ForEachCase([&](uint32_t, std::span<const KeywordRow> r) {
    for (const KeywordRow& row : r) walked += row.frequency;
    return true;
  });
  const double walkSeconds = Seconds(t4);

  // On disk the size is that of the word table file in the temporary folder; in memory it is what
  // the store reports.
  const uint64_t storageBytes =
      onDisk ? std::filesystem::file_size(temp.path() / std::string(WordTable::kFileName)) : store.MemoryBytes();
  std::printf("%s back-end: %u cases, %llu keyword rows\n", onDisk ? "disk" : "memory", cases,
              static_cast<unsigned long long>(rows));
  std::printf("  store:            %8.2f s  %10.0f rows/s\n", storeSeconds, rows / storeSeconds);
  std::printf("  bytes per row:    %8.2f (%s %.0f MiB; store memory %.0f MiB)\n",
              static_cast<double>(storageBytes) / rows, onDisk ? "file" : "memory",
              storageBytes / 1048576.0, store.MemoryBytes() / 1048576.0);
  std::printf("  peak RSS:         %8.0f MiB (%.0f MiB before the store, %.0f MiB after storing)\n", PeakMiB(),
              baseMiB, storeMiB);
  std::printf("  GetWordTotal x 10,000: %8.4f s (check %.0f)\n", totalSeconds, check);
  std::printf("  groups of a cross variable: %8.3f s, %zu groups (first %s, last %s)\n", groupSeconds,
              groups.groups.size(), groups.groups.front().label.c_str(), groups.groups.back().label.c_str());
  std::printf("  groups of the cases (J = 1): %8.3f s, %zu groups\n", caseGroupSeconds, byCase.groups.size());
  std::printf("  walk over all rows: %8.3f s (%.0f rows/s, check %.0f)\n", walkSeconds, rows / walkSeconds, walked);
  return 0;
}

}  // namespace

// Without a mode the program runs itself once per back-end. Peak resident size only grows within a
// process, so each child's figure covers one back-end alone.
int main(int argc, char** argv) {
  const uint32_t cases = argc > 2 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 1000000;
  const uint32_t perCase = argc > 3 ? static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)) : 50;
  // Any mode other than "disk" runs the memory back-end.
  if (argc > 1) return RunOne(std::strcmp(argv[1], "disk") == 0, cases, perCase);
  for (const char* mode : {"memory", "disk"}) {
    std::string c = std::to_string(cases), p = std::to_string(perCase);
    char* args[] = {argv[0], const_cast<char*>(mode), c.data(), p.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, args, environ) != 0) {
      std::perror("posix_spawn");
      return 1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child that fails or is killed ends the run, so the disk back-end is skipped after a memory
    // failure.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
  }
  return 0;
}
