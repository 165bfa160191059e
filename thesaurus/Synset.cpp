/*
 * Reads a synset record into its pointers, member words and gloss, narrows a loaded synset to the
 * member a lookup matched, and collects synsets for a word in part-of-speech order. SelectWord
 * needs LoadFromStream first, since it numbers members by AllWords. SelectPartsOfSpeech builds its
 * selection from whatever AddSynset has gathered.
 */
#include "thesaurus/Synset.h"

#include <algorithm>

#include "thesaurus/SynsetText.h"
#include "thesaurus/ThesaurusItems.h"
#include "thesaurus/WWError.h"
#include "thesaurus/WordMorpher.h"

namespace lexi {

namespace synset_record {

uint32_t Read24(const uint8_t* p) { return p[0] | (p[1] << 8) | (static_cast<uint32_t>(p[2]) << 16); }

std::vector<std::string> SplitMembers(std::string_view members) {
  std::vector<std::string> words;
  size_t start = 0;
  // start <= size lets the piece after the last space be taken; repeated spaces give empty pieces,
  // which are skipped, and ';' inside a member stands for a space: "ice;cream  dog" gives {"ice
  // cream", "dog"}.
  while (start <= members.size()) {
    size_t space = members.find(' ', start);
    if (space == std::string_view::npos) space = members.size();
    if (space > start) {
      std::string w(members.substr(start, space - start));
      std::replace(w.begin(), w.end(), ';', ' ');
      words.push_back(std::move(w));
    }
    start = space + 1;
  }
  return words;
}

}  // namespace synset_record

void TSynset::LoadFromStream(std::span<const uint8_t> record) {
  record = record.first(std::min(record.size(), kMaxSynsetRecord));
  SynsetHeader header = DecodeSynsetHeader(record);
  // The header's length is found by coding it again; after it come three bytes of target offset
  // for each pointer.
  const size_t headerLength = EncodeSynsetHeader(header.types, header.pairs).size();
  const size_t targetsEnd = headerLength + 3 * header.types.size();
  if (targetsEnd > record.size()) throw EWWError("Invalid database pointer");
  Pointers.clear();
  for (size_t i = 0; i < header.types.size(); ++i)
    Pointers.push_back({header.types[i], synset_record::Read24(record.data() + headerLength + 3 * i),
                        header.pairs[2 * i], header.pairs[2 * i + 1]});

  const std::string text = UnpackSynsetString(record.subspan(targetsEnd));
  // Members and gloss split at the first " ;": "dog domestic;dog ;a pet " gives gloss "a pet" once
  // one trailing space goes.
  const size_t split = text.find(" ;");
  std::string_view members = std::string_view(text).substr(0, split);
  Gloss = split == std::string::npos ? std::string() : text.substr(split + 2);
  if (!Gloss.empty() && Gloss.back() == ' ') Gloss.pop_back();
  Words = synset_record::SplitMembers(members);
  AllWords = Words;
  if (Gloss.empty()) {
    for (const std::string& w : Words) Gloss += (Gloss.empty() ? "" : ", ") + w;
  }
  Word.clear();
}

void TSynset::SelectWord(std::string_view key) {
  Word.clear();
  auto it = std::find_if(Words.begin(), Words.end(), [&](const std::string& w) { return NormalizeLookupWord(w) == key; });
  if (it == Words.end()) return;
  const auto member = std::find(AllWords.begin(), AllWords.end(), *it);
  // Member numbers are 1-based places in AllWords; a pointer with sourceWord 0 belongs to the
  // whole synset and is kept.
  const auto number = static_cast<uint8_t>(member - AllWords.begin() + 1);
  Word = *it;
  Words.erase(it);
  std::erase_if(Pointers, [&](const TSynsetPointer& p) { return p.sourceWord != 0 && p.sourceWord != number; });
}

void TWordLookup::AddSynset(std::unique_ptr<TSynset> s) {
  if (results_.empty()) {
    results_.push_back(std::move(s));
    return;
  }
  int a = -1;
  bool placed = false;
  // Scanning from the back, s goes after the latest item with a lower part of speech, or with the
  // same one and the same Word. Example with noun 0 and verb 1: adding noun "dog" to [noun dog,
  // noun cat, verb dog] inserts it at index 1.
  for (int i = static_cast<int>(results_.size()) - 1; i >= 0; --i) {
    const TSynset& item = *results_[static_cast<size_t>(i)];
    if (item.Offset == s->Offset && s->Offset != -1) return;  // a duplicate: freed with `s`
    // The scan continues after placing only to catch a duplicate offset.
    if (placed) continue;
    if (item.PartOfSpeech > s->PartOfSpeech) continue;
    if (item.PartOfSpeech == s->PartOfSpeech && item.Word != s->Word) {
      if (a == -1) a = i;
      continue;
    }
    a = i;
    placed = true;
  }
  if (s->PartOfSpeech < results_.front()->PartOfSpeech)
    results_.insert(results_.begin(), std::move(s));
  else if (a == -1)
    results_.push_back(std::move(s));
  else
    results_.insert(results_.begin() + a + 1, std::move(s));
}

void TWordLookup::SelectPartsOfSpeech(unsigned posSet) {
  selection_ = Selection{};
  selection_.partsOfSpeech = 0;
  for (const auto& s : results_) {
    if (!(posSet & (1u << s->PartOfSpeech))) continue;
    selection_.synsets.push_back(s.get());
    for (const std::string& w : s->Words) {
      auto at = std::lower_bound(selection_.words.begin(), selection_.words.end(), w);
      if (at == selection_.words.end() || *at != w) selection_.words.insert(at, w);
    }
    for (const TSynsetPointer& p : s->Pointers)
      if (p.type < 16) selection_.pointerTypes = static_cast<uint16_t>(selection_.pointerTypes | (1u << p.type));
    selection_.partsOfSpeech |= 1u << s->PartOfSpeech;
  }
  selection_.current = -1;
}

void TWordLookup::Clear() {
  results_.clear();
  selection_ = Selection{};
}

}  // namespace lexi
