// The text editor's rules: the highlight plan, the highlighter, the word at
// the caret, the popup's edits, the opening position, the side grid's texts
// and the search in a case text.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/HostVariables.h"
#include "mainwin/TextCaseWriter.h"
#include "mainwin/TextEditorRules.h"
#include "platform/Cp1252.h"

namespace lexi {
namespace {

// Entry -> category, sorted as the compile leaves the inclusion list.
FastStringList Inclusion(const std::vector<std::pair<std::string, std::string>>& entries) {
  FastStringList list;
  list.SetSorted(true);
  // Accepting duplicates lets one entry text carry two categories; because the list is sorted, Add
  // returns the entry's sorted position, so the category must be set at that index, not at the
  // loop's count.
  list.SetDuplicates(Duplicates::Accept);
  for (const auto& [entry, category] : entries) {
    const int at = list.Add(entry);
    list.SetItemText(at, category);
  }
  return list;
}

FastStringList Words(const std::vector<std::string>& words) {
  FastStringList list;
  list.SetSorted(true);
  // Duplicates are ignored here, so a word given twice is listed once.
  list.SetDuplicates(Duplicates::Ignore);
  for (const std::string& w : words) list.Add(w);
  return list;
}

// Plan order is lost in the map, and emplace keeps the first colours when a text occurs twice;
// order is checked on its own in OneCategoryPlansPhrasesBeforeSingleWords.
std::map<std::string, HighlightColors> AsMap(const std::vector<HighlightWord>& plan) {
  std::map<std::string, HighlightColors> m;
  for (const HighlightWord& w : plan) m.emplace(w.Text, w.Colors);
  return m;
}

// Adds every code from 32 to 255 that is a cp1252 letter, then the extra characters, so accented
// letters count as word characters.
CharSet LettersAnd(std::string_view extra) {
  CharSet s;
  for (int c = 32; c < 256; ++c)
    if (cp1252::IsLetter(static_cast<unsigned char>(c))) s.Add(static_cast<unsigned char>(c));
  s.AddChars(extra);
  return s;
}

// Words of letters and the extra characters, cut as the count cuts them.
WordRule RuleOf(std::string_view extra) { return {LettersAnd(extra), LettersAnd("")}; }

constexpr PlatformColor kBlueValue = 0x00FF0000;  // red 0, green 0, blue 255 as 0x00BBGGRR
// Words of the chosen category get a blue font on the system window colour; every other planned
// word gets black on that colour.
const HighlightColors kBlue{kBlueValue, kSystemWindowColor};
const HighlightColors kBlackOnWindow{kBlack, kSystemWindowColor};

class HighlightPlanTest : public ::testing::Test {
 protected:
  // Plain words, patterns with a leading or trailing star, a phrase written with an underscore,
  // and GHOST, whose category is not among the keywords.
  FastStringList inclusion = Inclusion({{"CAR", "VEHICLES"},
                                        {"BOAT*", "VEHICLES"},
                                        {"NEW_YORK", "PLACES"},
                                        {"PARIS", "PLACES"},
                                        {"TRAIN", "VEHICLES"},
                                        {"*TOWN", "PLACES"},
                                        {"GHOST", "NOT A KEYWORD"}});
  // Words as the text wrote them: Boats and boatman fit BOAT*, Hometown fits *TOWN, Paris fits
  // PARIS.
  FastStringList matched = Words({"Boats", "boatman", "Hometown", "Paris"});
  FastStringList keywords = Words({"PLACES", "VEHICLES"});
  // The input points into the fixture's lists, so a test that reassigns inclusion or matched
  // before calling Input sees the new contents, and the fixture must outlive the input.
  HighlightPlanInput Input(const std::string& category) {
    HighlightPlanInput in;
    in.InclusionList = &inclusion;
    in.MatchedWords = &matched;
    in.KeywordFreqList = &keywords;
    in.Category = category;
    return in;
  }
};

// With one category every entry and matched word is planned, GHOST included. NEW_YORK is planned
// as "NEW YORK", and the patterns appear only through the words they matched.
TEST_F(HighlightPlanTest, OneCategoryIsBlueAndEveryOtherWordBlack) {
  struct Case {
    std::string category;
    std::map<std::string, HighlightColors> expected;
  } cases[] = {
      {"VEHICLES",
       {{"CAR", kBlue}, {"TRAIN", kBlue}, {"Boats", kBlue}, {"boatman", kBlue}, {"NEW YORK", kBlackOnWindow},
        {"PARIS", kBlackOnWindow}, {"GHOST", kBlackOnWindow}, {"Hometown", kBlackOnWindow},
        {"Paris", kBlackOnWindow}}},
      {"PLACES",
       {{"CAR", kBlackOnWindow}, {"TRAIN", kBlackOnWindow}, {"Boats", kBlackOnWindow},
        {"boatman", kBlackOnWindow}, {"NEW YORK", kBlue}, {"PARIS", kBlue}, {"GHOST", kBlackOnWindow},
        {"Hometown", kBlue}, {"Paris", kBlue}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.category);
    EXPECT_EQ(AsMap(MakeHighlightPlan(Input(c.category))), c.expected);
  }
}

// The phrase leads the plan, ahead of PARIS and the matched words.
TEST_F(HighlightPlanTest, OneCategoryPlansPhrasesBeforeSingleWords) {
  const std::vector<HighlightWord> plan = MakeHighlightPlan(Input("PLACES"));
  ASSERT_FALSE(plan.empty());
  EXPECT_EQ(plan.front().Text, "NEW YORK");
}

// KeywordColors holds background then font, while HighlightColors holds font then background.
// PLACES {0x0000FFFF, 0x000000FF} becomes {0x000000FF, 0x0000FFFF}, and kNoBackground for VEHICLES
// becomes the system window colour.
TEST_F(HighlightPlanTest, AllCategoriesGiveEachCategoryItsColours) {
  KeywordColors colors{{"PLACES", {0x0000FFFF, 0x000000FF}}, {"VEHICLES", {kNoBackground, 0x00008000}}};
  HighlightPlanInput in = Input(std::string(kAllCategories));
  in.Colors = &colors;
  std::vector<double> progress;
  // The plan reports progress as a percentage, first 0 and last 100.
  in.Progress = [&](double p) { progress.push_back(p); };
  const HighlightColors places{0x000000FF, 0x0000FFFF};
  const HighlightColors vehicles{0x00008000, kSystemWindowColor};
  // Plain entries of a keyword; phrases, patterns and an entry whose
  // category is not a keyword are left out; matched words take the first
  // entry that matches them.
  const std::map<std::string, HighlightColors> expected{{"CAR", vehicles},    {"TRAIN", vehicles},
                                                        {"PARIS", places},    {"Boats", vehicles},
                                                        {"boatman", vehicles}, {"Hometown", places},
                                                        {"Paris", places}};
  EXPECT_EQ(AsMap(MakeHighlightPlan(in)), expected);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.front(), 0.0);
  EXPECT_EQ(progress.back(), 100.0);
}

// Plan keys stay as written ("Towns"); the lemma is used only to test the entries.
TEST_F(HighlightPlanTest, MatchedWordsTakeTheFirstMatchingEntryOfTheirLemma) {
  // "BOAT*" (vehicles) comes before "BOATS?" (places) in the list; the lemma
  // of "Towns" is "TOWN", which only "*TOWN" matches.
  inclusion = Inclusion({{"BOAT*", "VEHICLES"}, {"BOATS?", "PLACES"}, {"*TOWN", "PLACES"}});
  matched = Words({"Boatsy", "Towns"});
  KeywordColors colors{{"PLACES", {0x00FFFFFF, 0x000000FF}}, {"VEHICLES", {0x00FFFFFF, 0x00008000}}};
  HighlightPlanInput in = Input(std::string(kAllCategories));
  in.Colors = &colors;
  in.Lemma = [](const std::string& w) { return w == "Towns" ? std::string("town") : w; };
  const auto plan = AsMap(MakeHighlightPlan(in));
  EXPECT_EQ(plan.at("Boatsy").Font, 0x00008000);
  EXPECT_EQ(plan.at("Towns").Font, 0x000000FF);
  // Without the lemma "TOWNS" is matched by no entry.
  in.Lemma = nullptr;
  EXPECT_EQ(AsMap(MakeHighlightPlan(in)).count("Towns"), 0u);
}

// With CaseSensitive set, "boats" does not fit "Boat*" and is still planned, as black on window.
TEST_F(HighlightPlanTest, CaseSensitiveAnalysisComparesMatchedWordsAsWritten) {
  inclusion = Inclusion({{"Boat*", "VEHICLES"}});
  matched = Words({"Boats", "boats"});
  HighlightPlanInput in = Input("VEHICLES");
  in.CaseSensitive = true;
  const auto plan = AsMap(MakeHighlightPlan(in));
  EXPECT_EQ(plan.at("Boats"), kBlue);
  EXPECT_EQ(plan.at("boats"), kBlackOnWindow);
}

// In the first case "cars" is not a whole-word CAR, and "New  York" is one 9-character span
// because the phrase's space fits two spaces. A tab also fits, but a comma does not. The hyphen
// joins "car-park" into one word.
TEST(WordHighlighterTest, FindsWholeWordsAndPhrasesIgnoringCase) {
  const HighlightColors red{0x000000FF, kSystemWindowColor};
  const std::vector<HighlightWord> plan{{"NEW YORK", kBlue}, {"NEW", red}, {"CAR", red}};
  const WordRule chars = RuleOf("_'-");
  struct Case {
    std::string text;
    bool caseSensitive;
    std::vector<std::pair<size_t, size_t>> spans;  // start, length
  } cases[] = {
      {"A car in New  York, new cars.", false, {{2, 3}, {9, 9}, {20, 3}}},
      {"CARS scar car-park car", false, {{19, 3}}},
      {"New\tYork", false, {{0, 8}}},
      {"New, York", false, {{0, 3}}},
      {"car CAR", true, {{4, 3}}},
      // Quotes and dashes around a word are not part of it.
      {"'car' -- car-- 'new york'", false, {{1, 3}, {9, 3}, {16, 8}}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WordHighlighter h(plan, c.caseSensitive, chars);
    std::vector<KeywordSpan> spans;
    h.Spans(c.text, spans);
    std::vector<std::pair<size_t, size_t>> got;
    for (const KeywordSpan& s : spans) got.emplace_back(s.Start, s.Length);
    EXPECT_EQ(got, c.spans);
  }
  // "new york" gets the phrase's blue, not the red of NEW, which is also a word inside it.
  WordHighlighter h(plan, false, chars);
  std::vector<KeywordSpan> spans;
  h.Spans("new york", spans);
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0].Colors, kBlue);
}

// Spans include the delimiters: "{b}" is start 2, length 3. An open brace spans to the line's end
// and carries on through later lines until the closing brace. Overlapping marks both show, and
// unmatched closers mark nothing.
TEST(MarkSpansTest, BracesNavyAndBracketsYellowAlsoAcrossLines) {
  struct Case {
    std::vector<std::string> lines;
    // line, start, length, font (true) or background
    std::vector<std::tuple<size_t, size_t, size_t, bool>> spans;
  } cases[] = {
      {{"a {b} c [d] e"}, {{0, 2, 3, true}, {0, 8, 3, false}}},
      {{"x {open", "still", "shut} y"}, {{0, 2, 5, true}, {1, 0, 5, true}, {2, 0, 5, true}}},
      {{"[a {b] c}"}, {{0, 3, 6, true}, {0, 0, 6, false}}},
      {{"no marks } ]"}, {}},
  };
  for (const Case& c : cases) {
    // One state per case, passed line after line; it must return to 0 when every opener is closed.
    int state = 0;
    std::vector<std::tuple<size_t, size_t, size_t, bool>> got;
    for (size_t l = 0; l < c.lines.size(); ++l) {
      std::vector<KeywordSpan> spans;
      MarkSpans(c.lines[l], state, spans);
      for (const KeywordSpan& s : spans) {
        got.emplace_back(l, s.Start, s.Length, s.SetsFont);
        EXPECT_EQ(s.SetsFont ? s.Colors.Font : s.Colors.Background, s.SetsFont ? kBraceNavy : kBracketYellow);
        // Each span sets exactly one of font or background.
        EXPECT_NE(s.SetsFont, s.SetsBackground);
      }
    }
    EXPECT_EQ(got, c.spans) << c.lines.front();
    EXPECT_EQ(state, 0);
  }
  EXPECT_EQ(kBraceNavy, 0x00800000);       // red 0, green 0, blue 128
  EXPECT_EQ(kBracketYellow, 0x0000FFFF);   // red 255, green 255, blue 0
}

// TextRange is start and end, end excluded: {4, 14} is "well-known". With no character set only
// letters extend, giving "well". On 150 letters the range stops at 110, 100 past the caret, while
// the start reaches 0.
TEST(WordAtCaretTest, ExtendsShortSelectionsOverWordCharacters) {
  const CharSet chars = LettersAnd("-'");
  struct Case {
    std::string text;
    TextRange sel;
    bool plain;
    TextRange expected;
  } cases[] = {
      {"the well-known fact", {6, 6}, true, {4, 14}},
      {"the well-known fact", {6, 6}, false, {4, 8}},  // letters only
      {"the well-known fact", {4, 5}, true, {4, 14}},
      {"the well-known fact", {0, 9}, true, {0, 9}},   // a longer selection stays
      {"end", {3, 3}, true, {0, 3}},
      {"  ", {1, 1}, true, {1, 1}},
      {std::string(150, 'a'), {10, 10}, true, {0, 110}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(WordAtCaret(c.text, c.sel, c.plain ? &chars : nullptr), c.expected);
  }
}

// DictionaryEntryText trims the ends and turns inner spaces into underscores.
TEST(PopupEditsTest, DictionaryEntryAndHyphens) {
  EXPECT_EQ(DictionaryEntryText("  new york city "), "new_york_city");
  EXPECT_EQ(DictionaryEntryText("word"), "word");
  const CharSet chars = LettersAnd("'");
  // JoinWithHyphens turns every character outside the set into a hyphen ("!" as well as spaces).
  // It accepts up to 255 characters and gives nullopt from 256.
  struct Case {
    std::string selection;
    std::optional<std::string> expected;
  } cases[] = {
      {"NEW YORK", "NEW-YORK"},
      {"rock 'n' roll!", "rock-'n'-roll-"},
      {std::string(255, 'a') , std::string(255, 'a')},
      {std::string(256, 'a'), std::nullopt},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(JoinWithHyphens(c.selection, chars), c.expected) << c.selection.size();
}

// The result is the position just past the word: "cat" at 4 in "the cat sat" gives 7. Context is
// compared word by word, so ", sat" fits "  sat!". A word at the text's end with context, or an
// empty word, gives nullopt.
TEST(OpeningPositionTest, FirstOccurrenceFollowedByTheContext) {
  const WordRule chars = RuleOf("");
  struct Case {
    std::string text, word, context;
    std::optional<size_t> expected;
  } cases[] = {
      {"the cat sat. The cat ran away", "cat", "ran away", 20},
      {"the cat sat. The cat ran away", "cat", "", 7},
      {"the cat, sat", "cat", "  sat!", 7},
      {"the cat sat", "cat", "stood", std::nullopt},
      {"the cat sat", "dog", "", std::nullopt},
      {"cat", "cat", "sat", std::nullopt},
      {"x", "", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word + "|" + c.context);
    EXPECT_EQ(OpeningPosition(c.text, c.word, c.context, chars), c.expected);
  }
}

// Missing-value texts, also with leading spaces, show as empty. Other values go through the label
// function, the empty one included ("<>"), but a 21-character value is returned unlabelled.
TEST(SideGridTest, MissingValuesShowEmptyAndLabelsElsewhere) {
  const auto label = [](const std::string& v) { return v == "1" ? std::string("Male") : "<" + v + ">"; };
  struct Case {
    std::string value, expected;
  } cases[] = {
      {"1", "Male"},
      {"2", "<2>"},
      {std::string(MissingValueText), ""},
      {"-1.66e+308", ""},
      {"  " + std::string(MissingIntegerText), ""},
      {"-214748363", "<-214748363>"},
      {std::string(21, 'x'), std::string(21, 'x')},
      {"", "<>"},
  };
  for (const Case& c : cases) EXPECT_EQ(SideGridValueText(c.value, label), c.expected) << c.value;
  EXPECT_EQ(SideGridNameText("AGE"), "AGE:");
  // Each pair is "NAME: value", with two spaces between pairs and at both ends; no pairs leaves
  // just the two spaces.
  EXPECT_EQ(CaseCaption({{"SEX", "Male"}, {"AGE", "30"}}), "  SEX: Male  AGE: 30  ");
  EXPECT_EQ(CaseCaption({}), "  ");
  EXPECT_EQ(CasePositionText(3, 12), "3 / 12");
}

// Options are Forward, WholeWord, MatchCase. A forward search includes its start (from 0 finds 0),
// while a backward one needs a match starting before it (from 16 finds 12). From 1 without whole
// word, "scatter" yields 5; from 12 backward, MatchCase rejects "Cat" at 0.
TEST(FindInTextTest, DirectionWholeWordAndCase) {
  const WordRule chars = RuleOf("");
  const std::string text = "Cat scatter cat CAT";
  struct Case {
    size_t from;
    TextFindOptions o;
    std::optional<size_t> expected;
  } cases[] = {
      {0, {true, false, false}, 0},
      {1, {true, false, false}, 5},
      {1, {true, true, false}, 12},
      {1, {true, true, true}, 12},
      {13, {true, true, true}, std::nullopt},
      {13, {true, false, false}, 16},
      {19, {false, false, false}, 16},
      {16, {false, true, true}, 12},
      {12, {false, true, true}, std::nullopt},
      {12, {false, true, false}, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindInText(text, "cat", c.from, c.o, chars), c.expected)
        << c.from << c.o.Forward << c.o.WholeWord << c.o.MatchCase;
  EXPECT_EQ(FindInText(text, "", 0, {}, chars), std::nullopt);
  // Letters beyond ASCII in either case, the pattern's first one included.
  const std::string accents = "CAF\xC9 caf\xE9 \xC9t\xE9";
  EXPECT_EQ(FindInText(accents, "caf\xE9", 1, {}, chars), 5u);
  EXPECT_EQ(FindInText(accents, "\xE9T\xC9", 0, {}, chars), 10u);
  EXPECT_EQ(FindInText(accents, "\xE9t\xE9", 0, {true, false, true}, chars), std::nullopt);
  EXPECT_EQ(FindInText(accents, "caf\xE9", 9, {false, true, false}, chars), 5u);
  // With apostrophes and hyphens as word characters, a whole word is the
  // word the count cuts: quotes and dashes at its ends do not join it.
  const WordRule quoted = RuleOf("'-");
  // With apostrophe and hyphen in the set, those at a word's ends are cut off, so 'cat' and cat--
  // match whole. Inside a word they join it, so "cat's" and "a-cat" do not.
  EXPECT_EQ(FindInText("a 'cat'", "cat", 0, {true, true, false}, quoted), 3u);
  EXPECT_EQ(FindInText("a cat-- b", "cat", 0, {true, true, false}, quoted), 2u);
  EXPECT_EQ(FindInText("a cat's b", "cat", 0, {true, true, false}, quoted), std::nullopt);
  EXPECT_EQ(FindInText("a-cat b", "cat", 0, {true, true, false}, quoted), std::nullopt);
}

// Matches before the start position stay: the cat at 0 is kept, and "scat" is not a whole word, so
// 2 are replaced.
TEST(FindInTextTest, ReplaceAllFromAPosition) {
  const WordRule chars = RuleOf("");
  std::string text = "cat cat scat cat";
  EXPECT_EQ(ReplaceAllInText(text, "CAT", "dog", 4, {true, true, false}, chars), 2);
  EXPECT_EQ(text, "cat dog scat dog");
  // The count is of matches, not changes: cat replaced by cat, case-sensitive but not whole word,
  // counts 0 and the one inside scat, and leaves the text as it was.
  EXPECT_EQ(ReplaceAllInText(text, "cat", "cat", 0, {true, false, true}, chars), 2);
  EXPECT_EQ(text, "cat dog scat dog");
  EXPECT_EQ(ReplaceAllInText(text, "bird", "x", 0, {}, chars), 0);
  EXPECT_EQ(ReplacementsMessage(3), "3 replacements");
}

// A lone CR also becomes LF in the editor, so it comes back as CRLF: "a\rb\n" returns as
// "a\r\nb\r\n".
TEST(LineEndsTest, EditorShowsLfAndTheFileKeepsCrLf) {
  struct Case {
    std::string file, editor, back;
  } cases[] = {
      {"a\r\nb", "a\nb", "a\r\nb"},
      {"a\rb\n", "a\nb\n", "a\r\nb\r\n"},
      {"\r\n\r\n", "\n\n", "\r\n\r\n"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToEditorLineEnds(c.file), c.editor);
    EXPECT_EQ(ToFileLineEnds(ToEditorLineEnds(c.file)), c.back);
  }
}

}  // namespace
}  // namespace lexi
