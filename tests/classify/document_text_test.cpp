#include "classify/DocumentText.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/TextFile.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace document_text_test {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The extension is compared whole: ".HTM" is HTML as ".HTML" is, but a
// fragment of a known extension is not that kind.
TEST(DocumentText, KindByExactExtension) {
  const std::pair<const char*, DocumentKind> cases[] = {
      {"a.pdf", DocumentKind::Pdf},       {"A.PDF", DocumentKind::Pdf},        {"b.Rtf", DocumentKind::Rtf},
      {"c.htm", DocumentKind::Html},      {"c.HTML", DocumentKind::Html},      {"d.txt", DocumentKind::Text},
      {"e.doc", DocumentKind::Converted}, {"f.wri", DocumentKind::Converted},  {"g.wpd", DocumentKind::Converted},
      {"h.t", DocumentKind::Converted},   {"i.pd", DocumentKind::Converted},   {"j.h", DocumentKind::Converted},
      {"k.tx", DocumentKind::Converted},  {"noext", DocumentKind::Converted},  {"l.html.doc", DocumentKind::Converted},
  };
  for (const auto& [name, kind] : cases) EXPECT_EQ(DocumentKindOf(name), kind) << name;
}

// The joining of a page's lines: a long line that does not end a sentence
// runs on into the next, unless that starts with TAB or a line end.
TEST(DocumentText, PdfLinesJoinAsTheRuleSays) {
  const std::string sixty(60, 'a');        // 60 characters ending in a letter
  const std::string fiftyNine(59, 'a');
  const std::string stop = std::string(59, 'a') + ".";
  struct Case {
    std::string page;
    Lines lines;
  } cases[] = {
      {sixty + "\nnext line", {sixty + " next line", ""}},
      {sixty + "\r\nnext line\r\n", {sixty + " next line", ""}},
      {stop + "\nnext", {stop, "next", ""}},
      {std::string(60, 'b') + "!\nnext", {std::string(60, 'b') + "!", "next", ""}},
      {std::string(60, 'b') + "?\nnext", {std::string(60, 'b') + "?", "next", ""}},
      {fiftyNine + "\nnext", {fiftyNine, "next", ""}},
      {sixty + "\n\tindented", {sixty, "\tindented", ""}},
      {sixty + "\n\nafter a gap", {sixty, "", "after a gap", ""}},
      {sixty + "\n", {sixty, ""}},
      // A joined line goes on joining while it does not end a sentence.
      {sixty + "\n" + sixty + "\nend.", {sixty + " " + sixty + " end.", ""}},
      {"no line end", {"no line end", ""}},
      {"", {""}},
  };
  for (const Case& c : cases) {
    Lines lines;
    AppendPdfPageLines(c.page, lines);
    EXPECT_EQ(lines, c.lines) << c.page;
  }
}

// Two files written by tools/make_pdf.py: content streams plain and
// compressed give the same pages.
TEST(DocumentText, PdfFilesGiveTheirPageTexts) {
  const Lines expected = {
      "Page one begins with a line that is long enough to be joined to the next one, because it ends in a letter.",
      "Short line",
      "This line also has sixty characters or more and ends in a stop.",
      "So it keeps its break.",
      "",
      "Caf\xE9 on page two, with na\xEFve text and a euro sign \x80.",
      "Last line of the file",
      "",
  };
  for (const char* name : {"classify/plain.pdf", "classify/flate.pdf"}) {
    Lines lines{"left over"};
    ASSERT_TRUE(ExtractPdfText(test::Fixture(name), lines)) << name;
    EXPECT_EQ(lines, expected) << name;
    const DocumentText d = ReadDocumentText(test::Fixture(name), {});
    EXPECT_TRUE(d.Loaded);
    EXPECT_EQ(d.Text, JoinLinesCrlf(expected));
  }
}

