// Coding retrieved hits into rich-text fields:
//   1. "Code all hits" on 10,000 sentence hits in 1,000 RTF documents of
//      about 50 KB (10 hits each): the time and the memo file's growth
//      against one copy of each coded document;
//   2. one sentence hit in a single 5 MB RTF document.
// Each run codes a fresh copy of the data file (made outside the timing).
//
//   retrieval_coding_bench [WORKDIR [all|one]]   (both parts by default)
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/HitCoding.h"
#include "bench/BenchUtil.h"
#include "engine/DataModule.h"
#include "engine/UiServices.h"
#include "platform/DbfTable.h"
#include "platform/RtfReader.h"

namespace fs = std::filesystem;

namespace retrieval_coding_bench {

using namespace lexi;

// An RTF document of about `bytes` bytes: paragraphs of sentences with
// bold and italic groups and an escaped character now and then.
std::string Document(size_t bytes, bench::Rng& rng) {
  static const char* const words[] = {"river", "stone", "quiet", "market", "lantern", "winter", "garden",
                                      "letter", "harbour", "morning", "silver", "travel", "window", "answer"};
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times;}}"
                    "{\\colortbl;\\red255\\green0\\blue0;}\\pard\\plain\\f0\\fs20 ";
  int sentence = 0;
  while (rtf.size() < bytes) {
    rtf += "The";
    const int n = 6 + static_cast<int>(rng.Next() % 10);
    for (int w = 0; w < n; ++w) {
      const char* word = words[rng.Next() % 14];
      const uint64_t style = rng.Next() % 12;
      if (style == 0)
        rtf += std::string(" {\\b ") + word + "}";
      else if (style == 1)
        rtf += std::string(" {\\i\\cf1 ") + word + "}";
      else if (style == 2)
        rtf += std::string(" caf\\'e9");
      else
        rtf += std::string(" ") + word;
    }
    rtf += ". ";
    if (++sentence % 6 == 0) rtf += "\\par\r\n";
  }
  return rtf + "\\par}";
}

// The hit rows the search makes: `perDocument` sentences spread over each
// record's text.
void AddRows(std::vector<std::vector<std::string>>& grid, const std::string& rtf, uint32_t recNo, size_t perDocument) {
  std::vector<TextUnit> units;
  const std::string text = ReadRtf(rtf).text;
  UnitCutter cut(text, RetrievalUnit::Sentences);
  for (TextUnit u; cut.Next(u);) units.push_back(u);
  for (size_t k = 0; k < perDocument && k < units.size(); ++k) {
    const TextUnit& u = units[k * units.size() / perDocument];
    grid.push_back({std::to_string(recNo), u.Text, "TEXT", std::to_string(u.Paragraph), std::to_string(u.Sentence)});
  }
}

fs::path MakeData(const fs::path& dir, const std::vector<std::string>& docs) {
  const fs::path path = dir / "CODING.DBF";
  auto t = DbfTable::Create(path, {{"TEXT", 'G', 10, 0}});
  for (const std::string& d : docs) {
    t->Append();
    t->SetMemo(0, d);
    t->Post();
  }
  t->Close();
  return path;
}

void Fresh(const fs::path& from, const fs::path& to) {
  for (const char* ext : {".DBF", ".FPT"})
    fs::copy_file(fs::path(from).replace_extension(ext), fs::path(to).replace_extension(ext),
                  fs::copy_options::overwrite_existing);
}

struct Run {
  double seconds = 0;
  double cpu = 0;  // CPU seconds of the process (the machine may be shared)
  CodingOutcome outcome;
  uintmax_t grown = 0;
  uintmax_t coded = 0;  // bytes of the coded documents as written
};

// Codes every row of grid into a fresh copy of the data file `master`.
Run CodeAll(const fs::path& master, const fs::path& work, const std::vector<std::vector<std::string>>& grid) {
  Fresh(master, work);
  SilentUiServices ui;
  TDM dm(ui);
  dm.OpenTable1(work);
  CodingRequest r;
  r.Code = "Anger";
  r.User = "Ann";
  r.Unit = RetrievalUnit::Sentences;
  for (size_t row = 1; row < grid.size(); ++row) r.Hits.push_back({row, grid[row]});
  r.DataFile = work;
  CodingRandom random(42);
  const uintmax_t before = fs::file_size(fs::path(work).replace_extension(".FPT"));
  Run run;
  const auto start = bench::Clock::now();
  const double cpu = bench::CpuSeconds();
  run.outcome = CodeHits(dm, r, ui, random);
  run.seconds = bench::Seconds(start);
  run.cpu = bench::CpuSeconds() - cpu;
  run.grown = fs::file_size(fs::path(work).replace_extension(".FPT")) - before;
  dm.CloseTables();
  auto table = DbfTable::Open(work);
  for (uint32_t rec = 1; rec <= table->RecordCount(); ++rec) {
    table->Go(rec);
    run.coded += table->GetString(0).size();
  }
  return run;
}

Run Median(const fs::path& master, const fs::path& work, const std::vector<std::vector<std::string>>& grid) {
  std::vector<Run> runs;
  for (int k = 0; k < 3; ++k) runs.push_back(CodeAll(master, work, grid));
  std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
  return runs[1];
}

}  // namespace retrieval_coding_bench

int main(int argc, char** argv) {
  using namespace retrieval_coding_bench;
  const fs::path root = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "lexi_coding_bench";
  fs::create_directories(root / "master");
  fs::create_directories(root / "work");
  bench::Rng rng;
  const std::string part = argc > 2 ? argv[2] : "";

  // 1. 1,000 documents of about 50 KB, 10 sentence hits each.
  if (part != "one") {
  std::vector<std::string> docs;
  std::vector<std::vector<std::string>> grid = {{"Case #", "Text", "Variable", "Paragraphs", "Sentence"}};
  size_t total = 0;
  for (uint32_t i = 0; i < 1000; ++i) {
    docs.push_back(Document(50'000, rng));
    total += docs.back().size();
    AddRows(grid, docs.back(), i + 1, 10);
  }
  const fs::path master = MakeData(root / "master", docs);
  const Run all = Median(master, root / "work" / "CODING.DBF", grid);
  std::printf("code all: %zu hits in %zu documents (%.1f MB of RTF): %.2f s, %.2f s CPU (median of 3); %zu coded, %d documents written\n",
              grid.size() - 1, docs.size(), static_cast<double>(total) / 1e6, all.seconds, all.cpu, all.outcome.Coded.size(),
              all.outcome.DocumentsWritten);
  std::printf("memo growth: %.2f MB for %.2f MB of coded documents as written (%.4f copies, block rounding included)\n",
              static_cast<double>(all.grown) / 1e6, static_cast<double>(all.coded) / 1e6,
              static_cast<double>(all.grown) / static_cast<double>(all.coded));
  }

  // 2. One hit in a 5 MB document.
  if (part == "all") return 0;
  const std::string big = Document(5'000'000, rng);
  std::vector<std::vector<std::string>> one = {{"Case #", "Text", "Variable", "Paragraphs", "Sentence"}};
  std::vector<std::vector<std::string>> rows = one;
  AddRows(rows, big, 1, 2);
  one.push_back(rows.back());  // a sentence in the second half
  const fs::path bigMaster = MakeData(root / "master", {big});
  const Run single = Median(bigMaster, root / "work" / "CODING.DBF", one);
  std::printf("one hit in a %.1f MB document: %.3f s, %.3f s CPU (median of 3); %zu coded\n",
              static_cast<double>(big.size()) / 1e6, single.seconds, single.cpu, single.outcome.Coded.size());
  fs::remove_all(root);
  return 0;
}
