// Reading every memo of a large ".FPT" memo file record by record, against
// a plain sequential read of the same file.
//   dbf_bench [MEGABYTES=500] [FOLDER=temporary folder]
// Builds a table whose memos total about MEGABYTES (texts of 1 to 9 KB),
// then times, best of three with a warm page cache:
//   - a plain sequential read() of the .FPT in 1 MB pieces;
//   - every record's memo read through the table in record order;
//   - the same in reverse record order.
// The figure of interest is memo speed / sequential speed (target >= 50%).
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/DbfTable.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

template <class F>
double Best(F&& f) {
  double best = 1e100;
  for (int i = 0; i < 3; ++i) {
    auto t0 = Clock::now();
    f();
    best = std::min(best, Seconds(t0));
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t megabytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 500;
  fs::path folder = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "lexi-dbf-bench";
  fs::create_directories(folder);
  fs::path table = folder / "BENCH.DBF";
  fs::path memo = folder / "BENCH.FPT";

  uint32_t records = 0;
  {
    auto t0 = Clock::now();
    auto t = lexi::DbfTable::Create(table, {{"ID", 'N', 8, 0}, {"TEXT", 'M', 10, 0}});
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> len(1000, 9000);
    std::string words = "the quick brown fox jumps over a lazy dog while data files grow ";
    std::string text;
    while (text.size() < 20000) text += words;
    uint64_t total = 0;
    while (total < megabytes * 1000000) {
      t->Append();
      t->SetInteger(0, ++records);
      int n = len(rng);
      t->SetMemo(1, std::string_view(text).substr(records % 64, static_cast<size_t>(n)));
      total += static_cast<uint64_t>(n);
    }
    t->Close();
    std::printf("built %u records, memo file %.1f MB in %.1f s\n", records, fs::file_size(memo) / 1e6,
                Seconds(t0));
  }
  double fileMb = static_cast<double>(fs::file_size(memo)) / 1e6;

  uint64_t sink = 0;
  double plain = Best([&] {
    int fd = ::open(memo.c_str(), O_RDONLY);
    std::vector<char> buf(1 << 20);
    ssize_t got;
    while ((got = ::read(fd, buf.data(), buf.size())) > 0) sink += static_cast<uint64_t>(got) + uint8_t(buf[0]);
    ::close(fd);
  });

  auto readMemos = [&](bool reverse) {
    auto t = lexi::DbfTable::Open(table);
    uint64_t bytes = 0;
    for (uint32_t i = 1; i <= records; ++i) {
      t->Go(reverse ? records + 1 - i : i);
      std::string s = t->GetString(1);
      bytes += s.size();
    }
    sink += bytes;
  };
  double forward = Best([&] { readMemos(false); });
  double backward = Best([&] { readMemos(true); });

  std::printf("plain sequential read: %.3f s (%.0f MB/s)\n", plain, fileMb / plain);
  std::printf("memos in record order: %.3f s (%.0f MB/s) = %.0f%% of sequential\n", forward, fileMb / forward,
              100 * plain / forward);
  std::printf("memos in reverse order: %.3f s (%.0f MB/s) = %.0f%% of sequential\n", backward, fileMb / backward,
              100 * plain / backward);
  std::printf("(checksum %llu)\n", static_cast<unsigned long long>(sink));
  fs::remove(table);
  fs::remove(memo);
  return 0;
}