TEST(DocumentText, DamagedOrLockedPdfIsNotLoaded) {
  test::TestFolders t;
  const std::string whole = test::ReadBytes(test::Fixture("classify/flate.pdf"));
  const fs::path cases[] = {
      t.Write("cut.pdf", whole.substr(0, whole.size() / 3)),
      t.Write("garbage.pdf", "%PDF-1.4\nthis is not a document\n"),
      t.Write("empty.pdf", ""),
      test::Fixture("classify/locked.pdf"),  // asks for a password
  };
  for (const fs::path& file : cases) {
    Lines lines{"left over"};
    EXPECT_FALSE(ExtractPdfText(file, lines)) << file;
    EXPECT_TRUE(lines.empty());
    const DocumentText d = ReadDocumentText(file, {});
    EXPECT_FALSE(d.Loaded);
    EXPECT_NE(d.Error.find(file.filename().string()), std::string::npos) << d.Error;
  }
}

// A small PDF whose page inflates to megabytes (tools/make_pdf.py --bomb 8):
// its text is taken in a child process that the time-out and Stop end at
// once, and the file keeps only its name.
TEST(DocumentText, PdfTextEndsAtTheTimeOutAndAtStop) {
  const fs::path bomb = test::Fixture("classify/bomb.pdf");
  ConverterSettings late;
  late.Timeout = std::chrono::milliseconds(0);
  DocumentText d = ReadDocumentText(bomb, late);
  EXPECT_FALSE(d.Loaded);
  EXPECT_EQ(d.Error, "The document bomb.pdf cannot be read: its text was not taken in time.");

  test::ScriptedUiServices ui;
  ui.SetStopRequested(true);
  ConverterSettings stopped;
  stopped.Ui = &ui;
  d = ReadDocumentText(bomb, stopped);
  EXPECT_FALSE(d.Loaded);
  EXPECT_EQ(d.Error, "The document bomb.pdf cannot be read: stopped.");

  // Given the time, the same file is read.
  d = ReadDocumentText(bomb, {});
  EXPECT_TRUE(d.Loaded) << d.Error;
  EXPECT_NE(d.Text.find("the quick brown fox"), std::string::npos);
}

TEST(DocumentText, PlainRichAndHtmlTexts) {
  test::TestFolders t;
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"linux.txt", "caf\xC3\xA9\nna\xC3\xAFve", "caf\xE9\nna\xEFve"},
      {"windows.TXT", "caf\xE9\r\n", "caf\xE9\r\n"},
      {"letter.rtf", "{\\rtf1\\ansi Hello {\\b bold} world\\par}", "Hello bold world\r\n"},
  };
  for (const Case& c : cases) {
    const DocumentText d = ReadDocumentText(t.Write(c.name, c.bytes), {});
    EXPECT_TRUE(d.Loaded) << c.name << d.Error;
    EXPECT_FALSE(d.Html);
    EXPECT_EQ(d.Text, c.text) << c.name;
  }
  const DocumentText page = ReadDocumentText(t.Write("page.htm", "<p>caf\xE9</p>"), {});
  EXPECT_TRUE(page.Loaded);
  EXPECT_TRUE(page.Html);
  EXPECT_EQ(page.Text, "<p>caf\xC3\xA9</p>");
}

TEST(DocumentText, HtmlCharsetDeclaredOrGuessed) {
  struct Case {
    std::string bytes;
    std::string utf8;
  } cases[] = {
      {"<meta charset=\"utf-8\">caf\xC3\xA9", "<meta charset=\"utf-8\">caf\xC3\xA9"},
      {"<meta http-equiv=content-type content=\"text/html; charset=windows-1252\">\x80 caf\xC3\xA9",
       "<meta http-equiv=content-type content=\"text/html; charset=windows-1252\">\xE2\x82\xAC caf\xC3\x83\xC2\xA9"},
      {"<META CHARSET=ISO-8859-1>na\xEFve", "<META CHARSET=ISO-8859-1>na\xC3\xAFve"},
      {"no charset caf\xC3\xA9", "no charset caf\xC3\xA9"},
      {"no charset caf\xE9", "no charset caf\xC3\xA9"},
  };
  for (const Case& c : cases) EXPECT_EQ(HtmlBytesToUtf8(c.bytes), c.utf8) << c.bytes;
}

