// Base forms and inflections of English words for the thesaurus lookup.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "thesaurus/WWError.h"
#include "thesaurus/WordMorpher.h"

namespace lexi {
namespace word_morpher_test {

using Words = std::vector<std::string>;

// The committed fixture as the stream the database stores: five strings,
// each a 32-bit little-endian length and its bytes.
std::string FixtureStream() {
  std::ifstream f(std::string(LEXI_SOURCE_DIR) + "/tests/thesaurus/data/morphology_lists.txt");
  std::vector<std::string> lists;
  std::string line;
  while (std::getline(f, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      lists.emplace_back();
      continue;
    }
    lists.back() += "\r" + line;
  }
  // The suffix adjectives and doubling verbs are each enclosed in CRs.
  lists.at(3) += "\r";
  lists.at(4) += "\r";
  std::string stream;
  for (const auto& s : lists) {
    for (int i = 0; i < 4; ++i) stream.push_back(static_cast<char>((s.size() >> (8 * i)) & 0xFF));
    stream += s;
  }
  return stream;
}

TWordMorpher Fixture() {
  std::string stream = FixtureStream();
  std::string_view view(stream);
  return TWordMorpher::Create(view);
}

bool Has(const Words& w, const std::string& s) { return std::find(w.begin(), w.end(), s) != w.end(); }

}  // namespace word_morpher_test

using word_morpher_test::Has;
using word_morpher_test::Words;

TEST(WordMorpher, CreateReadsFiveStringsAndSaveWritesThemBack) {
  std::string stream = word_morpher_test::FixtureStream() + "trailing notice";
  std::string_view view(stream);
  TWordMorpher m = TWordMorpher::Create(view);
  EXPECT_EQ(view, "trailing notice");
  EXPECT_TRUE(m.DoublingVerbs().starts_with("\rSTOP\r"));
  EXPECT_TRUE(m.NounExceptions().starts_with("\rCHILD,CHILDREN\r"));
  std::string saved;
  m.SaveToStream(saved);
  EXPECT_EQ(saved + "trailing notice", stream);
  // A length beyond the bytes left, or a cut length field, is an error.
  for (size_t cut : {stream.size() - 20, size_t{2}, size_t{0}}) {
    std::string_view shortView(stream.data(), cut);
    EXPECT_THROW(TWordMorpher::Create(shortView), EWWError) << cut;
  }
  std::string huge = "\xff\xff\xff\x7f" "abc";
  std::string_view hugeView(huge);
  EXPECT_THROW(TWordMorpher::Create(hugeView), EWWError);
}

TEST(WordMorpher, ExceptionListFindsWholeFieldsOnly) {
  TWordMorpher m = word_morpher_test::Fixture();
  Words bases;
  EXPECT_EQ(m.FindInExceptionList("GONE", bases, 1), 2);
  EXPECT_EQ(bases, Words{"GO"});
  bases.clear();
  EXPECT_EQ(m.FindInExceptionList("GOES", bases, 1), 4);  // last field, ended by CR
  EXPECT_EQ(m.FindInExceptionList("GON", bases, 1), 0);   // a prefix of a field
  EXPECT_EQ(m.FindInExceptionList("GO", bases, 1), 0);    // a base is not a form
  EXPECT_EQ(m.FindInExceptionList("W", bases, 2), 0);     // too short
  EXPECT_EQ(m.FindInExceptionList("worst", bases, 2), 2); // compared in upper case, end of the list
  EXPECT_EQ(bases, (Words{"GO", "BAD"}));
}

// The lists are read through tables built once; these are the places where
// such tables go wrong: a form held by several records or twice in one, the
// first record of a base winning, a base record without forms, and the
// pieces at the ends of a list that no CR encloses.
TEST(WordMorpher, ListsBuiltInPlaceAnswerAsTheirText) {
  const TWordMorpher m("\rAX,AXES\rAXE,AXES\rMOUSE,MICE",
                       "\rBE\rBE,,,,AM\rBE,WAS,BEEN,BEING,IS\rCUT,CUT,CUT,CUTTING,",
                       "\rGOOD,BETTER,BEST\rWELL,BETTER,BEST", "HAPPI\rLARG\rTALL", "RUN\rSTOP\rDROP");
  struct Case {
    std::string word;
    int list, field;
    Words bases;
  };
  const Case cases[] = {
      {"AXES", 0, 1, {"AX", "AXE"}},     {"mice", 0, 1, {"MOUSE"}},       {"MOUSE", 0, 0, {}},
      {"CUT", 1, 2, {"CUT", "CUT"}},     {"CUTTING", 1, 3, {"CUT"}},      {"AM", 1, 4, {"BE"}},
      {"UTTING", 1, 0, {}},              {"BETTER", 2, 1, {"GOOD", "WELL"}}, {"BEST", 2, 2, {"GOOD", "WELL"}},
      {"", 1, 0, {}},
  };
  for (const Case& c : cases) {
    Words bases;
    EXPECT_EQ(m.FindInExceptionList(c.word, bases, c.list), c.field) << c.word;
    EXPECT_EQ(bases, c.bases) << c.word;
  }
  // The first BE record with a form field is BE,,,,AM: no past there, so
  // the regular rule applies, while its third person is found.
  EXPECT_EQ(m.InflectWord("be", kFormPast), "bed");
  EXPECT_EQ(m.InflectWord("be", kFormThirdPerson), "am");
  EXPECT_EQ(m.InflectWord("mouse", kFormPlural), "mice");
  EXPECT_EQ(m.InflectWord("cut", kFormPresentParticiple), "cutting");
  // Only STOP and LARG stand between two CRs.
  EXPECT_EQ(m.InflectWord("stop", kFormPast), "stopped");
  EXPECT_EQ(m.InflectWord("run", kFormPast), "runed");
  EXPECT_EQ(m.InflectWord("drop", kFormPast), "droped");
  EXPECT_EQ(m.InflectWord("large", kFormComparative), "larger");
  EXPECT_EQ(m.InflectWord("happy", kFormComparative), "more happy");
  EXPECT_EQ(m.InflectWord("tall", kFormComparative), "more tall");
  // What was built is what is saved.
  std::string saved;
  m.SaveToStream(saved);
  std::string_view view(saved);
  EXPECT_EQ(TWordMorpher::Create(view).VerbExceptions(), m.VerbExceptions());
  EXPECT_TRUE(view.empty());
}

TEST(WordMorpher, NounBaseForms) {
  TWordMorpher m = word_morpher_test::Fixture();
  const std::map<std::string, Words> cases = {
      {"CHURCHES", {"CHURCH", "CHURCHE"}}, {"BABIES", {"BABY", "BABIE"}}, {"boxes", {"BOX", "BOXE"}},
      {"THESES", {"THESIS"}},             {"CHILDREN", {"CHILD"}},       {"DOGS", {"DOG"}},
      {"GASES", {"GAS", "GASE"}},         {"TREES", {"TREE"}},           {"DOG", {}},
  };
  for (const auto& [word, expected] : cases) {
    Words list;
    m.NounBaseForms(word, list);
    EXPECT_EQ(list, expected) << word;
  }
}

TEST(WordMorpher, VerbBaseForms) {
  TWordMorpher m = word_morpher_test::Fixture();
  struct Case {
    std::string word;
    Words must, mustNot;
    int form;
  };
  const Case cases[] = {
      {"CRIED", {"CRY"}, {}, kFormPast},
      {"CRIES", {"CRY"}, {}, kFormThirdPerson},
      {"STOPPING", {"STOP"}, {"STOPP", "STOPPE"}, kFormPresentParticiple},
      {"STOPPED", {"STOP"}, {}, kFormPast},
      {"MAKING", {"MAKE", "MAK"}, {}, kFormPresentParticiple},
      {"DYING", {"DIE"}, {}, kFormPresentParticiple},
      {"LYING", {"LIE"}, {}, kFormPresentParticiple},
      {"WALKED", {"WALK", "WALKE"}, {}, kFormPast},
      {"LIKED", {"LIKE"}, {}, kFormPast},
      {"went", {"GO"}, {}, kFormPast},
      {"GIVEN", {"GIVE"}, {}, kFormPastParticiple},
      {"GIVES", {"GIVE"}, {"GIVE" "S"}, kFormThirdPerson},
      {"GAVE UP", {"GIVEUP"}, {}, kFormPast},
      // Regular candidates: never a doubling verb, and an irregular base
      // only when the word is one of its forms.
      {"STOPED", {"STOPE"}, {"STOP"}, kFormPast},
      {"SINGED", {"SINGE"}, {"SING"}, kFormPast},
  };
  for (const auto& c : cases) {
    Words list;
    int form = -1;
    int n = m.VerbBaseForms(c.word, list, form);
    EXPECT_EQ(n, static_cast<int>(list.size()));
    for (const auto& w : c.must) EXPECT_TRUE(Has(list, w)) << c.word << " lacks " << w;
    for (const auto& w : c.mustNot) EXPECT_FALSE(Has(list, w)) << c.word << " has " << w;
    EXPECT_EQ(form, c.form) << c.word;
  }
  Words list;
  int form = 0;
  m.VerbBaseForms("GIVES", list, form);
  EXPECT_EQ(list, Words{"GIVE"});  // an exception gives only its base
}

TEST(WordMorpher, AdjectiveBaseForms) {
  TWordMorpher m = word_morpher_test::Fixture();
  struct Case {
    std::string word;
    Words expected;
    int form;
  };
  const Case cases[] = {
      {"HAPPIEST", {"HAPPY", "HAPPI", "HAPPIE"}, kFormSuperlative},
      {"HAPPIER", {"HAPPY", "HAPPI", "HAPPIE"}, kFormComparative},
      {"TALLER", {"TALL", "TALLE"}, kFormComparative},
      {"more beautiful", {"BEAUTIFUL"}, kFormComparative},
      {"most beautiful", {"BEAUTIFUL"}, kFormSuperlative},
      {"less kind", {"UNKIND"}, kFormComparative},
      {"MORE beautiful", {}, -1},  // the three words compare as given
      {"BEST", {"GOOD"}, kFormSuperlative},
      {"better", {"GOOD"}, kFormComparative},
  };
  for (const auto& c : cases) {
    Words list;
    int form = -1;
    m.AdjectiveBaseForms(c.word, list, form);
    EXPECT_EQ(list, c.expected) << c.word;
    EXPECT_EQ(form, c.form) << c.word;
  }
}

TEST(WordMorpher, Inflections) {
  TWordMorpher m = word_morpher_test::Fixture();
  struct Case {
    std::string word;
    int form;
    std::string expected;
  };
  const Case cases[] = {
      {"box", kFormPlural, "boxes"},          {"day", kFormPlural, "days"},
      {"city", kFormPlural, "cities"},        {"church", kFormPlural, "churches"},
      {"child", kFormPlural, "children"},     {"x", kFormPlural, "xs"},
      {"John", kFormPlural, ""},              {"ice cream", kFormPlural, ""},
      {"quiz", kFormThirdPerson, "quizzes"},  {"stop", kFormThirdPerson, "stops"},
      {"stop", kFormPast, "stopped"},         {"run", kFormPresentParticiple, "running"},
      {"die", kFormPresentParticiple, "dying"}, {"make", kFormPresentParticiple, "making"},
      {"make", kFormPast, "made"},            {"make", kFormPastParticiple, "made"},
      {"walk", kFormPresentParticiple, "walking"}, {"cry", kFormPast, "cried"},
      {"cry", kFormThirdPerson, "cries"},     {"play", kFormPast, "played"},
      {"like", kFormPast, "liked"},           {"go", kFormThirdPerson, "goes"},
      {"go", kFormPastParticiple, "gone"},    {"give up", kFormPast, "gave up"},
      {"echo", kFormThirdPerson, "echoes"},   {"wash", kFormThirdPerson, "washes"},
      {"a", kFormPast, ""},                   {"a", kFormComparative, ""},
      {"happy", kFormComparative, "happier"}, {"happy", kFormSuperlative, "happiest"},
      {"large", kFormComparative, "larger"},  {"tall", kFormSuperlative, "tallest"},
      {"good", kFormComparative, "better"},   {"bad", kFormSuperlative, "worst"},
      {"beautiful", kFormComparative, "more beautiful"},
      {"beautiful", kFormSuperlative, "most beautiful"},
      {"unkind", kFormComparative, "less kind"},
      {"unkind", kFormSuperlative, "most unkind"},
      {"unfit", kFormComparative, "more unfit"},  // five characters
      {"dog", kFormNone, "dog"},              {"dog", 9, "dog"},
  };
  for (const auto& c : cases) EXPECT_EQ(m.InflectWord(c.word, c.form), c.expected) << c.word << " " << c.form;

  // The comparative reads back to its base.
  Words list;
  int form = 0;
  m.AdjectiveBaseForms(m.InflectWord("unkind", kFormComparative), list, form);
  EXPECT_EQ(list, Words{"UNKIND"});

  Words words{"box", "John", "city"};
  m.InflectList(words, kFormPlural);
  EXPECT_EQ(words, (Words{"boxes", "John*", "cities"}));
}

TEST(WordMorpher, NormalizeLookupWord) {
  EXPECT_EQ(NormalizeLookupWord("don't"), "DONT");
  EXPECT_EQ(NormalizeLookupWord("New York"), "NEWYORK");
  EXPECT_EQ(NormalizeLookupWord("caf\xe9 42"), "CAF42");
}

}  // namespace lexi
