// The add-words dialog's and the rule editor's work without a window: the
// location shapes, the dictionary copy with its known entries, rule names
// and term lists, categories typed in one go, entries and rules edited as
// one change, and the rule line built from the editor's fields, read by the
// compile and read back into the fields.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/DictionaryFiles.h"
#include "engine/DictionaryMatch.h"
#include "mainwin/CategoryTreeEdit.h"
#include "mainwin/DictionaryCopy.h"
#include "mainwin/MainSession.h"
#include "mainwin/RuleForm.h"
#include "platform/TextFile.h"
#include "tests/mainwin/DictionarySession.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace word_adding_test {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
// A one-byte 0xA0 no-break space, which separates the fields of a rule line.
const std::string S(1, '\xA0');

// The fixture dictionary FOODS.CAT opened in a session, with a rule and a
// category whose name holds "^" added to its lines.
const Lines kStart = {"FOOD", "\tBREAD (1)", "\tMILK (1)", "\tFRUIT", "\t\tAPPLE (1)", "\tDOG FOOD",
                      "\t\tKIBBLE (1)", "FOODSTUFF", "\tFLOUR (1)", "DOG (1)", "ANIMALS", "\tDOG",
                      "\t\tPUPPY (1)", "\tCAT (2)"};

// Each line ends in CRLF, including the last.
std::string Text(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Fixture: a session over a dictionary file, with overlaps off so that a word already present is
// refused. The copy is loaded as the dialog loads it.
struct Dictionary : test::DictionarySession {
  DictionaryCopy copy;

  explicit Dictionary(const Lines& lines = kStart) : DictionarySession(Text(lines)) {
    s.Options.Overlap = false;
    Reload(CopyKind::Words);
  }
  // The dialog's activation: the copy and the known entries from the file.
  void Reload(CopyKind kind) {
    LoadDictionaryCopy(copy, cat, kind, ui);
    // Only a words copy refreshes the known entries; a rules copy leaves them as they were.
    if (kind == CopyKind::Words) s.WordAdding.ExistingEntries = copy.Entries;
  }
};

TEST(WordAdding, LocationShapes) {
  const std::pair<const char*, const char*> toLocation[] = {
      {"\\<ROOT>", "\\"}, {"\\<ROOT>\\A", "\\A"}, {"\\<ROOT>\\A\\B", "\\A\\B"}, {"\\OTHER", "\\"}, {"", "\\"}};
  // The "\<ROOT>" prefix is stripped. A path not under it, or an empty path, gives the top level
  // "\".
  for (const auto& [path, location] : toLocation) EXPECT_EQ(LocationOfCopyPath(path), location) << path;
  const std::pair<const char*, const char*> toPath[] = {
      {"", "\\<ROOT>"}, {"\\", "\\<ROOT>"}, {"\\A\\B", "\\<ROOT>\\A\\B"}, {"A", "\\<ROOT>\\A"}};
  // The prefix is added back; an empty location or "\" gives the root, and a missing leading
  // backslash is supplied ("A" becomes "\<ROOT>\A").
  for (const auto& [location, path] : toPath) EXPECT_EQ(CopyPathOfLocation(location), path) << location;
}

TEST(WordAdding, CopyEntriesRuleNamesAndTerms) {
  Dictionary d(kStart);
  // Entries are the words of entry lines without their "(n)". Categories are not entries, but the
  // top-level "DOG (1)" is one.
  EXPECT_EQ(d.copy.Entries, (std::multiset<std::string>{"BREAD", "MILK", "APPLE", "KIBBLE", "FLOUR", "DOG", "PUPPY",
                                                        "CAT"}));
  // The copy's tree holds categories only, under an added "<ROOT>".
  EXPECT_EQ(d.copy.Tree.Lines(), (Lines{"<ROOT>", "\tFOOD", "\t\tFRUIT", "\t\tDOG FOOD", "\tFOODSTUFF", "\tANIMALS",
                                        "\t\tDOG"}));
  // Each copy item knows its category's line in the file.
  const std::pair<const char*, size_t> positions[] = {{"\\<ROOT>\\FOOD", 0},      {"\\<ROOT>\\FOOD\\FRUIT", 3},
                                                      {"\\<ROOT>\\FOODSTUFF", 7}, {"\\<ROOT>\\ANIMALS\\DOG", 11}};
  // Positions are 0-based file lines: FOOD 0, FRUIT 3, FOODSTUFF 7, ANIMALS\DOG 11.
  for (const auto& [path, line] : positions) EXPECT_EQ(d.copy.Position.at(d.copy.Tree.FindByPath(path)), line) << path;
  // A freshly loaded copy has the root selected.
  EXPECT_EQ(d.copy.Tree.Selected(), d.copy.Root());

  Lines withRules = kStart;
  // The rule goes in at index 3, inside FOOD just before FRUIT.
  withRules.insert(withRules.begin() + 3, "\t@R1 [COLD" + S + "NEAR" + S + "#FRUIT" + S + "/S" + S + "5] (1)");
  withRules.push_back("@R2 [A" + S + "AND" + S + "B" + S + "/D] (2)");
  withRules.push_back("ICE CREAM");
  Dictionary r(withRules);
  r.Reload(CopyKind::Rules);
  // Rule names are kept without their "@".
  EXPECT_EQ(r.copy.RuleNames, (std::set<std::string>{"R1", "R2"}));
  // Terms are "#" plus each category name with spaces turned into "_", in file order. This
  // includes ICE CREAM, which has no children. A rules copy gathers no entries.
  EXPECT_EQ(r.copy.Terms, (Lines{"#FOOD", "#FRUIT", "#DOG_FOOD", "#FOODSTUFF", "#ANIMALS", "#DOG", "#ICE_CREAM"}));
  EXPECT_TRUE(r.copy.Entries.empty());
}

TEST(WordAdding, AnUnreadableDictionaryGivesOnlyTheRoot) {
  struct Case {
    const char* name;
    const char* text;  // nothing: no file
  };
  // Both a missing file and one whose first line is indented count as unreadable.
  const Case cases[] = {{"missing", nullptr}, {"indented first line", "\tFOOD\r\nBREAD (1)\r\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestFolders dirs;
    test::ScriptedUiServices ui;
    const fs::path file = c.text ? dirs.Write("BAD.CAT", c.text) : dirs.folders.tempFolder / "NONE.CAT";
    DictionaryCopy copy;
    // A name left over from before must be cleared by the failed load.
    copy.RuleNames.insert("OLD");
    EXPECT_FALSE(LoadDictionaryCopy(copy, file, CopyKind::Rules, ui));
    EXPECT_EQ(copy.Tree.Lines(), Lines{"<ROOT>"});
    EXPECT_TRUE(copy.RuleNames.empty() && copy.Terms.empty() && copy.Entries.empty());
    ASSERT_EQ(ui.shown.size(), 1u);
    // Exactly one message is shown, and it names the file.
    EXPECT_NE(ui.shown[0].find(file.filename().string()), std::string::npos) << ui.shown[0];
  }
}

TEST(WordAdding, MainCategoriesInOrderWithOneSave) {
  Dictionary d;
  // The typed text is split on whitespace, so "  A B  C " gives three names. With no parent they
  // are added at the top level.
  const auto added = d.editor.AddCategories(d.copy, nullptr, "  A B  C ");
  ASSERT_EQ(added.size(), 3u);
  Lines want = kStart;
  for (const char* name : {"A", "B", "C"}) want.push_back(name);
  // The new categories are appended at the end of the file in typed order, and all three cost one
  // save.
  EXPECT_EQ(d.File(), want);
  EXPECT_EQ(d.editor.SavesMade(), 1u);
  // The last one added is selected, both in the copy (under <ROOT>) and in the session's tree.
  EXPECT_EQ(d.copy.Tree.Selected()->FullPath(), "\\<ROOT>\\C");
  EXPECT_EQ(d.s.Tree.Selected()->FullPath(), "\\C");
  EXPECT_TRUE(d.ui.shown.empty());
}

TEST(WordAdding, ANameTypedTwiceIsAddedOnceAndRefusedOnce) {
  Dictionary d;
  CategoryItem* fruit = d.copy.Tree.FindByPath("\\<ROOT>\\FOOD\\FRUIT");
  // "PEARS" is typed twice. The first is added and the second refused with one message.
  d.editor.AddCategories(d.copy, fruit, "PEARS PLUMS PEARS");
  EXPECT_EQ(d.ui.shown, Lines{"info: Category PEARS already exists"});
  Lines want = kStart;
  // New sub-categories go after FRUIT's existing entry line APPLE, at index 5.
  want.insert(want.begin() + 5, {"\t\tPEARS", "\t\tPLUMS"});
  EXPECT_EQ(d.File(), want);
  // The copy counts only categories, so FRUIT now has two children.
  EXPECT_EQ(d.copy.Tree.FindByPath("\\<ROOT>\\FOOD\\FRUIT")->ChildCount(), 2u);
  // A name the copy holds anywhere is refused too, and nothing is saved.
  d.ui.shown.clear();
  // DOG exists elsewhere (ANIMALS\DOG), and that is enough to refuse it. The save count stays at
  // 1.
  EXPECT_TRUE(d.editor.AddCategories(d.copy, nullptr, "DOG").empty());
  EXPECT_EQ(d.ui.shown, Lines{"info: Category DOG already exists"});
  EXPECT_EQ(d.editor.SavesMade(), 1u);
}

TEST(WordAdding, ACategoryWithACaretTakesSubCategories) {
  Lines lines = kStart;
  lines.push_back("FISH^CHIPS");
  lines.push_back("\tVINEGAR (1)");
  Dictionary d(lines);
  // The "^" stays part of the category name in the copy path.
  CategoryItem* fish = d.copy.Tree.FindByPath("\\<ROOT>\\FISH^CHIPS");
  ASSERT_NE(fish, nullptr);
  ASSERT_EQ(d.editor.AddCategories(d.copy, fish, "COD").size(), 1u);
  Lines want = lines;
  want.push_back("\tCOD");
  EXPECT_EQ(d.File(), want);
  EXPECT_EQ(d.s.Options.IncludeLevelMax, 4);
}

TEST(WordAdding, DeepCategoriesRaiseTheLevelBox) {
  Dictionary d;
  d.s.Options.IncludeLevelMax = 3;
  // RED sits at level 2 (FOOD 0, FRUIT 1), which a box of 3 already covers.
  d.editor.AddCategories(d.copy, d.copy.Tree.FindByPath("\\<ROOT>\\FOOD\\FRUIT"), "RED");
  EXPECT_EQ(d.s.Options.IncludeLevelMax, 3);
  // CHERRY at level 3 needs the box raised to 4.
  d.editor.AddCategories(d.copy, d.copy.Tree.FindByPath("\\<ROOT>\\FOOD\\FRUIT\\RED"), "CHERRY");
  EXPECT_EQ(d.s.Options.IncludeLevelMax, 4);
  EXPECT_EQ(d.At("\\FOOD\\FRUIT\\RED\\CHERRY")->Level(), 3);
}

TEST(WordAdding, KnownEntriesFollowEveryChange) {
  Dictionary d;
  // Added twice in one session with overlaps off: the second is refused.
  EXPECT_EQ(d.editor.AddAllInclusionWOrds("PEAR", "\\FOOD\\FRUIT"), 1u);
  EXPECT_EQ(d.editor.AddAllInclusionWOrds("PEAR", "\\ANIMALS"), 0u);
  EXPECT_EQ(d.ui.shown, Lines{"info: Word : PEAR already exists"});
  // A removed entry may come back.
  ASSERT_TRUE(d.editor.RemoveItem(d.At("\\FOOD\\FRUIT\\PEAR (1)")));
  EXPECT_EQ(d.editor.AddAllInclusionWOrds("PEAR", "\\ANIMALS"), 1u);
  // A removed category takes its entries out of the known ones.
  EXPECT_TRUE(d.s.WordAdding.ExistingEntries.count("APPLE"));
  // This queues the scripted answer the category removal takes.
  d.ui.Queue(true);
  ASSERT_TRUE(d.editor.RemoveItem(d.At("\\FOOD\\FRUIT")));
  // Removing FRUIT drops its entry APPLE from the known entries.
  EXPECT_FALSE(d.s.WordAdding.ExistingEntries.count("APPLE"));
  // With overlaps on nothing is refused.
  d.s.Options.Overlap = true;
  EXPECT_EQ(d.editor.AddAllInclusionWOrds("PEAR", "\\FOOD"), 1u);
}

TEST(WordAdding, KnownEntriesFollowATreeReadAgain) {
  Dictionary d;
  // Before any activation the known entries come from the tree.
  d.s.WordAdding = {};
  EXPECT_EQ(d.editor.AddAllInclusionWOrds("MILK", "\\ANIMALS"), 0u);
  EXPECT_EQ(d.ui.shown, Lines{"info: Word : MILK already exists"});
  // Another dictionary read into the tree brings its own entries: its words
  // are refused, the old dictionary's words are free.
  const fs::path other = d.dirs.Write("dict/OTHER.CAT", Text({"PETS", "\tPARROT (1)"}));
  // The file named in ChangeL is where the editor writes.
  d.s.Options.ChangeL = other.string();
  LoadCategoryTree(d.s.Tree, other);
  d.ui.shown.clear();
  EXPECT_EQ(d.editor.AddAllInclusionWOrds("PARROT", "\\PETS"), 0u);
  EXPECT_EQ(d.ui.shown, Lines{"info: Word : PARROT already exists"});
  EXPECT_EQ(d.editor.AddAllInclusionWOrds("MILK", "\\PETS"), 1u);
  // The new entry is written into OTHER.CAT, and it lands before PARROT.
  EXPECT_EQ(ReadTextLines(other), (Lines{"PETS", "\tMILK (1)", "\tPARROT (1)"}));
}

TEST(WordAdding, ChangingAnEntryIsOneChange) {
  struct Case {
    const char* name;
    const char* text;
    const char* location;
    bool changed;
    Lines want;  // empty: the file as it was
    const char* message;
  };
  Lines renamed = kStart;
  renamed[1] = "\tBUN (1)";
  Lines moved = kStart;
  moved.erase(moved.begin() + 1);
  moved.insert(moved.begin() + 4, "\t\tBREAD (1)");
  const Case cases[] = {
      {"renamed", "BUN", "\\FOOD", true, renamed, ""},
      {"same word elsewhere", "BREAD", "\\FOOD\\FRUIT", true, moved, ""},
      {"a word that exists", "DOG", "\\FOOD", false, {}, "info: Word : DOG already exists"},
      {"empty", "  ", "\\FOOD", false, {}, ""},
      {"no such category", "BUN", "\\NONE", false, {}, "info: Category \\NONE not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dictionary d;
    EXPECT_EQ(d.editor.ChangeEntry(d.At("\\FOOD\\BREAD (1)"), c.text, c.location), c.changed);
    EXPECT_EQ(d.File(), c.changed ? c.want : kStart);
    EXPECT_EQ(d.ui.shown, c.message[0] ? Lines{c.message} : Lines{});
    // BREAD stays known unless it was renamed away; moving it keeps it known.
    EXPECT_EQ(d.s.WordAdding.ExistingEntries.count("BREAD"), c.changed && c.want == renamed ? 0u : 1u);
  }
}

TEST(WordAdding, AFailedSaveChangesNothing) {
  Dictionary d;
  const std::string before = test::ReadBytes(d.cat);
  // With write permission removed, every save fails.
  fs::permissions(d.cat, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const Lines copyBefore = d.copy.Tree.Lines();
  EXPECT_TRUE(d.editor.AddCategories(d.copy, nullptr, "A B").empty());
  EXPECT_FALSE(d.editor.ChangeEntry(d.At("\\FOOD\\BREAD (1)"), "BUN", "\\FOOD"));
  // One message for each of the two failed calls. Nothing else changes: not the file, the session
  // tree, the copy or the known entries.
  EXPECT_EQ(d.ui.shown.size(), 2u);
  EXPECT_EQ(test::ReadBytes(d.cat), before);
  EXPECT_EQ(d.s.Tree.Lines(), kStart);
  EXPECT_EQ(d.copy.Tree.Lines(), copyBefore);
  EXPECT_EQ(d.s.WordAdding.ExistingEntries.count("BREAD"), 1u);
  EXPECT_EQ(d.s.WordAdding.ExistingEntries.count("BUN"), 0u);
}

// ---- The rule editor ----

RuleForm Form(const char* name, const char* t1, int op1, const char* t2, int scope, int distance,
              const char* weight = "1") {
  // This builds the first clause; Second below adds the connector, the third term's operator and
  // the third term.
  RuleForm f;
  f.Name = name;
  f.Token1 = t1;
  f.Operator1 = op1;
  f.Token2 = t2;
  f.Scope = scope;
  f.Distance = distance;
  f.Weight = weight;
  return f;
}

RuleForm Second(RuleForm f, int connector, int op3, const char* t3) {
  f.IsSecond = true;
  f.Operator2 = connector;
  f.Operator3 = op3;
  f.Token3 = t3;
  return f;
}

TEST(RuleEditor, LinesBuiltReadByTheCompileAndReadBack) {
  struct Case {
    RuleForm form;
    std::string line;
    RuleInfo parsed;  // Name, Term1..3, Op1, Op2, Connector, Scope, Distance
  };
  // The cases show these mappings. Operators: 0 AND, 1 OR, 2 NOT, 3 NEAR, 4 NOT NEAR, 6 NOT
  // BEFORE. Scopes: 0 /C, 1 /D, 2 /P, 3 /S. Connectors: 0 "&" and 1 "|", which parse as Connector
  // 1 and 2. The second clause repeats the first term, and the distance appears only with
  // operators that take one.
  const Case cases[] = {
      {Form("R1", "COLD", 3, "#WEATHER", 3, 5), "@R1 [COLD" + S + "NEAR" + S + "#WEATHER" + S + "/S" + S + "5] (1)",
       {"@R1", "COLD", "#WEATHER", "", OpNear, 0, 0, 3, 5}},
      {Second(Form("R2", "COLD", 0, "#WEATHER", 1, 7), 0, 6, "#SNOW"),
       "@R2 [COLD" + S + "AND" + S + "#WEATHER" + S + "&" + S + "COLD" + S + "NOT BEFORE" + S + "#SNOW" + S + "/D" +
           S + "7] (1)",
       {"@R2", "COLD", "#WEATHER", "#SNOW", OpAnd, OpNotBefore, 1, 1, 7}},
      {Second(Form("R3", "A", 1, "B", 2, 5, "2.5"), 1, 0, "C"),
       "@R3 [A" + S + "OR" + S + "B" + S + "|" + S + "A" + S + "AND" + S + "C" + S + "/P] (2.5)",
       {"@R3", "A", "B", "C", OpOr, OpAnd, 2, 2, 0}},
      {Form("R4", "A", 2, "#B", 0, 5), "@R4 [A" + S + "NOT" + S + "#B" + S + "/C] (1)",
       {"@R4", "A", "#B", "", OpNot, 0, 0, 0, 0}},
      {Form("R5", "X_Y", 4, "Z", 1, 99), "@R5 [X_Y" + S + "NOT NEAR" + S + "Z" + S + "/D" + S + "99] (1)",
       {"@R5", "X_Y", "Z", "", OpNotNear, 0, 0, 1, 99}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form.Name);
    const std::string line = BuildRuleLine(c.form);
    EXPECT_EQ(line, c.line);
    bool known = false;
    const RuleInfo r = ParseRuleLine(line, &known);
    EXPECT_TRUE(known);
    EXPECT_EQ(r.Name, c.parsed.Name);
    EXPECT_EQ(r.Term1, c.parsed.Term1);
    EXPECT_EQ(r.Term2, c.parsed.Term2);
    EXPECT_EQ(r.Term3, c.parsed.Term3);
    EXPECT_EQ(r.Op1, c.parsed.Op1);
    EXPECT_EQ(r.Op2, c.parsed.Op2);
    EXPECT_EQ(r.Connector, c.parsed.Connector);
    EXPECT_EQ(r.Scope, c.parsed.Scope);
    EXPECT_EQ(r.Distance, c.parsed.Distance);
    // Read back, the fields are the ones the line was built from (the
    // distance, where the line has none, stays at the form's default).
    RuleForm back = RuleToForm(line);
    RuleForm want = c.form;
    // The form's default distance of 5 is expected back when the line carries no distance. R3 and
    // R4 were built with 5 and parse with distance 0.
    if (!RuleDistanceShown(want)) want.Distance = 5;
    EXPECT_EQ(back, want);
  }
}

TEST(RuleEditor, BracketsAndTheSeparatorLeaveNamesAndTerms) {
  // Each would end a field early and give a line that does not read back.
  struct Case {
    RuleForm typed, kept;
  };
  const std::string nb = S;
  // "[", "]" and the separator are taken out of names and terms. For example, "R[1]" builds the
  // same line as "R1".
  const Case cases[] = {
      {Form("R[1]", "COLD", 0, "HOT", 1, 5), Form("R1", "COLD", 0, "HOT", 1, 5)},
      {Form(("R" + nb + "1").c_str(), "CO]LD", 3, "#WE[ATHER", 3, 4), Form("R1", "COLD", 3, "#WEATHER", 3, 4)},
      {Second(Form("R2", ("A" + nb).c_str(), 1, "B", 2, 5), 1, 5, "[C]"),
       Second(Form("R2", "A", 1, "B", 2, 5), 1, 5, "C")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kept.Name + " " + c.kept.Token1);
    const std::string line = BuildRuleLine(c.typed);
    EXPECT_EQ(line, BuildRuleLine(c.kept));
    const RuleInfo r = ParseRuleLine(line);
    EXPECT_EQ(r.Name, "@" + c.kept.Name);
    EXPECT_EQ(r.Term1, c.kept.Token1);
    EXPECT_EQ(r.Term2, c.kept.Token2);
    EXPECT_EQ(r.Term3, c.kept.Token3);
    RuleForm want = c.kept;
    if (!RuleDistanceShown(want)) want.Distance = 5;
    EXPECT_EQ(RuleToForm(line), want);
  }
}

TEST(RuleEditor, LinesThatCannotBeReadLeaveTheirFields) {
  RuleForm start;
  start.Distance = 9;
  // An unknown operator or scope reads as 0, an unreadable distance keeps the starting form's 9,
  // and the weight is taken as text.
  const RuleForm junk = RuleToForm("@ODD [A" + S + "SOMETIMES" + S + "B" + S + "/X" + S + "far] (w)", start);
  EXPECT_EQ(junk.Name, "ODD");
  EXPECT_EQ(junk.Operator1, 0);
  EXPECT_EQ(junk.Scope, 0);
  EXPECT_EQ(junk.Distance, 9);
  EXPECT_EQ(junk.Weight, "w");
  // A line with no brackets fills no terms and no second clause.
  const RuleForm none = RuleToForm("PLAIN (1)", start);
  EXPECT_TRUE(none.Token1.empty() && none.Token2.empty() && none.Token3.empty() && !none.IsSecond);
  // An edited rule's own name comes back without the space before "[".
  EXPECT_EQ(RuleToForm("@R1  [A" + S + "AND" + S + "B" + S + "/D] (1)").Name, "R1");
}

TEST(RuleEditor, EnablingAndDistance) {
  struct Case {
    RuleForm form;
    bool enabled, distance;
  };
  RuleForm noScope = Form("R", "A", 0, "B", -1, 5);
  // Add needs a name, both terms and a scope of 0 or more, plus a third term once the second
  // clause shows. The distance shows for operators 3 and 8 but not 0 to 2. In the second clause,
  // operator 5 shows it even without a third term, while operator 2 does not.
  const Case cases[] = {
      {Form("R", "A", 0, "B", 1, 5), true, false},
      {Form("R", "A", 1, "B", 1, 5), true, false},
      {Form("R", "A", 2, "B", 1, 5), true, false},
      {Form("R", "A", 3, "B", 1, 5), true, true},
      {Form("R", "A", 8, "B", 1, 5), true, true},
      {Form("", "A", 0, "B", 1, 5), false, false},
      {Form("R", "", 0, "B", 1, 5), false, false},
      {Form("R", "A", 0, "", 1, 5), false, false},
      {noScope, false, false},
      {Second(Form("R", "A", 0, "B", 1, 5), 0, 5, ""), false, true},
      {Second(Form("R", "A", 0, "B", 1, 5), 0, 2, "C"), true, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(RuleAddEnabled(cases[i].form), cases[i].enabled) << i;
    EXPECT_EQ(RuleDistanceShown(cases[i].form), cases[i].distance) << i;
  }
  // The third term's operator counts only while the second clause shows.
  RuleForm hidden = Form("R", "A", 0, "B", 1, 5);
  hidden.Operator3 = 5;
  EXPECT_FALSE(RuleDistanceShown(hidden));
}

TEST(RuleEditor, RefusedNamesAndTerms) {
  const std::set<std::string> names = {"R1", "R2"};
  const Lines terms = {"#FOOD", "#DOG_FOOD"};
  struct Case {
    RuleForm form;
    const char* own;
    const char* message;
    int field;
  };
  // A name already in use is refused unless it is the rule's own. Terms starting with "#" must
  // match a known term exactly ("#food" fails); other terms are not checked. Field gives the
  // refused field: 0 the name, 2 the second term, 3 the third.
  const Case cases[] = {
      {Form("R3", "#FOOD", 0, "#DOG_FOOD", 1, 5), "", "", 0},
      {Form("R1", "A", 0, "B", 1, 5), "", "Rule name already exists!", 0},
      {Form("R1", "A", 0, "B", 1, 5), "R1", "", 0},
      {Form("R1", "A", 0, "B", 1, 5), "R2", "Rule name already exists!", 0},
      {Form("R3", "A", 0, "#DRINK", 1, 5), "", "Category #DRINK does not exists!", 2},
      {Second(Form("R3", "A", 0, "B", 1, 5), 0, 0, "#food"), "", "Category #food does not exists!", 3},
  };
  for (const Case& c : cases) {
    const RuleRefusal r = CheckRuleForm(c.form, names, terms, c.own);
    EXPECT_EQ(r.Message, c.message) << c.form.Name << c.own;
    if (!r.Message.empty()) {
      EXPECT_EQ(r.Field, c.field) << c.message;
    }
  }
}

TEST(RuleEditor, AnEditedRuleKeepsItsNameAndKeyword) {
  const std::string old = "@R1 [COLD" + S + "NEAR" + S + "#FRUIT" + S + "/S" + S + "5] (3)";
  Lines lines = kStart;
  // The old rule sits under FRUIT, after APPLE.
  lines.insert(lines.begin() + 5, "\t\t" + old);
  Dictionary d(lines);
  d.Reload(CopyKind::Rules);
  RuleForm form = RuleToForm(old);
  // Its own name "R1" is not refused when the rule is edited.
  EXPECT_EQ(CheckRuleForm(form, d.copy.RuleNames, d.copy.Terms, "R1").Message, "");
  form.Token2 = "#FOOD";
  const std::string line = BuildRuleLine(form);
  // The rule moves to FOOD: its old line goes, and the new line is written at index 1 with one
  // tab. The weight 3 is kept from the old line.
  ASSERT_TRUE(d.editor.ReplaceRule(d.At("\\FOOD\\FRUIT\\" + old), line, "\\FOOD"));
  Lines want = kStart;
  want.insert(want.begin() + 1, "\t" + line);
  EXPECT_EQ(d.File(), want);
  EXPECT_EQ(line, "@R1 [COLD" + S + "NEAR" + S + "#FOOD" + S + "/S" + S + "5] (3)");
  // substr(1) drops the leading tab.
  EXPECT_EQ(ParseRuleLine(d.File()[1].substr(1)).Name, "@R1");
  // The no-break spaces survive a save and a load of the file.
  CategoryTree again;
  LoadCategoryTree(again, d.cat);
  EXPECT_EQ(again.Top(0)->Child(0)->Text(), line);
  // The separator is stored in the file as the single byte 0xA0.
  EXPECT_NE(test::ReadBytes(d.cat).find("COLD\xA0NEAR\xA0#FOOD"), std::string::npos);
}

}  // namespace word_adding_test
}  // namespace lexi