// A fake converter on the search path stands in for Debian's.
class Converters : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(bin);
    settings.SearchPath = "/nonexistent:" + bin.string();
    settings.TempFolder = t.folders.tempFolder;
    settings.Ui = &ui;
  }
  void Converter(const std::string& name, const std::string& script) {
    const fs::path file = bin / name;
    std::ofstream(file) << "#!/bin/sh\n" << script << "\n";
    fs::permissions(file, fs::perms::owner_all);
  }
  bool TempFolderEmpty() const { return fs::is_empty(t.folders.tempFolder); }

  test::TestFolders t;
  fs::path bin = t.root() / "bin";
  test::ScriptedUiServices ui;
  ConverterSettings settings;
};

// The file name reaches the converter as one argument, never through a
// shell; its UTF-8 output becomes cp1252 text; its work file goes away.
TEST_F(Converters, OutputIsTheDocumentsText) {
  Converter("catdoc", "for a in \"$@\"; do printf '[%s]' \"$a\"; done; printf '\\ncaf\\303\\251\\n'");
  const fs::path doc = t.Write("my $(touch pwned) report.DOC", "binary");
  const DocumentText d = ReadDocumentText(doc, settings);
  ASSERT_TRUE(d.Loaded) << d.Error;
  EXPECT_EQ(d.Text, "[-w][-d][utf-8][" + doc.string() + "]\ncaf\xE9\n");
  EXPECT_FALSE(d.TimesFont);
  EXPECT_FALSE(fs::exists(t.root() / "pwned"));
  EXPECT_FALSE(fs::exists(t.folders.tempFolder / "pwned"));
  EXPECT_TRUE(TempFolderEmpty());

  Converter("wpd2text", "echo WordPerfect text");
  const DocumentText wpd = ReadDocumentText(t.Write("old.wpd", "x"), settings);
  ASSERT_TRUE(wpd.Loaded) << wpd.Error;
  EXPECT_EQ(wpd.Text, "WordPerfect text\n");
  EXPECT_TRUE(wpd.TimesFont);

  // The converter runs in the work folder: a name given relative to ours
  // reaches it as a full one.
  Converter("catdoc", "cat \"$4\"");
  t.Write("relative.doc", "the words");
  const fs::path ours = fs::current_path();
  fs::current_path(t.root());
  const DocumentText rel = ReadDocumentText("relative.doc", settings);
  fs::current_path(ours);
  ASSERT_TRUE(rel.Loaded) << rel.Error;
  EXPECT_EQ(rel.Text, "the words");
}

// A converter that fails, hangs or is missing, and a kind without one,
// leave the document unloaded with a reason.
TEST_F(Converters, FailuresLeaveNothingLoaded) {
  Converter("catdoc", "echo partial; exit 1");
  Converter("wpd2text", "echo started; exec sleep 30");
  ui.useFakeClock = false;
  settings.Timeout = std::chrono::milliseconds(300);
  struct Case {
    const char* file;
    const char* reason;
  } cases[] = {
      {"a.doc", "failed (exit status 1)"},
      {"b.wpd", "did not finish in time"},
      {"c.wps", "no converter reads files of this kind"},
      {"d.docx", "no converter reads files of this kind"},
  };
  for (const Case& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    const DocumentText d = ReadDocumentText(t.Write(c.file, "bytes"), settings);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_FALSE(d.Loaded) << c.file;
    EXPECT_TRUE(d.Text.empty());
    EXPECT_NE(d.Error.find(c.reason), std::string::npos) << d.Error;
  }
  EXPECT_TRUE(TempFolderEmpty());
  settings.SearchPath = (t.root() / "empty").string();
  const DocumentText missing = ReadDocumentText(t.Write("e.doc", "bytes"), settings);
  EXPECT_FALSE(missing.Loaded);
  EXPECT_NE(missing.Error.find("catdoc was not found"), std::string::npos) << missing.Error;
  // Without a real work folder no converter runs.
  settings.SearchPath = bin.string();
  for (const fs::path& folder : {fs::path(), fs::path("work")}) {
    settings.TempFolder = folder;
    const DocumentText noFolder = ReadDocumentText(t.Write("g.doc", "bytes"), settings);
    EXPECT_FALSE(noFolder.Loaded);
    EXPECT_NE(noFolder.Error.find("there is no work folder"), std::string::npos) << noFolder.Error;
  }
  settings.TempFolder = t.folders.tempFolder;
  // Stop ends a converter too.
  ui.SetStopRequested(true);
  settings.Timeout = std::chrono::minutes(1);
  settings.SearchPath = bin.string();
  const DocumentText stopped = ReadDocumentText(t.Write("f.wpd", "bytes"), settings);
  EXPECT_FALSE(stopped.Loaded);
  EXPECT_NE(stopped.Error.find("stopped"), std::string::npos) << stopped.Error;
}

