/*
 * Finds the base forms of inflected English words and inflects base forms, using five lists from
 * the database: noun, verb and adjective exceptions, adjectives that take suffixes, and verbs that
 * double their last letter. Create reads the lists as length-prefixed strings, and the constructor
 * indexes them once; every lookup then goes through those indexes, with regular suffix rules as
 * the fallback. Words are compared in upper-case key form, while inflected words are returned in
 * lower case.
 */
#include "thesaurus/WordMorpher.h"

#include <cstring>
#include <utility>

#include "thesaurus/WWError.h"

namespace lexi {

namespace word_morpher {

constexpr char kCr = '\r';

// ASCII only; other bytes are left as they are.
std::string Upper(std::string_view w) {
  std::string s(w);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

std::string Lower(std::string_view w) {
  std::string s(w);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

bool EndsWith(std::string_view w, std::string_view tail) { return w.ends_with(tail); }

// The zero test keeps strchr from matching the string's terminator, since At returns 0 past the
// start.
bool IsVowel(char c) { return c != 0 && std::strchr("AEIOU", c) != nullptr; }

// The character `fromEnd` places from the end (1 = the last); 0 past the start.
char At(std::string_view w, size_t fromEnd) { return fromEnd <= w.size() ? w[w.size() - fromEnd] : '\0'; }

// Drops the last n characters: Cut("BOXES", 2) is "BOX".
std::string Cut(std::string_view w, size_t n) { return std::string(w.substr(0, w.size() - n)); }

void Add(std::vector<std::string>& list, std::string word) {
  // Empty candidates are never listed.
  if (!word.empty()) list.push_back(std::move(word));
}

// S, X, Z, or H after C or S: the endings that take "es".
bool TakesEs(std::string_view key) {
  char last = At(key, 1);
  // BOX, BUZZ, CHURCH and WISH take "es"; MONTH does not, since its H follows a T.
  return last == 'S' || last == 'X' || last == 'Z' || (last == 'H' && (At(key, 2) == 'C' || At(key, 2) == 'S'));
}

// The pieces of `text` between CRs: the first is what stands before the
// first CR, the last what follows the last one.
std::vector<std::string_view> CrPieces(std::string_view text) {
  // A text with k CRs gives k+1 pieces, empty ones included: "\rA\rB\r" gives "", "A", "B" and "".
  std::vector<std::string_view> pieces;
  for (size_t start = 0;;) {
    size_t cr = text.find(kCr, start);
    pieces.push_back(text.substr(start, cr == std::string_view::npos ? text.npos : cr - start));
    if (cr == std::string_view::npos) return pieces;
    start = cr + 1;
  }
}

std::vector<std::string> Fields(std::string_view record) {
  // Empty fields are kept, so a field number always matches its place: "GO,WENT,,GOING" has fields
  // 0 to 3 with field 2 empty.
  std::vector<std::string> fields;
  for (size_t start = 0;;) {
    size_t comma = record.find(',', start);
    fields.emplace_back(record.substr(start, comma == std::string_view::npos ? record.npos : comma - start));
    if (comma == std::string_view::npos) return fields;
    start = comma + 1;
  }
}

uint32_t ReadLength(std::string_view& stream) {
  if (stream.size() < 4) throw EWWError("Damaged morphology data");
  uint32_t n = 0;
  // Little-endian, the order SaveToStream writes: bytes 05 00 00 00 give 5.
  for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<uint8_t>(stream[static_cast<size_t>(i)]);
  stream.remove_prefix(4);
  return n;
}

}  // namespace word_morpher

std::string NormalizeLookupWord(std::string_view word) {
  std::string key;
  for (char ch : word) {
    int c = static_cast<uint8_t>(ch);
    // Lower-case letters become upper case by subtracting 32, and only digits and A..Z are kept,
    // so "don't" gives "DONT".
    if (c > 'Z') c -= 32;
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) key.push_back(static_cast<char>(c));
  }
  return key;
}

TWordMorpher::TWordMorpher(std::string nounExceptions, std::string verbExceptions, std::string adjectiveExceptions,
                           std::string suffixAdjectives, std::string doublingVerbs)
    : lists_{std::move(nounExceptions), std::move(verbExceptions), std::move(adjectiveExceptions),
             std::move(suffixAdjectives), std::move(doublingVerbs)} {
  // The indexes reflect the lists held at this point; a change to lists_ needs another BuildIndex.
  BuildIndex();
}

TWordMorpher TWordMorpher::Create(std::string_view& stream) {
  std::array<std::string, 5> lists;
  for (std::string& s : lists) {
    uint32_t n = word_morpher::ReadLength(stream);
    // A length running past the remaining data is rejected.
    if (n > stream.size()) throw EWWError("Damaged morphology data");
    s.assign(stream.substr(0, n));
    stream.remove_prefix(n);
  }
  // stream has been moved past the five lists, leaving whatever follows them.
  return TWordMorpher(std::move(lists[0]), std::move(lists[1]), std::move(lists[2]), std::move(lists[3]),
                      std::move(lists[4]));
}

void TWordMorpher::SaveToStream(std::string& stream) const {
  for (const std::string& s : lists_) {
    auto n = static_cast<uint32_t>(s.size());
    // Four length bytes, lowest first, then the list itself, as Create reads it.
    for (int i = 0; i < 4; ++i) stream.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
    stream += s;
  }
}

// Every lookup of the lists goes through these tables, built once: a word is
// a form when it equals a whole field after a record's base, a base when it
// starts a record (behind its CR) that has a form field, and a suffix
// adjective or doubling verb when it stands whole between two CRs.
void TWordMorpher::BuildIndex() {
  for (size_t n = 0; n < exceptions_.size(); ++n) {
    ExceptionIndex& index = exceptions_[n];
    // Reset so that a second build does not add entries twice.
    index = {};
    const std::vector<std::string_view> pieces = word_morpher::CrPieces(lists_[n]);
    for (size_t p = 0; p < pieces.size(); ++p) {
      // A record's number is its piece number, counted from piece 0.
      const auto record = static_cast<uint32_t>(index.records.size());
      std::vector<std::string> fields = word_morpher::Fields(pieces[p]);
      for (size_t f = 1; f < fields.size(); ++f)
        if (!fields[f].empty()) index.forms[fields[f]].push_back({record, static_cast<uint32_t>(f)});
      // Piece 0 stands before the first CR and is never a base; for a base starting several
      // records the first record wins.
      if (p > 0 && fields.size() > 1 && !fields[0].empty()) index.firstRecord.try_emplace(fields[0], record);
      index.records.push_back(std::move(fields));
    }
  }
  // The pairs hold pointers, so the sets are filled in place.
  for (auto [set, list] : {std::pair{&suffixAdjectives_, 3}, std::pair{&doublingVerbs_, 4}}) {
    set->clear();
    const std::vector<std::string_view> pieces = word_morpher::CrPieces(lists_[static_cast<size_t>(list)]);
    // The first and last pieces are skipped, so only words with a CR on both sides count.
    for (size_t p = 1; p + 1 < pieces.size(); ++p)
      if (!pieces[p].empty()) set->emplace(pieces[p]);
  }
}

int TWordMorpher::FindInExceptionList(std::string_view word, std::vector<std::string>& list, int listNumber) const {
  // Words shorter than two characters are never looked up.
  if (word.size() < 2) return 0;
  // Any list number above 1 uses the adjective list.
  const ExceptionIndex& index = exceptions_[listNumber == 0 ? 0 : listNumber == 1 ? 1 : 2];
  auto found = index.forms.find(word_morpher::Upper(word));
  if (found == index.forms.end()) return 0;
  // Every base with this form is added, in record order.
  for (const FormAt& at : found->second) word_morpher::Add(list, index.records[at.record].front());
  // Returns the field number of the last place found; fields count from 1, so 0 means not found.
  return static_cast<int>(found->second.back().field);
}

const std::vector<std::string>* TWordMorpher::ExceptionRecord(int listNumber, std::string_view base) const {
  const ExceptionIndex& index = exceptions_[static_cast<size_t>(listNumber)];
  auto found = index.firstRecord.find(base);
  return found == index.firstRecord.end() ? nullptr : &index.records[found->second];
}

int TWordMorpher::NounBaseForms(std::string_view word, std::vector<std::string>& list) const {
  std::string w = word_morpher::Upper(word);
  // An exception gives its bases alone, without the suffix rules, and returns 1 however many it
  // added.
  if (FindInExceptionList(w, list, 0) > 0) return 1;
  // The ending rules need more than four letters: BOXES gives BOX, and the plain S rule below then
  // also adds BOXE.
  if (w.size() > 4) {
    if (word_morpher::EndsWith(w, "IES")) {
      word_morpher::Add(list, word_morpher::Cut(w, 3) + "Y");
    } else if (word_morpher::EndsWith(w, "ES")) {
      std::string stem = word_morpher::Cut(w, 2);
      // HEROES gives HERO through the O test.
      if (word_morpher::At(stem, 1) == 'O' || word_morpher::TakesEs(stem))
        word_morpher::Add(list, stem);
    }
  }
  // The plain S rule runs on every word ending in S, after any candidate from the longer endings.
  if (word_morpher::EndsWith(w, "S")) word_morpher::Add(list, word_morpher::Cut(w, 1));
  return static_cast<int>(list.size());
}

void TWordMorpher::AddRegularVerbCandidate(const std::string& candidate, const std::string& key,
                                           std::vector<std::string>& list) const {
  // A doubling verb is no regular candidate: its forms double the last letter.
  if (candidate.empty() || doublingVerbs_.contains(candidate)) return;
  // If the candidate has its own verb record, it counts only when the word is one of that record's
  // forms.
  if (const std::vector<std::string>* record = ExceptionRecord(1, candidate)) {
    bool among = false;
    for (size_t i = 1; i < record->size(); ++i) among = among || (*record)[i] == key;
    if (!among) return;
  }
  list.push_back(candidate);
}

int TWordMorpher::VerbBaseForms(std::string_view word, std::vector<std::string>& list, int& form) const {
  using namespace word_morpher;
  std::string k = NormalizeLookupWord(word);
  // The field number of a verb exception record gives the form: 1 past, 2 past participle, 3
  // present participle, 4 third person.
  static constexpr int kFieldForms[] = {kFormNone, kFormPast, kFormPastParticiple, kFormPresentParticiple,
                                        kFormThirdPerson};
  if (int field = FindInExceptionList(k, list, 1); field > 0) {
    // Fields above 4 give no form.
    form = field <= 4 ? kFieldForms[field] : kFormNone;
    return static_cast<int>(list.size());
  }
  // Kept when no ending below sets another form.
  form = kFormThirdPerson;
  if (k.size() > 2) {
    const bool third = EndsWith(k, "S");
    // CRIED and CRIES both give CRY; for CRIES the form stays third person.
    if (EndsWith(k, "IED") || EndsWith(k, "IES")) {
      Add(list, Cut(k, 3) + "Y");
      if (!third) form = kFormPast;
    } else if (EndsWith(k, "ED") || EndsWith(k, "ES")) {
      // STOPPED: the letters before ED are PP and STOP is a doubling verb, so STOP alone is given.
      if (k.size() > 4 && At(k, 3) == At(k, 4) && doublingVerbs_.contains(Cut(k, 3))) {
        Add(list, Cut(k, 3));
      } else {
        // Otherwise dropping D (HOPED gives HOPE) and dropping ED (JUMPED gives JUMP) are both
        // tried; the second passes through AddRegularVerbCandidate.
        Add(list, Cut(k, 1));
        AddRegularVerbCandidate(Cut(k, 2), k, list);
      }
      if (!third) form = kFormPast;
    } else if (EndsWith(k, "ING")) {
      // RUNNING: NN comes before ING and RUN is a doubling verb, so RUN alone is given.
      if (k.size() > 5 && At(k, 4) == At(k, 5) && doublingVerbs_.contains(Cut(k, 4))) {
        Add(list, Cut(k, 4));
      } else {
        // MAKING gives MAKE, and MAK through the regular candidate check.
        Add(list, Cut(k, 3) + "E");
        AddRegularVerbCandidate(Cut(k, 3), k, list);
        // The inverse of "-ie" -> "-ying" (DYING gives DIE).
        if (EndsWith(k, "YING")) AddRegularVerbCandidate(Cut(k, 4) + "IE", k, list);
      }
      form = kFormPresentParticiple;
    } else if (third) {
      Add(list, Cut(k, 1));
    }
  }
  // For a phrase the first word's bases are joined to the rest in key form, and the form becomes
  // the first word's: "looked up" adds LOOKUP.
  size_t space = word.find(' ');
  if (space != std::string_view::npos && space > 0) {
    std::vector<std::string> firstBases;
    VerbBaseForms(word.substr(0, space), firstBases, form);
    std::string rest = NormalizeLookupWord(word.substr(space + 1));
    for (const auto& b : firstBases) list.push_back(b + rest);
  }
  return static_cast<int>(list.size());
}

int TWordMorpher::AdjectiveBaseForms(std::string_view word, std::vector<std::string>& list, int& form) const {
  using namespace word_morpher;
  std::string k = NormalizeLookupWord(word);
  if (int field = FindInExceptionList(k, list, 2); field > 0) {
    // Field 1 is the comparative and any later field the superlative; 1 is returned however many
    // bases were added.
    form = field == 1 ? kFormComparative : kFormSuperlative;
    return 1;
  }
  if (k.size() > 3) {
    // HAPPIEST gives HAPPY, and the EST rule below also adds HAPPI and HAPPIE.
    if (k.size() > 4 && EndsWith(k, "IEST")) {
      form = kFormSuperlative;
      Add(list, Cut(k, 4) + "Y");
    } else if (EndsWith(k, "IER")) {
      form = kFormComparative;
      Add(list, Cut(k, 3) + "Y");
    }
    // Both cuts are offered since the base may end in E: LATEST gives LAT and LATE.
    if (EndsWith(k, "EST")) {
      form = kFormSuperlative;
      Add(list, Cut(k, 3));
      Add(list, Cut(k, 2));
    } else if (EndsWith(k, "ER")) {
      form = kFormComparative;
      Add(list, Cut(k, 2));
      Add(list, Cut(k, 1));
    }
  }
  // Only a four-letter first word, matched in lower case, is tested: "more" and "most" give the
  // rest, and "less" gives "UN" plus the rest, reading back what InflectAdjective writes.
  if (word.find(' ') == 4) {
    std::string rest = NormalizeLookupWord(word.substr(5));
    std::string_view first = word.substr(0, 4);
    if (first == "more") {
      Add(list, rest);
      form = kFormComparative;
    } else if (first == "less") {
      Add(list, "UN" + rest);
      form = kFormComparative;
    } else if (first == "most") {
      Add(list, rest);
      form = kFormSuperlative;
    }
  }
  return static_cast<int>(list.size());
}

std::string TWordMorpher::InflectWord(std::string_view word, int form) const {
  switch (form) {
    case kFormPlural:
      return InflectNoun(word);
    case kFormThirdPerson:
    case kFormPast:
    case kFormPastParticiple:
    case kFormPresentParticiple:
      // One-letter words get no verb or adjective form; the empty result makes InflectList mark
      // the word.
      return word.size() <= 1 ? std::string() : InflectVerb(word, form);
    case kFormComparative:
    case kFormSuperlative:
      return word.size() <= 1 ? std::string() : InflectAdjective(word, form);
    default:
      // Any other form code leaves the word unchanged.
      return std::string(word);
  }
}

std::string TWordMorpher::InflectNoun(std::string_view word) const {
  using namespace word_morpher;
  const std::vector<std::string>* record = ExceptionRecord(0, Upper(word));
  // A plural from the noun exceptions comes first, in lower case.
  if (record && record->size() > 1 && !(*record)[1].empty()) return Lower((*record)[1]);
  std::string w(word);
  // A single character takes "s" directly.
  if (w.size() == 1) return w + "s";
  // Phrases get no plural.
  if (w.empty() || w.find(' ') != std::string::npos) return {};
  if (!(w[0] >= 'a' && w[0] <= 'z') && (w[1] >= 'a' && w[1] <= 'z')) return {};  // a proper name
  std::string key = NormalizeLookupWord(w);
  if (TakesEs(key)) return w + "es";
  // DAY gives days, CITY gives cities.
  if (At(key, 1) == 'Y') return IsVowel(At(key, 2)) ? w + "s" : Cut(w, 1) + "ies";
  return w + "s";
}

std::string TWordMorpher::InflectVerb(std::string_view word, int form) const {
  using namespace word_morpher;
  std::string w(word);
  std::string key = NormalizeLookupWord(w);
  if (const std::vector<std::string>* record = ExceptionRecord(1, key)) {
    // Missing fields read as empty, so a short record falls through to the rules below.
    auto field = [&](size_t i) { return i < record->size() ? (*record)[i] : std::string(); };
    // The past participle falls back to the past field when its own field is empty.
    std::string f = form == kFormPast                ? field(1)
                    : form == kFormPastParticiple    ? (field(2).empty() ? field(1) : field(2))
                    : form == kFormPresentParticiple ? field(3)
                                                     : field(4);
    if (!f.empty()) return Lower(f);
  }
  if (doublingVerbs_.contains(key) && !w.empty()) {
    char last = w.back();
    // A doubling verb repeats its last letter: stop gives stopped and stopping; in the third
    // person only an S or Z ending doubles, as quiz gives quizzes.
    if (form == kFormThirdPerson) return EndsWith(key, "S") || EndsWith(key, "Z") ? w + last + "es" : w + "s";
    if (form == kFormPresentParticiple) return w + last + "ing";
    return w + last + "ed";
  }
  size_t space = w.find(' ');
  // A phrase inflects its first word and keeps the rest: "look up" gives "looked up".
  if (space != std::string::npos && space > 0) {
    std::string first = InflectVerb(w.substr(0, space), form);
    return first.empty() ? std::string() : first + w.substr(space);
  }
  if (form == kFormPresentParticiple) {
    // die gives dying, make gives making, go gives going.
    if (EndsWith(key, "IE")) return Cut(w, 2) + "ying";
    if (EndsWith(key, "E")) return Cut(w, 1) + "ing";
    return w + "ing";
  }
  const bool third = form == kFormThirdPerson;
  if (At(key, 1) == 'Y') {
    // play gives played and plays, cry gives cried and cries.
    if (IsVowel(At(key, 2))) return w + (third ? "s" : "ed");
    return Cut(w, 1) + (third ? "ies" : "ied");
  }
  // hope gives hoped and hopes.
  if (At(key, 1) == 'E') return w + (third ? "s" : "d");
  if (!third) return w + "ed";
  // go gives goes, wash gives washes, walk gives walks.
  return At(key, 1) == 'O' || TakesEs(key) ? w + "es" : w + "s";
}

std::string TWordMorpher::InflectAdjective(std::string_view word, int form) const {
  using namespace word_morpher;
  std::string w(word);
  std::string key = NormalizeLookupWord(w);
  const bool superlative = form == kFormSuperlative;
  const std::vector<std::string>* record = ExceptionRecord(2, key);
  // Field 1 of an adjective exception is its comparative, field 2 its superlative.
  if (size_t i = superlative ? 2 : 1; record && i < record->size() && !(*record)[i].empty())
    return Lower((*record)[i]);
  std::string suffixed;
  // late gives later, happy gives happier, grey gives greyer.
  if (At(key, 1) == 'E')
    suffixed = w + (superlative ? "st" : "r");
  else if (At(key, 1) == 'Y' && !IsVowel(At(key, 2)))
    suffixed = Cut(w, 1) + (superlative ? "iest" : "ier");
  else
    suffixed = w + (superlative ? "est" : "er");
  // The stem drops the suffix's last two or three letters: taller gives TALL, later gives LAT,
  // happier gives HAPPI; the suffixed form is used only when that stem is in the suffix adjective
  // set.
  std::string stem = Upper(Cut(suffixed, superlative ? 3 : 2));
  if (suffixAdjectives_.contains(stem)) return suffixed;
  // Otherwise every superlative uses "most".
  if (superlative) return "most " + w;
  // "un" words say "less" and drop the prefix: unkind -> "less kind", which
  // AdjectiveBaseForms reads back as UNKIND.
  if (w.size() > 5 && w.starts_with("un")) return "less " + w.substr(2);
  return "more " + w;
}

void TWordMorpher::InflectList(std::vector<std::string>& list, int form) const {
  for (std::string& w : list) {
    std::string inflected = InflectWord(w, form);
    // A word that cannot be inflected is kept with "*" appended.
    w = inflected.empty() ? w + "*" : inflected;
  }
}

}  // namespace lexi
