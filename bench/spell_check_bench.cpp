// "Spell check this variable for all cases" over 100,000 memo cases that
// hold no unknown word, against reading their texts and the word tests of
// their distinct words.
//
//   spell_check_bench [--program FOLDER] [--cases N] [--runs R]
//
// The cases are made of words the English dictionary the build lays out
// accepts (from /usr/share/dict/american-english), in a data file with a
// memo field written to a temporary folder. Prints, as the median of 3:
// reading the texts case by case (the walk's own reading), the word tests
// of the distinct words (one each, as the walk caches them), the whole
// walk, and the walk against 2 x reading + tests.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench/BenchUtil.h"
#include "engine/DataModule.h"
#include "engine/Speller.h"
#include "mainwin/SpellCheck.h"
#include "platform/DbfTable.h"
#include "platform/Folders.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  using namespace lexi;
  using lexi::bench::Clock;
  using lexi::bench::Seconds;
  fs::path program = fs::path(argv[0]).parent_path().parent_path() / "bin";
  int n = 100000;
  int runs = 3;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--program") && i + 1 < argc) program = argv[++i];
    if (!std::strcmp(argv[i], "--cases") && i + 1 < argc) n = std::atoi(argv[++i]);
    if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
  }
  SilentUiServices ui;
  Speller spell;
  bool ok = false;
  ConfigureSpeller(spell, {program, {}, false, false}, ui, ok);
  if (!ok) {
    std::fprintf(stderr, "no dictionary in %s\n", program.c_str());
    return 1;
  }
  // Known words only: plain lower-case entries the dictionary accepts.
  std::vector<std::string> vocabulary;
  {
    std::ifstream in("/usr/share/dict/american-english");
    std::string w;
    while (std::getline(in, w) && vocabulary.size() < 4000) {
      if (w.size() < 2 || w.find_first_not_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos) continue;
      if (spell.IsKnown(w)) vocabulary.push_back(w);
    }
  }
  PrivateTempFolder temp;
  const fs::path data = temp.path() / "SPELL.DBF";
  std::unordered_set<std::string> distinct;
  {
    auto t = DbfTable::Create(data, {{"TEXT", 'M', 10, 0}});
    uint64_t seed = 7;
    for (int c = 0; c < n; ++c) {
      std::string text;
      for (int w = 0; w < 30; ++w) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        const std::string& word = vocabulary[(seed >> 33) % vocabulary.size()];
        distinct.insert(word);
        text += word;
        text += w % 10 == 9 ? ". " : " ";
      }
      t->Append();
      t->SetMemo(0, text);
      t->Post();
    }
    t->Close();
  }
  TDM dm{ui};
  dm.OpenTable1(data);
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::vector<SpellText> texts;
  {
    DataFileSpellCases cases(dm, "TEXT", {});
    for (bool more = cases.First(); more; more = cases.Next()) cases.Load(texts.emplace_back());
  }
  std::vector<double> reading, loading, tests, checks, walk;
  size_t asked = 0, bytes = 0;
  for (int run = 0; run < runs; ++run) {
    auto t0 = Clock::now();
    bytes = 0;
    RecordCursor& cursor = dm.Table1Cursor();
    for (bool more = cursor.First(); more; more = cursor.Next()) bytes += dm.Table1().GetString(0).size();
    reading.push_back(Seconds(t0));

    Speller fresh;
    ConfigureSpeller(fresh, {program, {}, false, false}, ui, ok);
    t0 = Clock::now();
    size_t known = 0;
    for (const std::string& w : distinct) known += fresh.IsKnown(w);
    tests.push_back(Seconds(t0));
    if (known != distinct.size()) std::fprintf(stderr, "%zu words unknown\n", distinct.size() - known);

    {
      DataFileSpellCases cases(dm, "TEXT", {});
      t0 = Clock::now();
      size_t read = 0;
      SpellText text;  // as the walk reads: one text for all cases
      for (bool more = cases.First(); more; more = cases.Next()) {
        cases.Load(text);
        read += text.Text().size();
      }
      loading.push_back(Seconds(t0));
      if (read != bytes) std::fprintf(stderr, "read %zu of %zu bytes\n", read, bytes);
    }
    SpellHooks hooks;
    hooks.Ask = [&](const SpellQuestion&) {
      ++asked;
      return SpellAnswer{SpellChoice::Ignore, {}};
    };
    {
      Speller checker;
      ConfigureSpeller(checker, {program, {}, false, false}, ui, ok);
      SpellCheckRun check(checker, ui);
      t0 = Clock::now();
      for (SpellText& text : texts) check.Check(text, hooks);
      checks.push_back(Seconds(t0));
    }
    Speller walker;
    ConfigureSpeller(walker, {program, {}, false, false}, ui, ok);
    SpellCheckRun check(walker, ui);
    DataFileSpellCases cases(dm, "TEXT", {});
    asked = 0;  // the questions of the last walk only
    t0 = Clock::now();
    SpellCheckAllCases(check, cases, hooks);
    walk.push_back(Seconds(t0));
    cases.Finish();
  }
  const double r = median(reading), t = median(tests), w = median(walk);
  std::printf("%d memo cases, %.1f MB of text, %zu distinct words, %zu questions\n", n,
              static_cast<double>(bytes) / 1e6, distinct.size(), asked);
  std::printf("reading the texts      %8.4f s\n", r);
  std::printf("the walk's reading      %8.4f s\n", median(loading));
  std::printf("word tests (distinct)  %8.4f s\n", t);
  std::printf("checks of texts in memory %6.4f s\n", median(checks));
  std::printf("all-cases walk         %8.4f s\n", w);
  std::printf("walk / (2 x reading + tests) = %.2f (at most 1)\n", w / (2 * r + t));
  return 0;
}
