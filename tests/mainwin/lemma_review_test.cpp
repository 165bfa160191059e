// The lemmatization review without its window: the substitution rows of a
// monitor file, the exception list's commands and questions, and the file
// the lemmatizer reads after a save.
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/Lemmatizer.h"
#include "mainwin/LemmaReview.h"
#include "platform/TextFile.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace lemma_review_test {

namespace fs = std::filesystem;

// A program folder with the small language "english" and its exceptions
// (DOGS=DOG, CATS=CAT, ZEBRAS=ZEBRA), and the fixture monitor file.
struct Review {
  // Each Review owns its own folder tree, so every loop case below starts again from the fixture
  // files.
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  // Stays empty when the Review is built without the exception file, so only tests using the
  // default constructor read it.
  fs::path lex;

  explicit Review(bool withLex = true) {
    dirs.Write("program/Proof/english.lem", test::ReadBytes(test::Fixture("lemma_review/english.lem")));
    if (withLex) lex = dirs.Write("program/Proof/english.lex", test::ReadBytes(test::Fixture("lemma_review/english.lex")));
    dirs.Write("temp/lemm.tmp", test::ReadBytes(test::Fixture("lemma_review/lemm.tmp")));
  }
  // Opening again builds a new review over the same folders and the same scripted UI, so answers
  // queued on ui before a call are the ones its questions consume.
  LemmaReview Open() { return LemmaReview(dirs.folders.programFolder, "english", dirs.folders.tempFolder, ui); }
};

TEST(LemmaReview, SubstitutionRowsFromTheMonitorFile) {
  Review r;
  LemmaReview review = r.Open();
  // In each row the third value matches the word's letter count and the fifth spells the word
  // backwards; the last row has a lemma and nothing else.
  const std::vector<SubstitutionRow> expected = {
      {"CATS", "CAT", "4", "12", "STAC"},
      {"RUNNING", "RUN", "7", "3", "GNINNUR"},
      {"WENT", "GO", "4", "", "TNEW"},  // no frequency
      {"", "BE", "", "", ""},            // the lemma alone
  };
  EXPECT_EQ(review.Rows, expected);

  struct Case {
    int column;
    std::vector<std::string> words;
  };
  // Column 2 sorts by length ("" first, then 4, 4, 7, with CATS kept before WENT). Column 3 sorts
  // frequencies as numbers, since 3 comes before 12, and the two empty ones come first in file
  // order. Column 4 sorts alphabetically on the reversed spelling.
  for (const Case& c : std::vector<Case>{{2, {"", "CATS", "WENT", "RUNNING"}},
                                         {3, {"WENT", "", "RUNNING", "CATS"}},
                                         {4, {"", "RUNNING", "CATS", "WENT"}}}) {
    // A copy, so each case sorts from the file's order and review.Rows stays as read.
    std::vector<SubstitutionRow> rows = review.Rows;
    SortSubstitutionRows(rows, c.column);
    std::vector<std::string> words;
    for (const auto& row : rows) words.push_back(row[0]);
    EXPECT_EQ(words, c.words) << "column " << c.column;
  }
}

TEST(LemmaReview, ExceptionFileIsFoundRegardlessOfLetterCase) {
  test::TestFolders dirs;
  const fs::path program = dirs.folders.programFolder;
  dirs.Write("program/PROOF/English.LEM", "[E]\r\n");
  // With no list yet, the path keeps the folder's spelling as found ("PROOF") and takes the
  // language name in lower case; the same holds for a language without a rule file.
  EXPECT_EQ(ExceptionFileFor(program, "english"), program / "PROOF/english.lex");  // none yet
  const fs::path lex = dirs.Write("program/PROOF/ENGLISH.LEX", "A=B\r\n");
  EXPECT_EQ(ExceptionFileFor(program, "english"), lex);
  EXPECT_EQ(ExceptionFileFor(program, "french"), program / "PROOF/french.lex");
}

