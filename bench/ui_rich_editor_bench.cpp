// The rich-text field editor's speed on generated RTF (paragraphs with
// bold, italic and coloured runs, escapes and bookmarks):
//   1. a 5 MB document shown in the editor (read, then laid into the
//      QTextEdit), median of 3;
//   2. one edit posted: the patched RTF (one patch pass) and one memo write
//      into a data file, median of 3;
//   3. Replace all of a word over 1,000 documents of 50 KB in a data file,
//      each changed case patched and written.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 5 ui_rich_editor_bench [FOLDER]
#include <QApplication>
#include <QTextCursor>
#include <QTextEdit>
#include <cstdio>
#include <filesystem>
#include <string>

#include "analysis/ui/RichTextBars.h"
#include "bench/BenchUtil.h"
#include "engine/Tokenizer.h"
#include "mainwin/RichTextReplace.h"
#include "mainwin/ui/RichFieldEditor.h"
#include "platform/DbfTable.h"

namespace fs = std::filesystem;
using namespace lexi;

namespace {

// An RTF document of about `bytes` bytes.
std::string MakeRtf(size_t bytes, uint32_t seed) {
  static const char* const kWords[] = {"car",   "boat", "river", "city",  "caf\\'e9", "paper",
                                       "house", "tree", "light", "water", "stone",    "road"};
  std::string out = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Times;}}"
                    "{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs20 ";
  uint32_t x = seed | 1;
  int mark = 0;
  while (out.size() < bytes) {
    out += "\\pard ";
    for (int w = 0; w < 60; ++w) {
      x ^= x << 13, x ^= x >> 17, x ^= x << 5;
      const char* word = kWords[x % 12];
      switch (x % 23) {
        case 0: out += "{\\b "; out += word; out += "} "; break;
        case 1: out += "{\\i "; out += word; out += "} "; break;
        case 2: out += "{\\cf1 "; out += word; out += "} "; break;
        case 3:
          out += "{\\*\\bkmkstart M" + std::to_string(mark) + "}" + word + "{\\*\\bkmkend M" +
                 std::to_string(mark) + "} ";
          ++mark;
          break;
        default: out += word; out += ' ';
      }
    }
    out += "\\par\r\n";
  }
  return out + "}";
}

double Median3(const std::function<double()>& run) {
  double t[3] = {run(), run(), run()};
  std::sort(t, t + 3);
  return t[1];
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "lexi_rich_bench";
  fs::create_directories(folder);

  const std::string big = MakeRtf(5u << 20, 7);
  RichFieldEditor editor;
  const double open = Median3([&] {
    const auto t0 = bench::Clock::now();
    editor.Load(big);
    return bench::Seconds(t0);
  });
  std::printf("open a %.1f MB RTF document in the editor: %.3f s\n", big.size() / 1048576.0, open);
  // Its parts: the reading, and the editor's document built from it.
  const RtfText read = ReadRtf(big, RtfReadParts{.spans = false, .document = true, .spansAt = {}});
  const double reading = Median3([&] {
    const auto t0 = bench::Clock::now();
    ReadRtf(big, RtfReadParts{.spans = false, .document = true, .spansAt = {}});
    return bench::Seconds(t0);
  });
  QTextEdit plainEditor;
  const double building = Median3([&] {
    const auto t0 = bench::Clock::now();
    LoadRtfDocument(plainEditor, read.document, RtfCharFormat{});
    return bench::Seconds(t0);
  });
  std::printf("  of which reading %.3f s, the editor's document %.3f s\n", reading, building);

  const fs::path one = folder / "ONE.DBF";
  {
    auto t = DbfTable::Create(one, {{"TEXT", 'G', 10, 0}});
    t->Append();
    t->SetMemo(0, big);
    t->Post();
  }
  auto table = DbfTable::Open(one, DbfTable::Mode::Write);
  const double post = Median3([&] {
    editor.Load(big);
    QTextCursor c(editor.Editor->document());
    c.setPosition(editor.Editor->document()->characterCount() / 2);
    c.insertText("inserted words ");
    const auto t0 = bench::Clock::now();
    const std::string rtf = editor.PatchedRtf();
    table->Go(1);
    table->SetMemo(0, rtf);
    table->Post();
    return bench::Seconds(t0);
  });
  std::printf("post one edit (patch and memo write): %.3f s\n", post);

  const fs::path many = folder / "MANY.DBF";
  {
    auto t = DbfTable::Create(many, {{"TEXT", 'G', 10, 0}});
    for (uint32_t i = 0; i < 1000; ++i) {
      t->Append();
      t->SetMemo(0, MakeRtf(50u << 10, 100 + i));
      t->Post();
    }
  }
  auto cases = DbfTable::Open(many, DbfTable::Mode::Write);
  WordRule wordChars;
  for (int c = 'a'; c <= 'z'; ++c) wordChars.Chars.Add(static_cast<unsigned char>(c));
  for (int c = 'A'; c <= 'Z'; ++c) wordChars.Chars.Add(static_cast<unsigned char>(c));
  wordChars.Core = wordChars.Chars;
  int count = 0;
  const auto t0 = bench::Clock::now();
  for (uint32_t r = 1; r <= cases->RecordCount(); ++r) {
    cases->Go(r);
    const RtfReplaceResult result =
        ReplaceAllInRtf(cases->GetString(0), "river", "stream", 0, {true, true, false}, wordChars);
    if (result.count == 0) continue;
    count += result.count;
    cases->SetMemo(0, result.rtf);
    cases->Post();
  }
  std::printf("replace all over 1,000 RTF documents of 50 KB: %.2f s (%d replacements)\n", bench::Seconds(t0),
              count);
  return 0;
}
