// Synthetic host data files for the word-count benchmark.
//
//   make_corpus OUTDIR [--mb SIZE] [--cases N] [--seed S] [--classes K]
//
// Writes into OUTDIR:
//   BENCH.DBF/.FPT  N cases: TEXT (memo, about SIZE MB in all), GROUP (N 4,
//                   1..5, some blank), REGION (C 10, four regions), WEIGHT
//                   (N 6 2, 0.5 .. 2.0); a few texts of 1 MB
//   BENCH.STR/.VLB  the variable descriptions and GROUP's value labels
//   D1.CAT          5,000 entries in 200 categories on 3 levels
//   D2.CAT          D1 + 1,000 wildcard patterns (300 starting with "S"),
//                   500 phrases and 20 rules
//   EXCL.EXC        500 words
// Texts are cp1252 words drawn from a Zipf vocabulary of 200,000 made-up
// words, with typos (about 2% of the tokens), numbers (about 1%),
// sentences and paragraphs (CRLF). With --classes K the table also has
// CLASS (N 2, 1..K, drawn uniformly), and about one word in ten of a text
// comes from a share of the vocabulary of its own class (500 words a
// class, from rank 1,000 on), so that a classifier has something to learn.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/DbfTable.h"
#include "platform/TextFile.h"

namespace fs = std::filesystem;

namespace {

struct Rng {
  uint64_t s;
  explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ULL + 1) {}
  uint64_t Next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
  double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(((Next() >> 32) * n) >> 32); }
};

constexpr uint32_t kVocabulary = 200000;

std::vector<std::string> MakeVocabulary(Rng& rng) {
  static const char* const kOnsets[] = {"b", "c", "d", "f", "g", "h", "k", "l", "m", "n", "p", "r", "s",
                                        "t", "v", "w", "st", "tr", "pl", "gr", "ch", "sh", "br", "cl"};
  static const char* const kVowels[] = {"a", "e", "i", "o", "u", "ea", "ou", "io", "ai"};
  static const char* const kCodas[] = {"", "", "n", "r", "s", "t", "l", "nd", "st", "ng", "rk"};
  std::vector<std::string> words;
  words.reserve(kVocabulary);
  std::vector<char> seen;
  for (uint32_t i = 0; words.size() < kVocabulary; ++i) {
    // Frequent words are short: 1 syllable for the first ranks, up to 4.
    const size_t rank = words.size();
    const int syllables = rank < 200 ? 1 : rank < 5000 ? 1 + static_cast<int>(rng.Below(2))
                                                        : 2 + static_cast<int>(rng.Below(3));
    std::string w;
    for (int s = 0; s < syllables; ++s) {
      w += kOnsets[rng.Below(24)];
      w += kVowels[rng.Below(9)];
      if (s + 1 == syllables || rng.Below(3) == 0) w += kCodas[rng.Below(11)];
    }
    words.push_back(std::move(w));
  }
  // Duplicates are harmless (they only merge two ranks).
  return words;
}

// Zipf (s = 1) ranks by inverse transform over the cumulative weights.
class Zipf {
 public:
  explicit Zipf(uint32_t n) : cdf_(n) {
    double sum = 0;
    for (uint32_t i = 0; i < n; ++i) cdf_[i] = (sum += 1.0 / (i + 1.0));
    for (double& c : cdf_) c /= sum;
  }
  uint32_t Draw(Rng& rng) const {
    const double u = rng.Unit();
    return static_cast<uint32_t>(std::lower_bound(cdf_.begin(), cdf_.end(), u) - cdf_.begin());
  }

 private:
  std::vector<double> cdf_;
};

// The class-specific share of the vocabulary: cls 1..K, 0 for none.
struct ClassWords {
  uint32_t cls = 0;
  Rng* rng = nullptr;
  static constexpr uint32_t kFirst = 1000, kPerClass = 500;
  // A word of the class's own share in place of about one word in ten.
  bool Draw(const std::vector<std::string>& vocab, std::string& w) const {
    if (cls == 0 || rng->Below(10) != 0) return false;
    w = vocab[kFirst + (cls - 1) * kPerClass + rng->Below(kPerClass)];
    return true;
  }
};

