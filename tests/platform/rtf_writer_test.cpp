// The RTF writer of the reports: read back by Debian's unrtf and by our own
// reader with the same paragraphs, indents and runs.
#include <gtest/gtest.h>

#include "platform/RtfReader.h"
#include "platform/RtfWriter.h"
#include "platform/TextFile.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace rtf_writer_test {

// A report as the keyword-in-context report writes it: a blue heading, a
// line with the keyword in bold, escaped characters, other fonts and
// styles, and an empty last paragraph.
RtfDocument FixtureReport() {
  RtfCharFormat plain;
  plain.font = "arial";
  plain.halfPoints = 18;
  RtfCharFormat heading = plain;
  heading.color = 0x00FF0000;
  RtfCharFormat keyword = plain;
  keyword.bold = true;
  RtfCharFormat other;
  other.font = "Times New Roman";
  other.halfPoints = 24;
  other.italic = true;
  other.underline = true;
  other.color = 0x00008000;
  RtfDocument d;
  d.margins = {720, 720, 720, 720};
  RtfParagraph p1;
  p1.format.leftIndent = 100;
  p1.format.alignment = RtfAlignment::Justify;
  p1.runs = {{"[Case #12 AGE = 3]", heading}};
  RtfParagraph p2;
  p2.format = {300, -50, 20, 40, 60, 240, RtfAlignment::Justify};
  p2.runs = {{"braces {x} and \\ caf\xE9 ", plain}, {"KITTEN", keyword}, {" ran\tfar.", plain}};
  RtfParagraph p3;
  p3.format.alignment = RtfAlignment::Center;
  p3.runs = {{"centred", other}};
  RtfParagraph p4;
  p4.format.leftIndent = 300;
  d.paragraphs = {p1, p2, p3, p4};
  return d;
}

TEST(RtfWriter, UnrtfReadsTheTextTheBoldKeywordAndTheBlueHeading) {
  test::TestFolders folders;
  const auto file = folders.root() / "report.rtf";
  SaveRtfFile(file, FixtureReport());
  const std::string text = test::RunCommand("unrtf --text " + file.string());
  EXPECT_NE(text.find("[Case #12 AGE = 3]"), std::string::npos) << text;
  EXPECT_NE(text.find("braces {x} and \\ caf\xE9 KITTEN ran"), std::string::npos) << text;
  EXPECT_NE(text.find("centred"), std::string::npos) << text;
  const std::string html = test::RunCommand("unrtf --html " + file.string());
  EXPECT_NE(html.find("<font color=\"#0000ff\">[Case #12 AGE = 3]</font>"), std::string::npos) << html;
  EXPECT_NE(html.find("<b>KITTEN</b>"), std::string::npos) << html;
  EXPECT_NE(html.find("<i>"), std::string::npos) << html;
}

TEST(RtfWriter, ReadRtfGivesTheSameDocumentBack) {
  const RtfDocument d = FixtureReport();
  const RtfText back = ReadRtf(WriteRtf(d));
  EXPECT_EQ(back.text, d.PlainText());
  EXPECT_EQ(back.document.margins, d.margins);
  ASSERT_EQ(back.document.paragraphs.size(), d.paragraphs.size());
  for (size_t i = 0; i < d.paragraphs.size(); ++i) {
    EXPECT_EQ(back.document.paragraphs[i].format, d.paragraphs[i].format) << i;
    EXPECT_EQ(back.document.paragraphs[i].runs, d.paragraphs[i].runs) << i;
  }
}

// A report opened from a file keeps the characters cp1252 cannot hold:
// the runs carry them, the writer gives them back as \uN, and Debian's
// unrtf reads the same text.
TEST(RtfWriter, CharactersOutsideCp1252ComeBackInTheWrittenFile) {
  const RtfText read = ReadRtf("{\\rtf1\\ansi A\\u937?B? {\\b \\u-10179?\\u-8704?}\\par \\uc2\\u8594\\'3fx end}");
  ASSERT_EQ(read.document.paragraphs.size(), 2u);
  const auto& runs = read.document.paragraphs[0].runs;
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].text, "A?B? ");
  EXPECT_EQ(runs[0].wide, (std::vector<RtfWideUnit>{{1, u'\u03A9'}}));
  EXPECT_EQ(runs[1].wide, (std::vector<RtfWideUnit>{{0, 0xD83D}, {1, 0xDE00}}));
  EXPECT_EQ(read.document.paragraphs[1].runs[0].wide, (std::vector<RtfWideUnit>{{0, u'\u2192'}}));

  const std::string written = WriteRtf(read.document);
  const RtfText back = ReadRtf(written);
  ASSERT_EQ(back.document.paragraphs.size(), 2u);
  for (size_t i = 0; i < 2; ++i)
    EXPECT_EQ(back.document.paragraphs[i].runs, read.document.paragraphs[i].runs) << written;
  test::TestFolders folders;
  const auto file = folders.root() / "wide.rtf";
  SaveRtfFile(file, read.document);
  EXPECT_EQ(test::RunCommand("/usr/bin/python3 '" LEXI_SOURCE_DIR "/tests/support/rtf_unicode_text.py' '" +
                             file.string() + "'"),
            "A\u03A9B? \U0001F600\n\u2192 end")
      << written;
}

TEST(RtfReader, OtherDocumentsReportTheirProperties) {
  // Properties set by group and by \plain and \pard, a font table with
  // several entries, colour 0 the automatic one; plain text reads as one
  // paragraph per line.
  const RtfText r = ReadRtf(
      "{\\rtf1{\\fonttbl{\\f1\\froman Courier;}{\\f2 Symbol;}}{\\colortbl;\\red255\\green0\\blue0;}"
      "\\pard\\qr\\li200 \\f1\\fs20 one {\\b\\cf1 two}\\plain  three\\par\\pard four}");
  ASSERT_EQ(r.document.paragraphs.size(), 2u);
  const auto& runs = r.document.paragraphs[0].runs;
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].text, "one ");
  EXPECT_EQ(runs[0].format.font, "Courier");
  EXPECT_EQ(runs[0].format.halfPoints, 20);
  EXPECT_TRUE(runs[1].format.bold);
  EXPECT_EQ(runs[1].format.color, 0x000000FFu);
  EXPECT_EQ(runs[2].format.halfPoints, 24);
  EXPECT_EQ(r.document.paragraphs[0].format.alignment, RtfAlignment::Right);
  EXPECT_EQ(r.document.paragraphs[0].format.leftIndent, 200);
  EXPECT_EQ(r.document.paragraphs[1].format, RtfParagraphFormat{});
  EXPECT_EQ(r.document.PlainText(), r.text);

  const RtfText plain = ReadRtf("line one\r\nline two");
  ASSERT_EQ(plain.document.paragraphs.size(), 2u);
  EXPECT_EQ(plain.document.paragraphs[1].Text(), "line two");
}

TEST(RtfWriter, AFileThatCannotBeWrittenIsNamed) {
  test::TestFolders folders;
  const auto missing = folders.root() / "none" / "report.rtf";
  try {
    SaveRtfFile(missing, FixtureReport());
    ADD_FAILURE() << "no error";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("report.rtf"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace rtf_writer_test
}  // namespace lexi