// Each case queues exactly as many answers as it expects questions, and expects Entries() back in
// sorted order.
TEST(LemmaReview, KeepInvariantAndAddEntryAskBeforeOverwriting) {
  struct Case {
    const char* what;
    bool invariant;  // "Keep invariant", else an exception from the add dialog
    std::string word;
    std::vector<bool> answers;
    bool changed;
    std::vector<std::string> entries;
  };
  const std::vector<Case> cases = {
      {"new invariant", true, "ABC", {}, true, {"ABC=ABC", "CATS=CAT", "DOGS=DOG", "ZEBRAS=ZEBRA"}},
      {"invariant over an entry, Yes", true, "CATS", {true}, true, {"CATS=CATS", "DOGS=DOG", "ZEBRAS=ZEBRA"}},
      {"invariant over an entry, No", true, "CATS", {false}, false, {"CATS=CAT", "DOGS=DOG", "ZEBRAS=ZEBRA"}},
      {"new exception", false, "MICE", {}, true, {"CATS=CAT", "DOGS=DOG", "MICE=LEMMA", "ZEBRAS=ZEBRA"}},
      {"exception over an entry, Yes", false, "DOGS", {true}, true, {"CATS=CAT", "DOGS=LEMMA", "ZEBRAS=ZEBRA"}},
      {"exception over an entry, No", false, "DOGS", {false}, false, {"CATS=CAT", "DOGS=DOG", "ZEBRAS=ZEBRA"}},
      // "CAT" is not "CATS": only an entry beginning with the word and "=" counts.
      {"a longer word's entry", false, "CAT", {}, true, {"CAT=LEMMA", "CATS=CAT", "DOGS=DOG", "ZEBRAS=ZEBRA"}},
  };
  for (const Case& c : cases) {
    Review r;
    LemmaReview review = r.Open();
    // A freshly opened review is unmodified, so the flag afterwards reflects this one call alone.
    EXPECT_FALSE(review.List.ExceptionsModified);
    for (bool a : c.answers) r.ui.Queue(a);
    const bool changed = c.invariant ? review.KeepInvariant(c.word) : review.AddException(c.word, "LEMMA");
    EXPECT_EQ(changed, c.changed) << c.what;
    EXPECT_EQ(review.List.ExceptionsModified, c.changed) << c.what;
    EXPECT_EQ(review.List.Entries(), c.entries) << c.what;
    // The overwrite question must appear exactly when a case scripts an answer for it.
    EXPECT_EQ(r.ui.Saw("ask: Do you want to overwrite existing entry?"), !c.answers.empty()) << c.what;
    EXPECT_TRUE(r.ui.AllAnswersUsed()) << c.what;
  }
}

TEST(LemmaReview, DeletesSeveralEntries) {
  Review r;
  LemmaReview review = r.Open();
  review.AddException("ANTS", "ANT");
  // Cleared so that the check below shows the deletion itself marks the list as modified.
  review.List.ExceptionsModified = false;
  // The indices refer to the sorted list after ANTS is added (ANTS 0, CATS 1, DOGS 2, ZEBRAS 3),
  // and they are given out of order.
  review.DeleteEntries({3, 0, 1});  // ZEBRAS, ANTS, CATS
  EXPECT_EQ(review.List.Entries(), (std::vector<std::string>{"DOGS=DOG"}));
  EXPECT_TRUE(review.List.ExceptionsModified);
}

TEST(LemmaReview, SavedListIsWhatTheLemmatizerReads) {
  Review r;
  {
    // Confirms the fixture's CATS=CAT is in effect; the block ends this lemmatizer before the
    // review is opened.
    TLemmatizer before(LanguageRuleFileName("english"), r.dirs.folders.programFolder, r.ui);
    ASSERT_TRUE(before.Loaded);
    EXPECT_EQ(before.GetStem("CATS"), "CAT");
  }
  LemmaReview review = r.Open();
  int saved = 0;
  review.Saved = [&] { ++saved; };
  // One Yes, for the overwrite question KeepInvariant asks about the existing CATS entry.
  r.ui.Queue(true);
  ASSERT_TRUE(review.KeepInvariant("CATS"));
  ASSERT_TRUE(review.AddException("ABC", "ABC"));
  EXPECT_TRUE(review.SaveEnabled());
  ASSERT_TRUE(review.Save());
  EXPECT_EQ(saved, 1);
  EXPECT_FALSE(review.List.ExceptionsModified);
  EXPECT_EQ(test::ReadBytes(r.lex), test::ReadBytes(test::Fixture("lemma_review/golden.lex")));

  TLemmatizer after(LanguageRuleFileName("english"), r.dirs.folders.programFolder, r.ui);
  ASSERT_TRUE(after.Loaded);
  // CATS now maps to itself, because the invariant replaced CATS=CAT.
  EXPECT_EQ(after.GetStem("CATS"), "CATS");
  EXPECT_EQ(after.GetStem("DOGS"), "DOG");
}

