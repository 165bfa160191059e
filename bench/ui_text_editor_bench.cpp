// The text editor's speed on a corpus of bench/make_corpus (counted with
// dictionary D2 first, so the matched words are those of a real count):
//   1. a case of about 1 MB shown highlighted with "<all categories>" (the
//      plan, the look-up table and the highlighter over every block), then
//      the next 1 MB case shown with the same plan;
//   2. a search for a word that no case holds over every case, against
//      reading the same texts alone, in the same run.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 2 ui_text_editor_bench DIR
#include <QApplication>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <cstdio>
#include <string>

#include "bench/BenchUtil.h"
#include "bench/CorpusCount.h"
#include "engine/TokenizerSetup.h"
#include "mainwin/TextCaseWriter.h"
#include "mainwin/TextEditorRules.h"
#include "mainwin/ui/QtText.h"
#include "mainwin/ui/TextEditor.h"

namespace fs = std::filesystem;
using namespace lexi;

namespace {

// Texts of the data file joined to about 1 MB, from record `from` on.
std::string MegabyteCase(DbfTable& t, uint32_t& from) {
  std::string text;
  while (text.size() < (1u << 20) && from <= t.RecordCount()) {
    t.Go(from++);
    text += t.GetString(0);
    text += "\r\n";
  }
  return ToEditorLineEnds(text);
}

double ShowHighlighted(QPlainTextEdit& memo, KeywordHighlighter& h, const std::string& text,
                       const std::vector<HighlightWord>* plan, bool caseSensitive, const WordRule& chars) {
  const auto t0 = bench::Clock::now();
  if (plan) h.SetWords(WordHighlighter(*plan, caseSensitive, chars));
  memo.setPlainText(ToQString(text));  // highlights every block
  QCoreApplication::processEvents();
  return bench::Seconds(t0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: ui_text_editor_bench DIR\n");
    return 2;
  }
  QApplication app(argc, argv);
  const fs::path dir = argv[1];
  const fs::path program = fs::path(argv[0]).parent_path().parent_path() / "bin";
  SilentUiServices ui;
  RunState state(ui);
  bench::CorpusCount setup(dir, DbfTable::Open(dir / "BENCH.DBF"), "D2", false, false, "", program);
  CountWords(state, setup.options, setup.input);
  Tokenizer tok;
  FastStringList none;
  PrepareTokenizer(tok, setup.options, program, none, nullptr, ui);
  tok.ComposeWordCharSet();
  const WordRule chars = tok.WordCutRule();

  // 1. Highlighting.
  DbfTable& table = *setup.table;
  uint32_t next = 1;
  const std::string first = MegabyteCase(table, next);
  const std::string second = MegabyteCase(table, next);
  const auto p0 = bench::Clock::now();
  HighlightPlanInput in;
  in.InclusionList = &state.Dictionary.InclusionList;
  in.MatchedWords = &state.Dictionary.MatchedWords;
  in.KeywordFreqList = &state.KeywordFreqList;
  const KeywordColors colors;
  in.Colors = &colors;
  const std::vector<HighlightWord> plan = MakeHighlightPlan(in);
  const double planSeconds = bench::Seconds(p0);
  QPlainTextEdit memo;
  memo.resize(800, 600);
  KeywordHighlighter highlighter(memo.document());
  const double shown = ShowHighlighted(memo, highlighter, first, &plan, false, chars);
  const double nextShown = ShowHighlighted(memo, highlighter, second, nullptr, false, chars);
  std::printf("plan: %zu words from %d entries and %d matched words in %.3f s\n", plan.size(),
              state.Dictionary.InclusionList.Count(), state.Dictionary.MatchedWords.Count(), planSeconds);
  std::printf("1 MB case (%zu bytes) shown highlighted: %.3f s (with the plan %.3f s)\n", first.size(), shown,
              shown + planSeconds);
  std::printf("next 1 MB case (%zu bytes) shown highlighted: %.3f s\n", second.size(), nextShown);

  // 2. Search for a word no case holds, against reading the texts.
  const TextFindOptions find{true, false, false};
  size_t bytes = 0, found = 0;
  const auto r0 = bench::Clock::now();
  for (uint32_t r = 1; r <= table.RecordCount(); ++r) {
    table.Go(r);
    bytes += table.GetString(0).size();
  }
  const double reading = bench::Seconds(r0);
  const auto s0 = bench::Clock::now();
  for (uint32_t r = 1; r <= table.RecordCount(); ++r) {
    table.Go(r);
    // As the editor searches a case: its stored text first.
    found += FindInText(table.GetString(0), "qqzzxnotaword", 0, find, chars).has_value();
  }
  const double searching = bench::Seconds(s0);
  std::printf("%u cases, %zu bytes: reading %.3f s, searching (not found %s) %.3f s, ratio %.2f\n",
              table.RecordCount(), bytes, reading, found ? "FAILED" : "ok", searching, searching / reading);
  return 0;
}
