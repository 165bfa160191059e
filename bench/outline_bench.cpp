// Loads a large outline, numbers every item (one GetItem per number) and
// saves it; prints the time of each step.
//
//   taskset -c 2 build/release/bench/outline_bench [LINES]
//
// Default: 100,000 lines, 1,000 top-level items with 10 children of 9
// entries each.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/BenchUtil.h"
#include "mainwin/Outline.h"
#include "platform/Folders.h"
#include "platform/TextFile.h"

int main(int argc, char** argv) {
  using lexi::bench::Clock;
  using lexi::bench::Ms;
  const int lines = argc > 1 ? std::atoi(argv[1]) : 100000;
  std::string text;
  for (int n = 0; n < lines; ++n) {
    const int level = n % 100 == 0 ? 0 : n % 10 == 1 ? 1 : 2;
    text.append(static_cast<size_t>(level), '\t');
    text += "ITEM " + std::to_string(n) + "\r\n";
  }
  lexi::PrivateTempFolder tmp;
  const auto file = tmp.path() / "OUTLINE.TXT";
  lexi::WriteFileBytesAtomic(file, text);

  lexi::TOutlineCPlus o;
  auto t0 = Clock::now();
  o.LoadFromFile(file);
  auto t1 = Clock::now();
  long long levels = 0;
  for (int i = 1; i <= o.GetItemCount(); ++i) levels += o.GetItem(i)->Level();
  auto t2 = Clock::now();
  o.SaveToFile(file);
  auto t3 = Clock::now();
  std::printf("items %d (level sum %lld)\n", o.GetItemCount(), levels);
  std::printf("load:              %8.1f ms\n", Ms(t0, t1));
  std::printf("number every item: %8.1f ms\n", Ms(t1, t2));
  std::printf("save:              %8.1f ms\n", Ms(t2, t3));
  return lexi::ReadFileBytes(file) == text ? 0 : 1;
}
