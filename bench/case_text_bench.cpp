// Case text speed: 20,000 coded rich-text documents of about 5 KB each (a
// font and colour table, formatting, escapes, \uN, paragraphs and four
// coded bookmarks) fed from memory through GetCaseText, without a filter,
// keeping two codes and removing them; then the same texts as memos.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "engine/CaseSource.h"
#include "engine/CaseText.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Builds one document of 700 words drawn from the table, with a paragraph break every 60 words and
// four bookmarks, codes A to D, each spanning about 70 words.
std::string MakeDocument(std::mt19937_64& rng) {
  static const char* words[] = {"the", "answer", "was", "caf\\'e9", "na\\u239?ve", "{\\b bold}", "service",
                                "staff", "\\emdash", "price", "quality", "{\\i slow}", "friendly", "room"};
  std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
      "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}{\\*\\generator Writer;}\\pard\\f0\\fs20 ";
  const char* codes[] = {"A", "B", "C", "D"};
  int open = -1;
  for (int w = 0; w < 700; ++w) {
    // Bookmarks open at words 20, 190, 360 and 530; the end at word 90 is labelled 90 - 70 = 20,
    // matching its start.
    if (w % 170 == 20) {
      open = w / 170;
      rtf += std::string("{\\*\\bkmkstart ") + codes[open] + ":" + std::to_string(w) + "}";
    }
    // rng() % 14 picks one of the 14 entries, some with escapes or groups of their own.
    rtf += words[rng() % 14];
    rtf += ' ';
    if (open >= 0 && w % 170 == 90) {
      rtf += std::string("{\\*\\bkmkend ") + codes[open] + ":" + std::to_string(w - 70) + "}";
      open = -1;
    }
    if (w % 60 == 59) rtf += "\\par\r\n";
  }
  return rtf + "\\par}";
}

}  // namespace

int main() {
  using namespace lexi;
  const int n = 20000;
  // A fixed seed makes every run time the same documents.
  std::mt19937_64 rng(7);
  MemoryCaseSource src({{"DOC", XFieldKind::Blob}, {"MEMO", XFieldKind::Memo}});
  size_t bytes = 0;
  for (int i = 0; i < n; ++i) {
    std::string doc = MakeDocument(rng);
    bytes += doc.size();
    // The same text goes into both fields, so the memo run reads the same bytes as the rich-text
    // runs.
    src.AddCase({doc, doc});
  }
  struct Run {
    const char* what;
    const char* field;
    CodeFilterOptions filter;
  } runs[] = {{"rich text, no filter", "DOC", {}},
              {"rich text, only codes A,C", "DOC", {true, true, ",A,C,"}},
              {"rich text, all but codes A,C", "DOC", {true, false, ",A,C,"}},
              {"memo", "MEMO", {}}};
  std::printf("%d documents, %.1f MB of RTF\n", n, static_cast<double>(bytes) / 1e6);
  for (const auto& r : runs) {
    size_t out = 0;
    auto t0 = Clock::now();
    // Summing the output sizes keeps the extracted text in use, and the sum is printed to compare
    // the filters.
    for (bool ok = src.First(); ok; ok = src.Next()) out += GetCaseText(src.Current(), r.field, r.filter, nullptr).size();
    auto t1 = Clock::now();
    double s = Seconds(t0, t1);
    // The input rate is measured on the RTF bytes, whatever the filter keeps.
    std::printf("%-30s %8.3f s  %9.0f cases/s  %7.1f MB/s in  (%zu bytes out)\n", r.what, s, n / s,
                static_cast<double>(bytes) / 1e6 / s, out);
  }
  return 0;
}
