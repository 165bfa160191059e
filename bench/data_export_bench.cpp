// Exporting the keyword-by-case matrix: 50,000 cases x 500 keywords (about
// 30 keywords a case) to a new host data file and to a tab-delimited file,
// and the 500 variables appended to the 50,000-record data file. Each is
// set against copying the written file with cp on the same disk.
//   taskset -c 2 build/release/bench/data_export_bench [FOLDER] [disk]
// FOLDER defaults to a fresh folder under /tmp; "disk" keeps the per-case
// records in the word table instead of memory.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "analysis/DataExport.h"
#include "bench/BenchUtil.h"
#include "engine/DataModule.h"
#include "engine/UiServices.h"
#include "platform/DbfTable.h"

namespace lexi::bench {

namespace data_export_bench {

namespace fs = std::filesystem;

constexpr uint32_t kCases = 50000;
constexpr int kKeywords = 500;

class YesServices : public SilentUiServices {
 public:
  bool AskYesNo(const std::string&) override { return true; }
  void ShowError(const std::string& text) override { std::fprintf(stderr, "error: %s\n", text.c_str()); }
};

double CopySeconds(const fs::path& file) {
  const fs::path copy = file.string() + ".copy";
  const auto t0 = Clock::now();
  const std::string cmd = "cp '" + file.string() + "' '" + copy.string() + "'";
  if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "cp failed\n");
  const double s = Seconds(t0);
  fs::remove(copy);
  return s;
}

void Report(const char* what, double seconds, const fs::path& file) {
  const double cp = CopySeconds(file);
  std::printf("%-28s %8.3f s   cp %7.3f s   ratio %5.2f   %8.1f MB\n", what, seconds, cp, seconds / cp,
              static_cast<double>(fs::file_size(file)) / 1e6);
}

}  // namespace data_export_bench

int Main(int argc, char** argv) {
  using namespace data_export_bench;
  const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "lexi_data_export_bench";
  const bool onDisk = argc > 2 && std::string(argv[2]) == "disk";
  fs::create_directories(folder);
  const fs::path data = folder / "CORPUS.DBF";
  {
    auto t = DbfTable::Create(data, {{"TEXT", 'C', 60, 0}, {"GROUP", 'N', 3, 0}, {"REGION", 'C', 8, 0}});
    for (uint32_t i = 0; i < kCases; ++i) {
      t->Append();
      t->SetString(0, "some text of the case");
      t->SetNumber(1, i % 7);
      t->SetString(2, i % 2 ? "North" : "South");
      t->Post();
    }
    t->Close();
  }
  std::vector<std::string> keywords;
  for (int k = 0; k < kKeywords; ++k) keywords.push_back("KEYWORD" + std::to_string(k));
  CaseRecordStore::Layout layout;
  layout.crossVarCount = 2;
  CaseRecordStore store(layout, onDisk, folder);
  Rng rng;
  for (uint32_t i = 0; i < kCases; ++i) {
    store.BeginCase(i + 1, {CrossValue::Num(i % 7), CrossValue::Txt(i % 2 ? "North" : "South")});
    double words = 0;
    for (int j = 0; j < 30; ++j) {
      // Zipf-like: low keyword numbers are frequent.
      const int k = static_cast<int>(kKeywords * rng.Uniform() * rng.Uniform());
      store.AddCount(keywords[static_cast<size_t>(k)], 1, 1, 1.0);
      words += 1;
    }
    store.EndCase(words * 3);
  }
  store.Finish();

  YesServices ui;
  TDM dm(ui);
  dm.OpenTable1(data);
  DataExportInput in;
  in.Store = &store;
  in.Keywords = keywords;
  in.CrossVariables = {"GROUP", "REGION"};
  in.TextVariables = {"TEXT"};
  in.DataFileName = data;
  in.DM = &dm;
  ExportChoice choice;
  std::printf("%u cases x %d keywords, records %s\n", kCases, kKeywords, onDisk ? "on disk" : "in memory");

  // The matrix every export builds first (part of each time below).
  auto t0 = Clock::now();
  const size_t rows = DataMatrix::Build(store, keywords, choice.TypeOfData).RowCount();
  std::printf("%-28s %8.3f s   (%zu rows, within each export below)\n", "matrix from the records", Seconds(t0), rows);
  t0 = Clock::now();
  ExportToNewFile(in, choice, folder / "NEW.DBF", 1, ui);
  Report("new host data file", Seconds(t0), folder / "NEW.DBF");
  t0 = Clock::now();
  ExportToNewFile(in, choice, folder / "NEW.TAB", 2, ui);
  Report("tab-delimited file", Seconds(t0), folder / "NEW.TAB");
  t0 = Clock::now();
  ExportAppend(in, choice, ui);
  Report("append 500 variables", Seconds(t0), data);
  std::printf("peak %.0f MiB\n", PeakMiB());
  return 0;
}

}  // namespace lexi::bench

int main(int argc, char** argv) { return lexi::bench::Main(argc, argv); }