// A Windows Write file (made by tools/make_write.py) read by Debian's
// converter gives its paragraphs; a damaged one is not loaded and says why.
TEST(DocumentText, WriteFilesThroughTheConverter) {
  test::TestFolders t;
  ConverterSettings settings;
  settings.SearchPath = "/usr/bin:/bin";
  settings.TempFolder = t.folders.tempFolder;
  const DocumentText d = ReadDocumentText(test::Fixture("classify/two_paragraphs.wri"), settings);
  ASSERT_TRUE(d.Loaded) << d.Error;
  EXPECT_EQ(d.Text, "First paragraph of the Write file.\nCaf\xE9 on the second one, with a euro sign \x80.\n");
  EXPECT_FALSE(d.TimesFont);

  const std::string whole = test::ReadBytes(test::Fixture("classify/two_paragraphs.wri"));
  for (const fs::path& file : {t.Write("cut.WRI", whole.substr(0, 200)), t.Write("garbage.wri", "not a document")}) {
    const DocumentText bad = ReadDocumentText(file, settings);
    EXPECT_FALSE(bad.Loaded) << file;
    EXPECT_TRUE(bad.Text.empty());
    EXPECT_EQ(bad.Error, "The document " + file.filename().string() +
                             " cannot be read: the converter wps2text failed (exit status 1).");
  }
  EXPECT_TRUE(fs::is_empty(t.folders.tempFolder));
}

// A text file above the limit (sparse: no disk used) is not read.
TEST_F(Converters, DocumentsAboveTheLimitAreNotLoaded) {
  const fs::path big = t.Write("big.txt", "start");
  fs::resize_file(big, kMaxDocumentBytes + 1);
  const DocumentText d = ReadDocumentText(big, settings);
  EXPECT_FALSE(d.Loaded);
  EXPECT_EQ(d.Error, "The document big.txt is larger than 64 MB and is not loaded.");
  // A converter whose output exceeds the limit is stopped as soon as it
  // does, not when it ends.
  Converter("catdoc", "head -c " + std::to_string(kMaxDocumentBytes + 10) + " /dev/zero; exec sleep 30");
  ui.useFakeClock = false;
  const auto start = std::chrono::steady_clock::now();
  const DocumentText converted = ReadDocumentText(t.Write("huge.doc", "x"), settings);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_FALSE(converted.Loaded);
  EXPECT_EQ(converted.Error, "The document huge.doc is larger than 64 MB and is not loaded.");
  EXPECT_TRUE(TempFolderEmpty());
  const DocumentText none = ReadDocumentText(t.root() / "absent.txt", settings);
  EXPECT_FALSE(none.Loaded);
}

TEST(DocumentText, FindOnPathSkipsWhatCannotRun) {
  test::TestFolders t;
  const fs::path a = t.root() / "a", b = t.root() / "b";
  fs::create_directories(a);
  fs::create_directories(b);
  t.Write("a/tool", "not executable");
  t.Write("b/tool", "#!/bin/sh\n");
  fs::permissions(b / "tool", fs::perms::owner_all);
  fs::create_directories(t.root() / "c/tool");
  const std::string path = (t.root() / "c").string() + "::" + a.string() + ":" + b.string();
  EXPECT_EQ(FindOnPath("tool", path), b / "tool");
  EXPECT_EQ(FindOnPath("none", path), std::nullopt);
  EXPECT_EQ(FindOnPath("b/tool", t.root().string()), std::nullopt);
  // A relative entry depends on the working folder: never searched.
  const fs::path relative = fs::relative(b);
  ASSERT_TRUE(relative.is_relative() && fs::exists(relative / "tool"));
  EXPECT_EQ(FindOnPath("tool", relative.string()), std::nullopt);
}

}  // namespace document_text_test
}  // namespace lexi
