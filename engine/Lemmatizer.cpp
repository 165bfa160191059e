/*
 * Loads one language's lemmatization data and reduces words with it. The constructor reads the
 * rule file (packed or plain), adds the user's ".lex" exceptions first, then fills the shared
 * Language record from numbered sections: exceptions, two suffix-rule lists and three
 * dictionaries. GetStem looks a word up in the sorted exceptions and lets dictionaries 1 and 3
 * decide whether it may be reduced. It then runs rules A and B in turn through ApplyStemRules,
 * which checks candidates against dictionary 2, and leaves the source of the lemma in LastRule.
 */
#include "engine/Lemmatizer.h"

#include <algorithm>
#include <unordered_set>

#include "platform/Cp1252.h"
#include "platform/PackedList.h"
#include "platform/PathLookup.h"
#include "platform/TextFile.h"

namespace fs = std::filesystem;

namespace lexi {

namespace lemmatizer_detail {

bool LemLineStartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The lines of a rule file. The format is told from the content, never from
// the file's date: a first line that opens a section or holds a web address
// is plain text; otherwise a file that inflates completely is packed; any
// other file is plain (scrambled) text.
std::vector<std::string> ReadRuleFileLines(const std::string& bytes) {
  // Only the first line of the raw bytes decides; "\r" or "\n" ends it, and bytes without either
  // count as one line.
  std::string_view firstLine(bytes);
  firstLine = firstLine.substr(0, firstLine.find_first_of("\r\n"));
  if (LemLineStartsWith(firstLine, "[") || firstLine.find("http:") != std::string_view::npos) return SplitLines(bytes);
  if (auto text = InflateRaw(bytes)) return SplitLines(*text);
  return SplitLines(bytes);
}

}  // namespace lemmatizer_detail

std::string ReverseText(std::string_view s) { return std::string(s.rbegin(), s.rend()); }

std::string DescrambleRuleLine(std::string_view line, long long key) {
  std::string out(line);
  for (size_t j = 0; j < out.size(); ++j) {
    long long c = static_cast<unsigned char>(out[j]);
    // Bytes at or below 30, such as TAB and line ends, stay as they are. Every other byte is
    // shifted down by the key plus its position and wrapped into 224 values, written as 31 upwards
    // except the top value, which becomes a TAB. For example, key 0 at position 0 turns byte 100
    // into (100 - 32) % 224 = 68, written as 99.
    if (c <= 30) continue;
    long long v = (c - key - static_cast<long long>(j) - 32) % 224;
    if (v < 0) v += 224;
    out[j] = v == 223 ? '\t' : static_cast<char>(v + 31);
  }
  return out;
}

void WordDictionary::LoadFile(const fs::path& file) {
  std::string bytes = ReadFileBytes(file);
  std::optional<std::string> inflated = InflateRaw(bytes);
  // Packed and plain files are both accepted; empty lines are skipped, and words are stored
  // lowered so that Contains can compare them with a lowered word.
  for (auto& line : SplitLines(inflated ? *inflated : bytes)) {
    if (!line.empty()) words_.insert(cp1252::ToLower(line));
  }
}

std::string LanguageRuleFileName(std::string_view language) {
  return "Proof/" + std::string(language) + ".lem";
}

TLemmatizer::TLemmatizer(std::string_view ruleFileName, const fs::path& programFolder, UiServices& ui)
    : programFolder_(programFolder), ui_(ui) {
  Loaded = true;
  std::optional<fs::path> rulePath = FindPathNoCase(ruleFileName);
  if (!rulePath) rulePath = FindPathNoCase(programFolder, ruleFileName);
  if (!rulePath || !fs::is_regular_file(*rulePath)) {
    ui_.ShowError("File " + std::string(ruleFileName) + " not found");
    Loaded = false;
    return;
  }

  std::vector<std::string> lines;
  try {
    lines = lemmatizer_detail::ReadRuleFileLines(ReadFileBytes(*rulePath));
  } catch (const FileError& e) {
    ui_.ShowError(e.what());
    Loaded = false;
    return;
  }
  // The same test as ReadRuleFileLines, made on the split lines: any content, packed or not, whose
  // first line neither opens a section nor holds a web address is descrambled, each line with its
  // own 0-based index as key.
  if (!lines.empty() && !lemmatizer_detail::LemLineStartsWith(lines[0], "[") && lines[0].find("http:") == std::string::npos) {
    for (size_t i = 0; i < lines.size(); ++i) lines[i] = DescrambleRuleLine(lines[i], static_cast<long long>(i));
  }

  // The user's exceptions come first and win over the language's own.
  std::unordered_set<std::string> present;
  fs::path lexName = rulePath->filename();
  lexName.replace_extension(".lex");
  // A ".lex" line "word=lemma" adds an exception, and a line without "=" gives an empty lemma;
  // `present` keeps only the first entry of a repeated word, here and in section 1.
  if (auto lexPath = FindPathNoCase(rulePath->parent_path(), lexName.string())) {
    try {
      for (const auto& line : ReadTextLines(*lexPath)) {
        if (line.empty()) continue;
        size_t eq = line.find('=');
        std::string word = line.substr(0, eq);
        std::string lemma = eq == std::string::npos ? std::string() : line.substr(eq + 1);
        if (present.insert(word).second) lang_->exceptions.emplace_back(std::move(word), std::move(lemma));
      }
    } catch (const FileError& e) {
      ui_.ShowError(e.what());
    }
  }

  // When the rule file holds only a download address, the user's exceptions are still sorted so
  // that GetStem's search works, but Loaded stays false. UrlToOpen is set only when the user picks
  // the first button.
  if (!lines.empty() && lines[0].find("http:") != std::string::npos) {
    fs::path withoutExt = *rulePath;
    withoutExt.replace_extension();
    std::string question = cp1252::FromUtf8(withoutExt.string()) + " module not installed!\r\nDo you want to download it?";
    if (ui_.ChooseButton("Not found!", question, {"Yes", "No"}) == 0) UrlToOpen = lines[0];
    Loaded = false;
    std::sort(lang_->exceptions.begin(), lang_->exceptions.end());
    return;
  }

  // Each "[" line opens the next section whatever its text: 1 exceptions, 2 rules A, 3 rules B, 4
  // to 6 dictionaries 1 to 3. Lines before the first section and sections past 6 are ignored.
  int section = 0;
  for (const auto& line : lines) {
    if (lemmatizer_detail::LemLineStartsWith(line, "[")) {
      ++section;
      continue;
    }
    if (line.empty() || section == 0) continue;
    // Lines without "=" are skipped. Suffixes are stored reversed so that ApplyStemRules can
    // compare them with the word's end from its last letter.
    if (section <= 3) {
      size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      std::string left = line.substr(0, eq);
      std::string right = line.substr(eq + 1);
      if (section == 1) {
        if (present.insert(left).second) lang_->exceptions.emplace_back(std::move(left), std::move(right));
      } else {
        (section == 2 ? lang_->rulesA : lang_->rulesB).push_back({ReverseText(left), std::move(right)});
      }
    } else if (section <= 6) {
      int n = section - 4;
      // A dictionary that cannot be found or read clears Loaded, but the remaining lines are still
      // used.
      if (auto file = ResolveProofFile(line)) {
        try {
          lang_->dicts[n].LoadFile(*file);
          lang_->dictLoaded[n] = true;
        } catch (const FileError& e) {
          ui_.ShowError(e.what());
          Loaded = false;
        }
      }
    }
  }
  std::sort(lang_->exceptions.begin(), lang_->exceptions.end());
}

std::optional<fs::path> TLemmatizer::ResolveProofFile(std::string_view name) {
  // The "Proof" folder too may be spelt in any case.
  for (auto found : {FindPathNoCase(name), FindPathNoCase(programFolder_, name),
                     FindPathNoCase(programFolder_, "Proof/" + std::string(name))}) {
    if (found && fs::is_regular_file(*found)) return found;
  }
  ui_.ShowError("File " + std::string(name) + " not found");
  Loaded = false;
  return std::nullopt;
}

std::string TLemmatizer::GetStem(std::string_view word) {
  LastRule = 0;
  // The exception search uses the word as given, so it depends on letter case; the dictionary
  // tests below use the lowered form.
  auto it = std::lower_bound(lang_->exceptions.begin(), lang_->exceptions.end(), word,
                             [](const auto& entry, std::string_view w) { return std::string_view(entry.first) < w; });
  if (it != lang_->exceptions.end() && it->first == word) {
    LastRule = 100;
    return it->second;
  }
  std::string result(word);
  std::string lower = cp1252::ToLower(word);
  // A word found in dictionary 1, or missing from a loaded dictionary 3, is returned unchanged
  // with LastRule 0.
  bool mayReduce = (!lang_->dictLoaded[0] || !InDictionary(1, lower)) && (!lang_->dictLoaded[2] || InDictionary(3, lower));
  if (!mayReduce) return result;
  if (!lang_->rulesA.empty()) result = ApplyStemRules(result, lang_->rulesA);
  if (!lang_->rulesB.empty()) {
    // LastRule names the rule that gave the lemma: rules B finding nothing
    // do not hide the rule A that did.
    const int ruleA = LastRule;
    // Rules B run on the result of rules A, so both lists may shorten the same word.
    result = ApplyStemRules(result, lang_->rulesB);
    if (LastRule == -1 && ruleA > 0) LastRule = ruleA;
  }
  return result;
}

std::string TLemmatizer::ApplyStemRules(const std::string& word, const std::vector<SuffixRule>& rules) {
  const std::string w = cp1252::ToLower(word);
  const size_t n = w.size();
  for (size_t i = 0; i < rules.size(); ++i) {
    LastRule = static_cast<int>(i) + 1;
    const std::string& rev = rules[i].reversedSuffix;
    // A suffix rule fires only when the suffix ends the word and leaves
    // something of it.
    const size_t k = rev.size();
    // The suffix must be strictly shorter than the word. Rules are tried in order, and the first
    // whose candidate passes dictionary 2 wins.
    if (k == 0 || k >= n || !std::equal(rev.begin(), rev.end(), w.rbegin())) continue;
    std::string candidate = w.substr(0, n - k) + rules[i].replacement;
    if (!lang_->dictLoaded[1] || InDictionary(2, candidate)) return cp1252::ToUpper(candidate);
    // A doubled final consonant (RUNNING -> RUNN): retry with one letter less.
    const size_t c = candidate.size();
    // This point is reached only when dictionary 2 is loaded and lacks the candidate. For
    // "running" with suffix "ing" and an empty replacement, the candidate is "runn" (c = 4), so
    // the retry looks up "run".
    if (c > 1 && candidate[c - 1] == candidate[c - 2]) {
      std::string shorter = w.substr(0, c - 1);
      if (InDictionary(2, shorter)) return cp1252::ToUpper(shorter);
    }
  }
  LastRule = -1;
  return word;
}

std::string TLemmatizer::GetStemCase(std::string_view word) {
  std::string upper = cp1252::ToUpper(word);
  if (upper == word) return GetStem(word);
  std::string lemma = cp1252::ToLower(GetStem(upper));
  // Any other word is looked up upper-case, and the lemma is lowered. Its first letter is raised
  // unless the word begins with an ASCII lower-case letter: if GetStem("RUNNING") gives RUN,
  // "Running" gives "Run".
  if (!word.empty() && !lemma.empty() && !(word[0] >= 'a' && word[0] <= 'z'))
    lemma[0] = static_cast<char>(cp1252::ToUpper(static_cast<unsigned char>(lemma[0])));
  return lemma;
}

}  // namespace lexi