void AppendText(std::string& text, size_t bytes, const std::vector<std::string>& vocab, const Zipf& zipf, Rng& rng,
                const ClassWords& classWords = {}) {
  int inSentence = 0, sentences = 0;
  bool capital = true;
  while (text.size() < bytes) {
    const uint32_t roll = rng.Below(1000);
    std::string w;
    if (classWords.Draw(vocab, w)) {
    } else if (roll < 10) {
      w = std::to_string(rng.Below(100000));
    } else {
      w = vocab[std::min<uint32_t>(zipf.Draw(rng), kVocabulary - 1)];
      if (roll < 30 && w.size() > 2) w[rng.Below(static_cast<uint32_t>(w.size()))] = static_cast<char>('a' + rng.Below(26));
    }
    if (capital && !w.empty() && w[0] >= 'a' && w[0] <= 'z') w[0] = static_cast<char>(w[0] - 32);
    capital = false;
    text += w;
    if (++inSentence >= 8 + static_cast<int>(rng.Below(10))) {
      inSentence = 0;
      capital = true;
      if (++sentences % 5 == 0)
        text += ".\r\n";
      else
        text += ". ";
    } else {
      text += rng.Below(12) == 0 ? ", " : " ";
    }
  }
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace lexi;
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_corpus OUTDIR [--mb SIZE] [--cases N] [--seed S] [--classes K]\n");
    return 2;
  }
  const fs::path out = argv[1];
  double mb = 100;
  uint32_t cases = 100000;
  uint64_t seed = 1;
  uint32_t classes = 0;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--mb")) mb = std::atof(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--cases")) cases = static_cast<uint32_t>(std::atol(argv[i + 1]));
    else if (!std::strcmp(argv[i], "--seed")) seed = static_cast<uint64_t>(std::atoll(argv[i + 1]));
    else if (!std::strcmp(argv[i], "--classes")) classes = static_cast<uint32_t>(std::atol(argv[i + 1]));
  }
  fs::create_directories(out);
  const auto start = std::chrono::steady_clock::now();
  Rng rng(seed);
  const std::vector<std::string> vocab = MakeVocabulary(rng);
  const Zipf zipf(kVocabulary);

  // ---- Dictionaries ----
  // D1: 10 top categories x 4 x 5 = 200 leaf categories of 25 entries,
  // drawn from ranks 100 .. 60,000 (never the exclusion words).
  std::vector<std::string> d1;
  std::vector<std::string> leafPaths;
  uint32_t next = 100;
  for (int a = 0; a < 10; ++a) {
    d1.push_back("TOPIC" + std::to_string(a));
    for (int b = 0; b < 4; ++b) {
      d1.push_back("\tAREA" + std::to_string(a) + "_" + std::to_string(b));
      for (int c = 0; c < 5; ++c) {
        const std::string leaf = "THEME" + std::to_string(a) + "_" + std::to_string(b) + "_" + std::to_string(c);
        d1.push_back("\t\t" + leaf);
        leafPaths.push_back(leaf);
        for (int e = 0; e < 25; ++e) {
          d1.push_back("\t\t\t" + Upper(vocab[next]) + " (1)");
          next += 1 + rng.Below(20);
        }
      }
    }
  }
  // D2: D1 + patterns, phrases and rules in categories of their own.
  std::vector<std::string> d2 = d1;
  d2.push_back("PATTERNS");
  for (int g = 0; g < 10; ++g) {
    d2.push_back("\tPATTERN" + std::to_string(g));
    for (int e = 0; e < 100; ++e) {
      const int k = g * 100 + e;
      std::string p;
      if (k < 300) {
        p = "S" + Upper(vocab[200 + rng.Below(20000)]).substr(0, 2) + "*";
      } else {
        std::string base = Upper(vocab[200 + rng.Below(30000)]);
        p = k % 3 == 0 ? base.substr(0, 3) + "*" : k % 3 == 1 ? base.substr(0, 2) + "?" + base.substr(2) + "*"
                                                               : base + "*";
      }
      d2.push_back("\t\t" + p + " (1)");
    }
  }
  d2.push_back("PHRASES");
  for (int g = 0; g < 5; ++g) {
    d2.push_back("\tPHRASE" + std::to_string(g));
    for (int e = 0; e < 100; ++e)
      d2.push_back("\t\t" + Upper(vocab[20 + rng.Below(400)]) + "_" + Upper(vocab[20 + rng.Below(400)]) + " (1)");
  }
  d2.push_back("RULES");
  const char* const kOps[] = {"AND", "NEAR", "BEFORE", "AFTER", "NOT"};
  const char* const kScopes[] = {"C", "D", "P", "S"};
  const std::string nbsp = "\xA0";
  for (int r = 0; r < 20; ++r) {
    const std::string t1 = Upper(vocab[100 + rng.Below(2000)]);
    const std::string t2 = "#" + leafPaths[rng.Below(static_cast<uint32_t>(leafPaths.size()))];
    std::string line = "\t@R" + std::to_string(r) + " [" + t1 + nbsp + kOps[r % 5] + nbsp + t2 + nbsp + "/" +
                       kScopes[r % 4];
    if (r % 5 == 1 || r % 5 == 2 || r % 5 == 3) line += nbsp + std::to_string(3 + r % 7);
    line += "] (1)";
    d2.push_back(line);
  }
  WriteTextLines(out / "D1.CAT", d1);
  WriteTextLines(out / "D2.CAT", d2);
  // The exclusion list: the 100 most frequent words and 400 others.
  std::vector<std::string> excl;
  for (uint32_t i = 0; i < 100; ++i) excl.push_back(Upper(vocab[i]));
  for (uint32_t i = 0; i < 400; ++i) excl.push_back(Upper(vocab[70000 + i * 7]));
  WriteTextLines(out / "EXCL.EXC", excl);

  // ---- Host metadata ----
  WriteTextLines(out / "BENCH.STR", {"1111111", "TEXT\t\t\t\t0\t\t0\t\t0\t\t-1\t0\t\tText",
                                     "GROUP\t\t\t\t0\t9\t0\t\t0\t\t-1\t0\t\tGroup",
                                     "REGION\t\t\t\t0\t\t0\t\t0\t\t-1\t0\t\tRegion",
                                     "WEIGHT\t\t\t\t2\t\t0\t\t0\t\t-1\t0\t\tWeight"});
  WriteTextLines(out / "BENCH.VLB", {"GROUP\t5", "1 = 'One'", "2 = 'Two'", "3 = 'Three'", "4 = 'Four'",
                                     "5 = 'Five'"});

  // ---- The data file ----
  const double total = mb * 1e6;
  const uint32_t bigTexts = total >= 1e8 ? static_cast<uint32_t>(std::max(1.0, total / 2e8)) : 0;
  const double mean = std::max(20.0, (total - bigTexts * 1e6) / std::max<uint32_t>(1, cases));
  static const char* const kRegions[] = {"NORTH", "SOUTH", "EAST", "WEST"};
  std::vector<DbfFieldSpec> fields{{"TEXT", 'M', 10, 0}, {"GROUP", 'N', 4, 0}, {"REGION", 'C', 10, 0},
                                   {"WEIGHT", 'N', 6, 2}};
  if (classes > 0) fields.push_back({"CLASS", 'N', 2, 0});
  auto table = DbfTable::Create(out / "BENCH.DBF", fields);
  // The classes draw from a generator of their own: without --classes the
  // corpus is the same as ever.
  Rng classRng(seed + 7);
  std::string text;
  double written = 0;
  for (uint32_t i = 0; i < cases; ++i) {
    text.clear();
    const bool big = bigTexts > 0 && i % std::max<uint32_t>(1, cases / bigTexts) == cases / bigTexts / 2;
    // Lengths: exponential around the mean (a few long, many short).
    const size_t bytes = big ? 1000000 : static_cast<size_t>(std::max(8.0, -std::log(1 - rng.Unit()) * mean));
    const ClassWords classWords{classes > 0 ? 1 + classRng.Below(classes) : 0, &classRng};
    AppendText(text, bytes, vocab, zipf, rng, classWords);
    written += static_cast<double>(text.size());
    table->Append();
    table->SetMemo(0, text);
    if (rng.Below(100) != 0) table->SetNumber(1, 1 + rng.Below(5));  // 1% blank groups
    table->SetString(2, kRegions[rng.Below(4)]);
    table->SetNumber(3, 0.5 + 0.25 * rng.Below(7));
    if (classes > 0) table->SetNumber(4, classWords.cls);
    table->Post();
  }
  table->Close();
  std::printf("%u cases, %.1f MB of text, %u texts of 1 MB, in %.1f s\n", cases, written / 1e6, bigTexts,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return 0;
}
