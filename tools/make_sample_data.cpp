// Builds the sample host data file that the program ships: one case per
// fortune of Debian's "fortunes" package, with the fortune's file as the
// category variable, plus the host's variable descriptions (".STR"), value
// labels (".VLB") and an options file that opens the sample dictionaries.
//
//   make_sample_data FORTUNES_DIR PROGRAM_DIR
//
// Writes PROGRAM_DIR/Samples/FORTUNES.DBF (+ .FPT, .STR, .VLB, .OPT).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Cp1252.h"
#include "platform/DbfTable.h"
#include "platform/IniFile.h"
#include "platform/TextFile.h"

namespace fs = std::filesystem;

namespace {

// The fortune files used, in the order of their category codes.
const char* const kSources[] = {"computers", "education", "food", "law",   "love",
                                "medicine",  "science",   "sports", "work", "politics"};
constexpr size_t kMaxPerSource = 250;

// Fortune files are UTF-8 in newer packages and Latin-1 in older ones.
std::string ToCp1252(const std::string& bytes) {
  bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; });
  if (ascii) return bytes;
  std::string back = lexi::cp1252::ToUtf8(lexi::cp1252::FromUtf8(bytes));
  return back == bytes ? lexi::cp1252::FromUtf8(bytes) : bytes;
}

std::vector<std::string> ReadFortunes(const fs::path& file) {
  std::vector<std::string> out;
  std::string current;
  for (const auto& line : lexi::ReadTextLines(file)) {
    if (line == "%") {
      if (!current.empty()) out.push_back(current);
      current.clear();
      continue;
    }
    if (!current.empty()) current += "\r\n";
    current += line;
  }
  if (!current.empty()) out.push_back(current);
  return out;
}

int CountLines(const std::string& text) {
  return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_sample_data FORTUNES_DIR PROGRAM_DIR\n");
    return 2;
  }
  fs::path fortunes = argv[1];
  fs::path program = fs::absolute(argv[2]);
  fs::path samples = program / "Samples";
  fs::create_directories(samples);
  fs::path dbf = samples / "FORTUNES.DBF";
  try {
    auto table = lexi::DbfTable::Create(
        dbf, {{"ID", 'N', 6, 0}, {"SOURCE", 'N', 2, 0}, {"LINES", 'N', 3, 0}, {"TEXT", 'M', 10, 0}});
    int id = 0;
    std::vector<std::string> vlb;
    vlb.push_back("SOURCE\t" + std::to_string(std::size(kSources)));
    for (size_t s = 0; s < std::size(kSources); ++s) {
      vlb.push_back(std::to_string(s + 1) + " = '" + kSources[s] + "'");
      auto items = ReadFortunes(fortunes / kSources[s]);
      if (items.size() > kMaxPerSource) items.resize(kMaxPerSource);
      for (const auto& text : items) {
        table->Append();
        table->SetNumber(0, ++id);
        table->SetNumber(1, static_cast<double>(s + 1));
        table->SetNumber(2, CountLines(text));
        table->SetMemo(3, ToCp1252(text));
        table->Post();
      }
    }
    table->Close();

    const std::string tail = "\t1\t0\t2\t0\t\t1\t\t1\t\t-1\t0\t0\t";
    lexi::WriteTextLines(samples / "FORTUNES.STR",
                         {"1111111", "ID" + tail + "Case number", "SOURCE" + tail + "Fortune file",
                          "LINES" + tail + "Number of lines", "TEXT" + tail + "Text of the fortune"});
    lexi::WriteTextLines(samples / "FORTUNES.VLB", vlb);

    lexi::IniFile options;
    options.WriteString("Lexitune", "Category List", (program / "Dict" / "Sample.cat").string());
    options.WriteString("Lexitune", "Exclusion List", (program / "Dict" / "Default.exc").string());
    options.WriteBool("Lexitune", "Categorize", true);
    options.WriteBool("Lexitune", "Exclusion", true);
    options.Save(samples / "FORTUNES.OPT");
    std::printf("%d cases written to %s\n", id, dbf.string().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_sample_data: %s\n", e.what());
    return 1;
  }
  return 0;
}