TEST(LemmaReview, MissingListStartsEmptyAndSaveCreatesIt) {
  Review r(false);
  LemmaReview review = r.Open();
  EXPECT_TRUE(review.List.Entries().empty());
  // A missing list is not a failed read, so saving stays possible.
  EXPECT_FALSE(review.ReadFailed);
  const fs::path lex = r.dirs.folders.programFolder / "Proof/english.lex";
  EXPECT_EQ(review.ExceptionFile, lex);
  review.AddException("GEESE", "GOOSE");
  ASSERT_TRUE(review.Save());
  // The created file holds the single entry with a CRLF line ending.
  EXPECT_EQ(test::ReadBytes(lex), "GEESE=GOOSE\r\n");
}

TEST(LemmaReview, ClosingAsksOnceWhileModified) {
  struct Case {
    bool modified;
    std::vector<bool> answers;
    bool written;
  };
  // Unmodified: no question is asked. Modified with No: nothing is written. Modified with Yes: the
  // list is written. Every case still lets the window close.
  for (const Case& c : std::vector<Case>{{false, {}, false}, {true, {false}, false}, {true, {true}, true}}) {
    Review r;
    LemmaReview review = r.Open();
    const std::string before = test::ReadBytes(r.lex);
    if (c.modified) review.AddException("GEESE", "GOOSE");
    for (bool a : c.answers) r.ui.Queue(a);
    EXPECT_TRUE(review.CloseQuery());
    EXPECT_TRUE(r.ui.AllAnswersUsed());
    EXPECT_EQ(test::ReadBytes(r.lex) != before, c.written);
  }
}

TEST(LemmaReview, UnreadableListIsNeverSavedOver) {
  // A folder in the file's place cannot be read by anyone; a file without
  // read permission only by an ordinary user.
  std::vector<bool> asFolder = {true};
  // A root user can read a file that has no permissions, so the unreadable-file case runs only for
  // other users.
  if (::geteuid() != 0) asFolder.push_back(false);
  for (bool folder : asFolder) {
    Review r(false);
    const fs::path lex = r.dirs.folders.programFolder / "Proof/english.lex";
    if (folder) {
      fs::create_directories(lex / "inside");
    } else {
      r.dirs.Write("program/Proof/english.lex", "CATS=CAT\r\n");
      fs::permissions(lex, fs::perms::none);
    }
    LemmaReview review = r.Open();
    EXPECT_TRUE(review.ReadFailed);
    EXPECT_TRUE(r.ui.Saw("error: Cannot read " + lex.string())) << (r.ui.shown.empty() ? "" : r.ui.shown[0]);
    // A failed exception read leaves the monitor file's four rows in place.
    EXPECT_EQ(review.Rows.size(), 4u);  // the substitutions are still shown
    review.AddException("GEESE", "GOOSE");
    EXPECT_FALSE(review.SaveEnabled());
    EXPECT_FALSE(review.Save());
    EXPECT_TRUE(review.CloseQuery());  // nothing to ask: it cannot be saved
    // 10 is the byte count of "CATS=CAT\r\n", so the file is unchanged.
    EXPECT_TRUE(folder ? fs::is_directory(lex / "inside") : fs::file_size(lex) == 10u);
    if (!folder) {
      // Read permission is restored so the content can be checked and the folder removed
      // afterwards.
      fs::permissions(lex, fs::perms::owner_read);
      EXPECT_EQ(test::ReadBytes(lex), "CATS=CAT\r\n");
    }
  }
}

TEST(LemmaReview, FailedSaveKeepsTheListModified) {
  Review r;
  const fs::path proof = r.lex.parent_path();
  LemmaReview review = r.Open();
  review.AddException("GEESE", "GOOSE");
  // The folder gone, the file cannot be written.
  fs::rename(proof, proof.parent_path() / "Away");
  EXPECT_FALSE(review.Save());
  EXPECT_TRUE(r.ui.Saw("error: Cannot write file " + r.lex.string())) << (r.ui.shown.empty() ? "" : r.ui.shown[0]);
  EXPECT_TRUE(review.List.ExceptionsModified);
  // Closing asks again; a failed save keeps the dialog open.
  r.ui.Queue(true);
  // The queued Yes tries to save, the save fails, and CloseQuery returns false so the dialog stays
  // open.
  EXPECT_FALSE(review.CloseQuery());
  fs::rename(proof.parent_path() / "Away", proof);
  r.ui.Queue(true);
  // With the folder back, the same Yes saves, which clears the modified flag and lets the close go
  // ahead.
  EXPECT_TRUE(review.CloseQuery());
  EXPECT_FALSE(review.List.ExceptionsModified);
  EXPECT_NE(test::ReadBytes(r.lex).find("GEESE=GOOSE\r\n"), std::string::npos);
}

}  // namespace lemma_review_test
}  // namespace lexi
