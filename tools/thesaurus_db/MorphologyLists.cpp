/*
 * Turns WordNet's exception files (noun.exc, verb.exc, adj.exc), its adjective index, and a
 * spelling dictionary with its affix file into the five CR-delimited lists a TWordMorpher is built
 * from. Each exception line is read as a form followed by its bases, and ReadExceptions regroups
 * these by base. NounList, VerbLists and AdjectiveList write one comma-separated record per CR.
 * Verbs also pass through a fixed table of irregular verbs and four BE records that are placed
 * first, and a verb whose forms double its final letter goes to the doubling list.
 * SuffixAdjectiveList keeps the adjectives that the dictionary flags with both R and T, stored as
 * the stem of their -er form.
 */
#include "tools/thesaurus_db/MorphologyLists.h"

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tools/thesaurus_db/WordNetSource.h"

namespace lexi::thesaurus_db {

namespace morphology_lists {

constexpr char kCr = '\r';

// Only ASCII a to z are raised; every other byte is left unchanged.
std::string Upper(std::string w) {
  for (char& c : w)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return w;
}

// An exception file as (base, its forms in file order), bases in order of
// first appearance.
using FormsOfBase = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Example: the lines "axes ax axis" and "went go" give ax:{axes}, axis:{axes} and go:{went}; a
// base seen on several lines gathers its forms in file order at the index of its first appearance.
FormsOfBase ReadExceptions(const std::filesystem::path& path, bool dropIdentity) {
  FormsOfBase bases;
  std::map<std::string, size_t> at;
  for (const std::string& line : ReadLines(path)) {
    const std::vector<std::string> t = SplitSpaces(line);
    for (size_t i = 1; i < t.size(); ++i) {
      // With dropIdentity set, a line listing a word as its own base adds nothing for that base.
      if (dropIdentity && t[i] == t[0]) continue;
      auto [it, added] = at.emplace(t[i], bases.size());
      if (added) bases.push_back({t[i], {}});
      bases[it->second].second.push_back(t[0]);
    }
  }
  return bases;
}

std::string Record(const std::vector<std::string>& fields) {
  // Each record starts with a CR and joins its fields with commas, so {"GOOSE","GEESE"} gives
  // "\rGOOSE,GEESE", and empty fields leave adjacent commas.
  std::string r(1, kCr);
  for (size_t i = 0; i < fields.size(); ++i) r += (i ? "," : "") + fields[i];
  return r;
}

std::string NounList(const std::filesystem::path& dir) {
  std::string list;
  for (const auto& [base, forms] : ReadExceptions(dir / "noun.exc", false))
    for (const std::string& plural : forms) {
      // Nouns stay in written form: upper case, with underscores turned into spaces, not key form.
      std::string b = Upper(base), p = Upper(plural);
      std::replace(b.begin(), b.end(), '_', ' ');
      std::replace(p.begin(), p.end(), '_', ' ');
      list += Record({b, p});
    }
  // An empty result is still a single CR, so the list always starts with one.
  return list.empty() ? std::string(1, kCr) : list;
}

// Common irregular verbs whose fields the suffix rule assigns wrongly: the
// past and the past participle, in key form.
struct IrregularVerb {
  const char* base;
  const char* past;
  const char* participle;
};
constexpr IrregularVerb kIrregularVerbs[] = {
    {"BEAR", "BORE", "BORNE"},       {"BEAT", "BEAT", "BEATEN"},      {"BEGIN", "BEGAN", "BEGUN"},
    {"COME", "CAME", "COME"},        {"BECOME", "BECAME", "BECOME"},  {"OVERCOME", "OVERCAME", "OVERCOME"},
    {"RUN", "RAN", "RUN"},           {"OUTRUN", "OUTRAN", "OUTRUN"},  {"OVERRUN", "OVERRAN", "OVERRUN"},
    {"RERUN", "RERAN", "RERUN"},     {"DRINK", "DRANK", "DRUNK"},     {"RING", "RANG", "RUNG"},
    {"SHRINK", "SHRANK", "SHRUNK"},  {"SING", "SANG", "SUNG"},        {"SINK", "SANK", "SUNK"},
    {"SPRING", "SPRANG", "SPRUNG"},  {"STINK", "STANK", "STUNK"},     {"SWIM", "SWAM", "SWUM"},
    {"SHINE", "SHONE", "SHONE"},     {"SPIN", "SPUN", "SPUN"},        {"WIN", "WON", "WON"},
    {"SLIDE", "SLID", "SLID"},       {"BET", "BET", "BET"},           {"BROADCAST", "BROADCAST", "BROADCAST"},
    {"BURST", "BURST", "BURST"},     {"CAST", "CAST", "CAST"},        {"COST", "COST", "COST"},
    {"CUT", "CUT", "CUT"},           {"FORECAST", "FORECAST", "FORECAST"}, {"HIT", "HIT", "HIT"},
    {"HURT", "HURT", "HURT"},        {"LET", "LET", "LET"},           {"PUT", "PUT", "PUT"},
    {"QUIT", "QUIT", "QUIT"},        {"READ", "READ", "READ"},        {"RESET", "RESET", "RESET"},
    {"SET", "SET", "SET"},           {"SHUT", "SHUT", "SHUT"},        {"SLIT", "SLIT", "SLIT"},
    {"SPLIT", "SPLIT", "SPLIT"},     {"SPREAD", "SPREAD", "SPREAD"},  {"THRUST", "THRUST", "THRUST"},
    {"UPSET", "UPSET", "UPSET"},
};
// BE: its first record gives all four forms; WERE, AM and ARE follow in
// records of their own, so that they are found while inflection reads the
// first.
constexpr const char* kBeRecords[] = {"BE,WAS,BEEN,BEING,IS", "BE,WERE,,,", "BE,,,,AM", "BE,,,,ARE"};

// The values are the field positions within a verb record; position 0 holds the base.
enum VerbField { kPast = 1, kParticiple = 2, kPresentParticiple = 3, kThirdPerson = 4 };

// Examples: TAKING gives the present participle, GOES the third person, TAKEN the participle, and
// WENT the past.
VerbField FieldByRule(const std::string& form) {
  if (form.ends_with("ING")) return kPresentParticiple;
  if (form.ends_with("S")) return kThirdPerson;
  if (form.ends_with("EN") || form.ends_with("N") || form.ends_with("NE")) return kParticiple;
  return kPast;
}

// Example: base STOP gives the stem STOPP, so STOPPED, STOPPING and STOPPES count as doubled; an
// empty base never does.
bool Doubled(const std::string& base, const std::string& form) {
  if (base.empty()) return false;
  const std::string stem = base + base.back();
  return form == stem + "ED" || form == stem + "ING" || form == stem + "ES";
}

// The records of one verb: the first holds the first form of each field,
// further records each hold one more form in its field.
void AddVerbRecords(const std::string& base, std::vector<std::string> fields, const std::vector<std::string>& forms,
                    std::string& list) {
  std::vector<std::pair<VerbField, std::string>> extra;
  for (const std::string& form : forms) {
    // A form already held by a field after the base, such as one filled from the irregular table,
    // is not added again.
    if (std::find(fields.begin() + 1, fields.end(), form) != fields.end()) continue;
    VerbField f = FieldByRule(form);
    // A single past form leaves the participle empty; a second one fills it.
    if (f == kPast && !fields[kPast].empty() && fields[kParticiple].empty()) f = kParticiple;
    // Example: three past-rule forms A, B and C fill the past field, then the participle, and C
    // goes into a record of its own.
    if (fields[f].empty())
      fields[f] = form;
    else
      extra.emplace_back(f, form);
  }
  list += Record(fields);
  for (const auto& [f, form] : extra) {
    std::vector<std::string> more(5);
    more[0] = base;
    more[f] = form;
    // Each extra record has five fields holding only the base and one form, so a second past X
    // gives "\rBASE,X,,,".
    list += Record(more);
  }
}

void VerbLists(const std::filesystem::path& dir, std::string& exceptions, std::string& doubling) {
  std::map<std::string, const IrregularVerb*> table;
  for (const IrregularVerb& v : kIrregularVerbs) table[v.base] = &v;
  std::set<std::string> written;
  for (const auto& [rawBase, rawForms] : ReadExceptions(dir / "verb.exc", false)) {
    const std::string base = NormalizeLookupWord(rawBase);
    std::vector<std::string> forms, irregular;
    bool doubles = false;
    for (const std::string& f : rawForms) {
      forms.push_back(NormalizeLookupWord(f));
      // A doubled form counts only for a base of one word (no underscore); every other form stays
      // an irregular candidate.
      if (Doubled(base, forms.back()) && rawBase.find('_') == std::string::npos)
        doubles = true;
      else
        irregular.push_back(forms.back());
    }
    if (doubles) doubling += base + kCr;
    // BE is left out here because its records are fixed, and written keeps two raw bases with the
    // same key from writing records twice.
    if (base == "BE" || written.count(base)) continue;
    if (auto it = table.find(base); it != table.end()) {
      // A table verb starts with its past and participle from the table and receives all of its
      // forms, doubled ones included.
      AddVerbRecords(base, {base, it->second->past, it->second->participle, "", ""}, forms, exceptions);
      written.insert(base);
    } else if (!irregular.empty()) {
      // A verb whose forms all double gets no exception record; it is found only through the
      // doubling list.
      AddVerbRecords(base, {base, "", "", "", ""}, irregular, exceptions);
      written.insert(base);
    }
  }
  // Table verbs that verb.exc does not list still get a record.
  for (const IrregularVerb& v : kIrregularVerbs)
    if (!written.count(v.base)) AddVerbRecords(v.base, {v.base, v.past, v.participle, "", ""}, {}, exceptions);
  std::string be;
  for (const char* r : kBeRecords) be += kCr + std::string(r);
  // The BE records go first, each with its own leading CR.
  exceptions = be + exceptions;
}

std::string AdjectiveList(const std::filesystem::path& dir) {
  std::string list;
  for (const auto& [rawBase, rawForms] : ReadExceptions(dir / "adj.exc", true)) {
    const std::string base = NormalizeLookupWord(rawBase);
    std::vector<std::string> comparatives, superlatives;
    for (const std::string& f : rawForms)
      (NormalizeLookupWord(f).ends_with("ST") ? superlatives : comparatives).push_back(NormalizeLookupWord(f));
    // The i-th comparative is paired with the i-th superlative, so two comparatives and one
    // superlative give a second record "\rBASE,C2,".
    const size_t records = std::max(comparatives.size(), superlatives.size());
    for (size_t i = 0; i < records; ++i)
      list += Record({base, i < comparatives.size() ? comparatives[i] : "",
                      i < superlatives.size() ? superlatives[i] : ""});
  }
  return list.empty() ? std::string(1, kCr) : list;
}

// One suffix rule of an affix file: strip, add and the condition on the
// word's end.
struct SuffixRule {
  std::string strip, add;
  std::regex condition;
};

std::vector<SuffixRule> SuffixRules(const std::filesystem::path& aff, const std::string& flag) {
  std::vector<SuffixRule> rules;
  for (const std::string& line : ReadLines(aff)) {
    const std::vector<std::string> t = SplitSpaces(line);
    if (t.size() < 5 || t[0] != "SFX" || t[1] != flag) continue;
    // Only lines of the form "SFX flag strip add condition" with five or more tokens are used; a
    // "0" strip or add means empty, and the condition is anchored at the word's end.
    rules.push_back({t[2] == "0" ? "" : t[2], t[3] == "0" ? "" : t[3], std::regex("(" + t[4] + ")$")});
  }
  // Without rules, no adjective could be given a stem, so the build stops here.
  if (rules.empty()) throw std::runtime_error(aff.string() + " has no suffix rules " + flag);
  return rules;
}

std::string SuffixAdjectiveList(const std::filesystem::path& dir, const std::filesystem::path& dicPath) {
  std::filesystem::path aff = dicPath;
  aff.replace_extension(".aff");
  const std::vector<SuffixRule> rules = SuffixRules(aff, "R");
  std::map<std::string, std::string> flags;  // word -> every flag of its entries
  for (const std::string& line : ReadLines(dicPath)) {
    const size_t slash = line.find('/');
    // A word with several entries gathers the flags of all of them.
    if (slash != std::string::npos) flags[line.substr(0, slash)] += line.substr(slash + 1);
  }
  std::set<std::string> stems;
  for (const std::string& line : ReadLines(dir / "index.adj")) {
    // Only lines that begin with a lemma are read; blank lines and lines starting with a space are
    // skipped.
    if (line.empty() || line[0] == ' ') continue;
    const std::string lemma = line.substr(0, line.find(' '));
    if (lemma.find('_') != std::string::npos) continue;
    auto it = flags.find(lemma);
    // Only one-word adjectives whose dictionary flags include both R and T are kept.
    if (it == flags.end() || it->second.find('R') == std::string::npos || it->second.find('T') == std::string::npos)
      continue;
    for (const SuffixRule& r : rules) {
      // The first rule whose condition and strip both fit is the only one applied, even when its
      // result does not end in "er".
      if (!std::regex_search(lemma, r.condition) || !lemma.ends_with(r.strip)) continue;
      const std::string comparative = lemma.substr(0, lemma.size() - r.strip.size()) + r.add;
      // Example: a rule that strips y and adds ier turns happy into happier, which is stored as
      // HAPPI.
      if (comparative.ends_with("er")) stems.insert(Upper(comparative.substr(0, comparative.size() - 2)));
      break;
    }
  }
  // The list starts with a CR and each stem is followed by one; the set keeps the stems sorted and
  // without duplicates.
  std::string list(1, kCr);
  for (const std::string& s : stems) list += s + kCr;
  return list;
}

}  // namespace morphology_lists

TWordMorpher BuildMorphologyLists(const std::filesystem::path& wordnetDir, const std::filesystem::path& dicPath) {
  // The doubling list starts with a CR, and VerbLists appends each base followed by a CR; the
  // arguments below follow the constructor's order: nouns, verbs, adjectives, suffix adjectives,
  // doubling verbs.
  std::string verbs, doubling(1, morphology_lists::kCr);
  morphology_lists::VerbLists(wordnetDir, verbs, doubling);
  return TWordMorpher(morphology_lists::NounList(wordnetDir), std::move(verbs),
                      morphology_lists::AdjectiveList(wordnetDir),
                      morphology_lists::SuffixAdjectiveList(wordnetDir, dicPath), std::move(doubling));
}

}  // namespace lexi::thesaurus_db
