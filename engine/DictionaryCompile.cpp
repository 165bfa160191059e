// CompiledDictionary::CompileDictionaries: the tree and the exclusion list
// flattened into the look-up lists.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>

#include "engine/CompiledDictionary.h"
#include "engine/DictionaryInfo.h"
#include "platform/Cp1252.h"
#include "platform/PathLookup.h"
#include "platform/TextFile.h"

namespace lexi {
namespace dictcompile {

// A tree line counts as an entry when its text holds " (", the opener of a weight, and as a
// category line otherwise: "DOG (2)" is an entry, "ANIMALS" a category.
bool IsEntryText(std::string_view text) { return text.find(" (") != std::string_view::npos; }

// While compiling, an InclusionList item's slot 2 holds 1 + the position of
// the dictionary line it came from in the compiled tree (0: none), so that
// the list of overlaps can name that line.
constexpr int kSourceLineSlot = 2;

void SetSourceLine(FastStringList& list, int item, size_t line) {
  // The value is stored as line + 1, so 0 stays free for "no source line"; CheckOverlaps subtracts
  // the 1 again. Tree index 0 is stored as 1.
  list.SetValue(item, kSourceLineSlot, static_cast<double>(line) + 1);
}

// The full path ("\A\B\C") of every line of the flattened tree.
std::vector<std::string> LinePaths(const std::vector<DictionaryItem>& tree) {
  // levels[d] holds the path down to depth d; each item overwrites its own depth and drops the
  // deeper ones. Items A(0), B(1), C(1) give "\A", "\A\B", "\A\C".
  std::vector<std::string> paths;
  paths.reserve(tree.size());
  std::vector<std::string> levels;  // the path up to each level
  for (const DictionaryItem& item : tree) {
    // The level is clamped to 0..levels.size(), so a line more than one level deeper than the line
    // before it is treated as exactly one level deeper.
    const size_t level = static_cast<size_t>(std::max(0, std::min(item.Level, static_cast<int>(levels.size()))));
    levels.resize(level + 1);
    levels[level] = (level ? levels[level - 1] : std::string()) + '\\' + item.Text;
    paths.push_back(levels[level]);
  }
  return paths;
}

// An entry as the words it is matched against are cut: each of its words
// ("_" joins the words of a phrase) without the apostrophes and hyphens at
// its ends, so "'TIS" matches the word the text "'tis" gives. A word that
// holds no letter (or digit when numbers are accepted) stays as written: a
// pattern such as "*-" is not widened to "*".
std::string TrimEntryWords(std::string_view entry, const CharSet& core) {
  // Each piece between '_' bars is narrowed by TrimWordRun. An empty piece, or one for which
  // TrimWordRun reports false, is copied whole. Every bar is written back, so "A__B" keeps its
  // empty middle piece. The loop returns once the last piece, the one with no bar after it, is
  // appended.
  std::string out;
  out.reserve(entry.size());
  size_t from = 0;
  for (;;) {
    const size_t bar = std::min(entry.find('_', from), entry.size());
    size_t start = from, end = bar;
    if (start == end || !TrimWordRun(core, entry.data(), start, end)) start = from, end = bar;
    out.append(entry.substr(start, end - start));
    if (bar == entry.size()) return out;
    out += '_';
    from = bar + 1;
  }
}

// Keeps the text before the first " (": "DOG (2)" gives "DOG". Text without " (" is returned
// whole.
std::string CutBeforeWeight(std::string_view text) {
  const size_t open = text.find(" (");
  return std::string(open == std::string_view::npos ? text : text.substr(0, open));
}

// A weight as written in the dictionary: a decimal number with "." or ","
// as the decimal separator; finite.
bool ParseWeight(std::string_view text, double& weight) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // Spaces at both ends are dropped first, so a weight that holds only spaces is rejected.
  if (text.empty()) return false;
  std::string s(text);
  // A comma becomes a dot before the character check, so "2,5" parses as 2.5. Only digits, signs,
  // dots and e/E pass, so "abc", "inf" and "nan" are refused here.
  for (char& c : s) {
    if (c == ',') c = '.';
    const bool ok = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
    if (!ok) return false;
  }
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  // strtod must consume the whole string, so "1.5.2" is refused. The isfinite check also refuses
  // an overflowing value such as "1e999".
  if (end != s.c_str() + s.size() || !std::isfinite(v)) return false;
  weight = v;
  return true;
}

// Categories longer than 80 characters are shown by their last 84
// characters (all of them when there are fewer).
std::string ShortenCategory(std::string category) {
  // Only categories over 80 characters change. An 81-character one becomes "..." plus all 81
  // characters, because 81 is not over 84. A 100-character one becomes "..." plus its last 84
  // characters, 87 in all.
  if (category.size() > 80) category = "..." + category.substr(category.size() > 84 ? category.size() - 84 : 0);
  return category;
}

// An empty stored path is false. The path is looked up ignoring letter case and must name a
// regular file; a file-system error also yields false.
bool FileExists(const std::string& stored) {
  if (stored.empty()) return false;
  auto found = FindPathNoCase(stored);
  std::error_code ec;
  return found && std::filesystem::is_regular_file(*found, ec);
}

// Joins the first count fields with backslashes and no leading one: {"A","B","C"} with count 2
// gives "A\B". count must not exceed fields.size().
std::string JoinPath(const std::vector<std::string>& fields, size_t count) {
  std::string out;
  for (size_t k = 0; k < count; ++k) {
    if (k) out += '\\';
    out += fields[k];
  }
  return out;
}

// The lines of mode "Up to level" under "Select items": the checked lines
// and every category line above one, less the category lines without any
// entry line below them.
std::vector<const DictionaryItem*> CheckedLinesWithEntries(const std::vector<DictionaryItem>& tree) {
  // First pass: a line is picked when it is checked, or when the next tree line is deeper, that
  // is, when it has children.
  std::vector<const DictionaryItem*> picked;
  for (size_t k = 0; k < tree.size(); ++k) {
    const bool hasChildren = k + 1 < tree.size() && tree[k + 1].Level > tree[k].Level;
    if (tree[k].Checked || hasChildren) picked.push_back(&tree[k]);
  }
  // Category lines without any entry line below them are dropped.
  std::vector<bool> keep(picked.size(), true);
  // A stack of the picked category lines still open. Closing one keeps it only if an entry lay
  // below it, and passes that fact up to its parent. Entry lines are always kept.
  std::vector<std::pair<size_t, bool>> open;  // (picked index, has an entry below)
  auto closeTop = [&]() {
    const auto [i, has] = open.back();
    open.pop_back();
    keep[i] = has;
    if (has && !open.empty()) open.back().second = true;
  };
  for (size_t i = 0; i < picked.size(); ++i) {
    while (!open.empty() && picked[open.back().first]->Level >= picked[i]->Level) closeTop();
    if (IsEntryText(picked[i]->Text)) {
      if (!open.empty()) open.back().second = true;
    } else {
      open.emplace_back(i, false);
    }
  }
  while (!open.empty()) closeTop();
  std::vector<const DictionaryItem*> lines;
  for (size_t i = 0; i < picked.size(); ++i)
    if (keep[i]) lines.push_back(picked[i]);
  return lines;
}

// The pointers point into tree and stay valid only while tree is unchanged.
std::vector<const DictionaryItem*> AllLines(const std::vector<DictionaryItem>& tree) {
  std::vector<const DictionaryItem*> lines;
  for (const DictionaryItem& item : tree) lines.push_back(&item);
  return lines;
}

}  // namespace dictcompile

void CompiledDictionary::AddKeyword(FastStringList& KeywordFreqList, const std::string& key) const {
  // Each key is added once. Slot 5 records how many keys existed before it, which is its order of
  // first appearance: the first key gets 0 and the second 1, whatever its sorted position.
  if (KeywordFreqList.IndexOf(key) >= 0) return;
  const int before = KeywordFreqList.Count();
  const int i = KeywordFreqList.Add(key);
  KeywordFreqList.SetValue(i, 5, before);
}

void CompiledDictionary::LoadExclusionList(const AnalysisOptions& options, const CompileHooks& hooks,
                                           const CharSet& wordCore, CompileResult& result) {
  using namespace dictcompile;
  // The list is made sorted with duplicates ignored before any line is added, so a word listed
  // twice is kept once.
  ExclusionList.ClearStats();
  ExclusionList.SetSorted(true);
  ExclusionList.SetDuplicates(Duplicates::Ignore);
  if (options.ExclusionActive) {
    if (FileExists(options.ExclusionL)) {
      // The hook writes the list being edited to its file before the file is read back here.
      if (hooks.SaveExclusionList) hooks.SaveExclusionList();
      std::vector<std::string> lines;
      try {
        lines = ReadTextLines(*FindPathNoCase(options.ExclusionL));
      } catch (const FileError&) {
        lines.clear();
      }
      ExclusionList.BeginCounting();
      // Each line is trimmed and case-normalised the way dictionary entries are (see addEntry), so
      // an exclusion word and an entry of the same spelling give the same key.
      for (const std::string& line : lines) ExclusionList.Add(NormalizeCase(TrimEntryWords(line, wordCore)));
      ExclusionList.EndCounting();
    } else {
      // A missing or unreadable file only reports, through the result, that the option should be
      // unchecked. The compile goes on.
      result.UncheckExclusionActive = true;
    }
  }
}

void CompiledDictionary::ClearCompiledLists(FastStringList& KeywordFreqList) {
  InclusionList.ClearItems();
  // The inclusion list starts unsorted and accepts duplicates, so entries are appended in tree
  // order. It is sorted only after both passes, and the overlap check needs that sorted order.
  InclusionList.SetSorted(false);
  InclusionList.SetDuplicates(Duplicates::Accept);
  CategoryNames.ClearItems();
  CategoryNames.SetSorted(false);
  CategoryNames.SetDuplicates(Duplicates::Accept);
  RuleList.clear();
  ruleTerms_.clear();
  ruleTermsFor_ = -1;
  KeywordFreqList.ClearStats();
  // Keywords live in a sorted list that ignores duplicates, which is what AddKeyword's IndexOf
  // check and slot 5 rely on.
  KeywordFreqList.SetSorted(true);
  KeywordFreqList.SetDuplicates(Duplicates::Ignore);
  Inclusion.Clear();
  Exclusion.Clear();
  OverlapList.clear();
}

void CompiledDictionary::AddCategoryNamesAsEntries(const std::vector<DictionaryItem>& tree,
                                                   const std::vector<const DictionaryItem*>& lines, int levels,
                                                   bool collapse, FastStringList& KeywordFreqList) {
  using namespace dictcompile;
  std::vector<std::string> fields;
  for (const DictionaryItem* line : lines) {
    // fields is updated for every line, entries included, so each later line sees the right
    // ancestors. Only category lines go on past the IsEntryText check.
    const size_t n = static_cast<size_t>(std::max(0, std::min(line->Level, static_cast<int>(fields.size())))) + 1;
    fields.resize(n);
    fields[n - 1] = line->Text;
    if (IsEntryText(line->Text)) continue;
    const std::string name = NormalizeCase(line->Text);
    // A category name that is already in the list, whether as an entry or as an earlier category,
    // is not added again.
    if (InclusionList.IndexOf(name) >= 0) continue;
    // The category is cut at the chosen depth. With levels 2, a category line at depth 3 (n = 3)
    // gives "A\B" with collapse, or "B" without.
    const size_t i = std::min(n, static_cast<size_t>(levels));
    std::string category = ShortenCategory(collapse ? JoinPath(fields, i) : fields[i - 1]);
    if (!category.empty() && category.back() == '\\') category.pop_back();
    const std::string key = CategoryKey(category);
    const int at = InclusionList.Add(name);
    InclusionList.SetValue(at, 1, 1.0);
    SetSourceLine(InclusionList, at, static_cast<size_t>(line - tree.data()));
    InclusionList.SetItemText(at, key);
    AddKeyword(KeywordFreqList, key);
  }
}

void CompiledDictionary::CheckOverlaps(const std::vector<DictionaryItem>& tree, UiServices& ui,
                                       CompileResult& result) {
  // The list is sorted by now, so equal strings are adjacent. Each run of two or more is one
  // overlap group. With overlaps off, an entry written twice under the same category also forms a
  // group.
  int groups = 0;
  std::vector<OverlapRow> listed;
  std::vector<std::string> paths;  // made once, when there is an overlap
  for (int i = 0; i < InclusionList.Count();) {
    int j = i + 1;
    while (j < InclusionList.Count() && InclusionList.Strings(j) == InclusionList.Strings(i)) ++j;
    if (j - i > 1) {
      ++groups;
      // The paths of all tree lines are built only once, and only when a first group is found.
      if (paths.empty()) paths = dictcompile::LinePaths(tree);
      for (int k = i; k < j; ++k) {
        std::string category = InclusionList.GetItemText(k);
        std::replace(category.begin(), category.end(), '\\', '/');
        // Slot 2 holds line + 1. A 0 there, as for a category name added without a source line,
        // gives an empty path.
        const auto line = static_cast<size_t>(InclusionList.GetValue(k, dictcompile::kSourceLineSlot));
        listed.push_back({InclusionList.Strings(k), std::move(category),
                          line >= 1 && line <= paths.size() ? paths[line - 1] : std::string()});
      }
    }
    i = j;
  }
  result.Overlaps = groups;
  if (groups > 0) {
    const AnsweringUser answering(ui);
    // The button index decides the outcome. 0 cancels the run, 1 cancels it and keeps the listed
    // rows for review, and 2 allows overlaps from now on.
    const int choice = ui.ChooseButton(kOverlapsCaption, std::to_string(groups) + " overlap(s) in dictionary.",
                                       {kCancelAnalysis, kCancelAndReview, kEnableOverlap});
    if (choice == 2) {
      // Setting Overlap makes CompileDictionaries remove the true duplicates afterwards.
      Overlap = true;
      result.CheckOverlap = true;
    } else {
      ui.SetStopRequested(true);
      result.Cancelled = true;
      // The window lists them once the run has unwound.
      if (choice == 1) result.OverlapRows = std::move(listed);
      result.ShowFirstPage = true;
    }
  }
}

void CompiledDictionary::IndexRuleTerms(const std::vector<DictionaryItem>& tree) {
  using namespace dictcompile;
  // Each (entry, term) pair goes into CategoryNames at most once, however many rules or categories
  // produce it.
  std::set<std::pair<std::string, std::string>> indexed;
  auto addName = [&](const std::string& entry, const std::string& term) {
    if (!indexed.emplace(entry, term).second) return;
    const int i = CategoryNames.Add(entry);
    CategoryNames.SetItemText(i, term);
  };
  std::set<std::string> named;  // "#" + category, case-normalised, spaces as "_"
  for (const RuleInfo& rule : RuleList) {
    // Term3 is read only when the rule has a connector. Empty terms are skipped.
    for (const std::string* term : {&rule.Term1, &rule.Term2, rule.Connector ? &rule.Term3 : nullptr}) {
      if (!term || term->empty()) continue;
      if ((*term)[0] == '#') {
        // A "#" term names a category. It is kept case-normalised, with spaces as "_", so it can
        // be matched against the tree's category lines below.
        named.insert(NormalizeCase(SpacesToUnderscores(*term)));
        continue;
      }
      const std::string word = NormalizeCase(*term);
      addName(word, *term);
      // A plain rule word that is not already an entry is added with weight 1 and category "@@",
      // so the word is looked up during matching.
      if (InclusionList.IndexOf(word) < 0) {
        const int i = InclusionList.Add(word);
        InclusionList.SetValue(i, 1, 1.0);
        InclusionList.SetItemText(i, "@@");
      }
    }
  }
  for (size_t k = 0; k < tree.size(); ++k) {
    const DictionaryItem& item = tree[k];
    if (IsEntryText(item.Text)) continue;
    // A category "Big Cats" becomes "#Big_Cats", normalised the same way as a rule term "#Big
    // Cats", so the two meet in the set.
    const std::string term = NormalizeCase("#" + SpacesToUnderscores(item.Text));
    if (!named.count(term)) continue;
    // Rows of this category carry the term as the rules write it.
    for (size_t d = k + 1; d < tree.size() && tree[d].Level > item.Level; ++d) {
      if (!tree[d].Text.empty() && tree[d].Text[0] == '@') continue;
      addName(NormalizeCase(CutBeforeWeight(tree[d].Text)), term);
    }
  }
  // The list is sorted only after all pairs are added.
  CategoryNames.SetSorted(true);
}

void CompiledDictionary::RemoveTrueDuplicates() {
  // The loop walks backwards, so Delete(i) never moves an item that is still to be visited. Only
  // neighbours are compared: one text with categories in the order A, B, A keeps all three items.
  for (int i = InclusionList.Count() - 1; i > 0; --i)
    if (InclusionList.Strings(i) == InclusionList.Strings(i - 1) &&
        InclusionList.GetItemText(i) == InclusionList.GetItemText(i - 1))
      InclusionList.Delete(i);
}

CompileResult CompiledDictionary::CompileDictionaries(const AnalysisOptions& options,
                                                      const std::vector<DictionaryItem>& tree,
                                                      const CompileHooks& hooks, Tokenizer& tokenizer,
                                                      FastStringList& KeywordFreqList, UiServices& ui) {
  using namespace dictcompile;
  CompileResult result;
  // ui_ and the incremented CompileSerial are set before anything else. LoadDictionaryTree also
  // increments the serial when it drops the compiled lists.
  ui_ = &ui;
  ++CompileSerial;

  // 1. Options.
  upperCase_ = !options.CaseSensitive;
  const bool collapse = options.Collapse;
  // levels is at least 1, so the category index i below is never 0 and fields[i - 1] is valid.
  const int levels = std::max(1, options.IncludeLevel);
  const bool canSelect = options.CanSelect;
  const bool catOnly = options.CatOnly;
  const bool asShown = options.AsShown == 1;
  const bool excludeCName = options.ExcludeCName;
  Overlap = options.Overlap;
  bool substitution = options.SubstitutionActive;
  // Status text and progress appear only for trees of more than 1000 lines.
  const bool showStatus = tree.size() > 1000;
  auto status = [&](const char* text) {
    if (showStatus) ui.SetStatusText(text);
  };

  // 2. The dictionary file: saved first; a missing one turns categorization off.
  if (substitution) {
    // A dictionary file that cannot be found turns categorisation off for this run and reports it
    // through the result. An existing file is first saved through the hook.
    if (!FileExists(options.ChangeL)) {
      substitution = false;
      result.UncheckSubstitutionActive = true;
    } else if (hooks.SaveCategoryTree) {
      hooks.SaveCategoryTree();
    }
  }

  // 3. Character sets.
  tokenizer.SetValidCharSet(options.ValidChar2);
  tokenizer.SetAsciiWordSet(options.ProcessNumeric);
  // The word character sets are composed before the exclusion list is loaded, because the list's
  // trimming reads WordCoreSet.
  tokenizer.ComposeWordCharSet();

  // 4. Exclusion list.
  LoadExclusionList(options, hooks, tokenizer.WordCoreSet, result);

  // 5. Empty lists.
  ClearCompiledLists(KeywordFreqList);
  status("Creating linked list");

  // 6. One entry of the dictionary under its category.
  auto addEntry = [&](const std::string& itemText, const std::string& categoryText, size_t line) {
    // The weight is the text between " (" and the next ')', or to the end when no ')' follows.
    // "CAT (2,5)" gives 2.5. "CAT (x)" shows a warning and keeps 1.
    double weight = 1;
    const size_t open = itemText.find(" (");
    if (open != std::string::npos) {
      const size_t close = itemText.find(')', open + 2);
      const std::string_view number =
          std::string_view(itemText).substr(open + 2, close == std::string::npos ? std::string::npos : close - open - 2);
      if (!ParseWeight(number, weight)) {
        const AnsweringUser answering(ui);
        ui.ShowWarning("Invalid weight for " + itemText + " in " + categoryText);
        weight = 1;
      }
    }
    const std::string entry = CutBeforeWeight(itemText);
    const std::string key = CategoryKey(ShortenCategory(categoryText));
    std::string text;
    // A line starting with '@' is a rule. It is parsed into RuleList, and its text before " [" is
    // stored case-normalised but untrimmed. Any other entry has its words trimmed first.
    if (!entry.empty() && entry[0] == '@') {
      ParseRule(entry);
      const size_t cut = entry.find(" [");
      text = NormalizeCase(cut == std::string::npos ? std::string_view(entry) : std::string_view(entry).substr(0, cut));
    } else {
      text = NormalizeCase(TrimEntryWords(entry, tokenizer.WordCoreSet));
    }
    // Each entry fills three values: slot 1 holds the weight, slot 2 the source line + 1, and the
    // item text the category key.
    const int i = InclusionList.Add(std::move(text));
    InclusionList.SetValue(i, 1, weight);
    dictcompile::SetSourceLine(InclusionList, i, line);
    InclusionList.SetItemText(i, key);
    AddKeyword(KeywordFreqList, key);
  };
  // Without a lock hook, no category is locked.
  auto isLocked = [&](const std::string& path) { return hooks.IsCategoryLocked && hooks.IsCategoryLocked(path); };
  auto progress = [&](size_t k) {
    // Progress is updated once every 256 lines, and only when status is shown.
    if (showStatus && k % 256 == 0) ui.ShowProgress(100.0 * static_cast<double>(k) / static_cast<double>(tree.size()));
  };

  // The lines of mode "Up to level" (also read by the second pass).
  std::vector<const DictionaryItem*> lines;

  if (substitution && asShown) {
    // 7. The tree as displayed.
    std::vector<std::string> text;     // text of the current item at each level
    // text, displayed and expanded hold, for each depth, the current ancestor. A line is displayed
    // when it is at the top level or its parent is both displayed and expanded.
    std::vector<bool> displayed;       // all its ancestors expanded
    std::vector<bool> expanded;
    auto fullPath = [&](size_t level) {
      std::string p;
      for (size_t k = 0; k <= level; ++k) p += '\\' + text[k];
      return p;
    };
    int lockedLevel = -1;
    std::string lockedPath, lockedText;
    for (size_t k = 0; k < tree.size(); ++k) {
      progress(k);
      const DictionaryItem& item = tree[k];
      const size_t level = static_cast<size_t>(std::max(0, std::min(item.Level, static_cast<int>(text.size()))));
      text.resize(level + 1);
      displayed.resize(level + 1);
      expanded.resize(level + 1);
      text[level] = item.Text;
      expanded[level] = item.Expanded;
      // For example, a collapsed top-level A is displayed, but its child B gets displayed =
      // displayed[0] && expanded[0], which is false.
      displayed[level] = level == 0 || (displayed[level - 1] && expanded[level - 1]);
      // A line at or above the locked category's depth ends the lock.
      if (lockedLevel >= 0 && static_cast<int>(level) <= lockedLevel) lockedLevel = -1;
      // Unchecked lines are skipped only after the per-level state is updated. An unchecked
      // category therefore cannot become locked, but its checked entries still count.
      if (canSelect && !item.Checked) continue;
      if (!IsEntryText(item.Text)) {
        // Inside a locked category, deeper category lines are not tested again. All their entries
        // fall into the outer locked category.
        if (lockedLevel < 0) {
          const std::string path = fullPath(level);
          if (isLocked(path)) {
            lockedLevel = static_cast<int>(level);
            lockedPath = path;
            lockedText = item.Text;
          }
        }
        continue;
      }
      std::string category;
      if (lockedLevel >= 0) {
        category = collapse ? lockedPath : lockedText;
      } else if (displayed[level]) {
        const std::string entry = CutBeforeWeight(item.Text);
        category = collapse ? (level ? fullPath(level - 1) : std::string()) + '\\' + entry : entry;
      } else {
        // The nearest displayed ancestor (a top-level item always is).
        size_t anc = level - 1;
        while (anc > 0 && !displayed[anc]) --anc;
        // A hidden entry counts under its nearest displayed ancestor. Level 0 is always displayed,
        // so the loop ends there at the latest.
        category = collapse ? fullPath(anc) : text[anc];
      }
      addEntry(item.Text, category, k);
    }
  } else if (substitution) {
    // 8. Lines up to the chosen level.
    lines = canSelect ? dictcompile::CheckedLinesWithEntries(tree) : dictcompile::AllLines(tree);

    std::vector<std::string> fields;
    int lockedLevel = -1;
    std::string lockedPath, lockedLast;
    for (size_t k = 0; k < lines.size(); ++k) {
      progress(k);
      const DictionaryItem& line = *lines[k];
      const size_t n = static_cast<size_t>(std::max(0, std::min(line.Level, static_cast<int>(fields.size())))) + 1;
      fields.resize(n);
      fields[n - 1] = line.Text;
      if (lockedLevel >= 0 && static_cast<int>(n - 1) <= lockedLevel) lockedLevel = -1;
      if (!IsEntryText(line.Text)) {
        if (lockedLevel < 0) {
          // The path tested for a lock starts with '\', the same form as fullPath in the displayed
          // mode.
          const std::string path = '\\' + JoinPath(fields, n);
          if (isLocked(path)) {
            lockedLevel = static_cast<int>(n - 1);
            lockedPath = path;
            lockedLast = line.Text;
          }
        }
        continue;
      }
      std::string category;
      if (lockedLevel >= 0) {
        category = collapse ? lockedPath : lockedLast;
      } else {
        // The category is cut at the chosen depth. With catOnly and levels 3, a line under "A\B\X
        // (1)" steps back past the entry field to "A\B".
        size_t i = std::min(n, static_cast<size_t>(levels));
        if (catOnly && levels > 1)
          while (i > 1 && IsEntryText(fields[i - 1])) --i;
        // CutBeforeWeight drops a weight that ends the category text: "A\B\X (1)" becomes "A\B\X".
        category = CutBeforeWeight(collapse ? JoinPath(fields, i) : fields[i - 1]);
      }
      addEntry(line.Text, category, static_cast<size_t>(lines[k] - tree.data()));
    }

    // Second pass: a word equal to a category name counts in that category.
    if (!excludeCName && levels > 1) {
      status("Copying inclusion list");
      status("Adding category names");
      // This runs only with more than one level and with category names not excluded. The second
      // status text replaces the first at once.
      AddCategoryNamesAsEntries(tree, lines, levels, collapse, KeywordFreqList);
    }
  }

  // 9. Sorted lists.
  InclusionList.SetSorted(true);

  // 10. Overlaps.
  if (!Overlap) CheckOverlaps(tree, ui, result);

  // 11. Rules: the term index.
  if (!RuleList.empty()) {
    status("Creating rules");
    IndexRuleTerms(tree);
  }

  // 12. With overlaps allowed, true duplicates (same text, same category) go.
  if (Overlap) RemoveTrueDuplicates();

  // 13. Done.
  if (showStatus) {
    ui.ShowProgress(0);
    ui.SetStatusText("");
  }
  ui.ProcessEvents();
  return result;
}

CompileResult CompiledDictionary::CompileDictionaries(const AnalysisOptions& options, CategoryTree& tree,
                                                      const TDictInfo& info,
                                                      const std::vector<std::string>* exclusionLines,
                                                      Tokenizer& tokenizer, FastStringList& KeywordFreqList,
                                                      UiServices& ui) {
  // The walk reads a flat record per item; the tree itself stays the one
  // the window shows and is saved as it stands.
  std::vector<DictionaryItem> items;
  // Each item's text, level, checked and expanded state is copied, in tree order.
  items.reserve(tree.Count());
  for (const CategoryItem* item : tree.Items())
    items.push_back({item->Text(), item->Level(), item->Checked(), item->Expanded()});

  CompileHooks hooks;
  // The hooks capture tree, info, options and exclusionLines by reference. They are valid only
  // during this call, inside which the compile runs.
  hooks.IsCategoryLocked = [&info](const std::string& path) { return info.IsCategoryLocked(MarkKey(path)); };
  hooks.SaveCategoryTree = [&tree, &options] {
    // The tree is written only when its dictionary file can be found, and then only if
    // SaveCategoryTreeIfChanged finds a reason to save.
    if (auto file = FindDictionaryFile(options.ChangeL)) SaveCategoryTreeIfChanged(tree, *file);
  };
  if (exclusionLines) {
    // The exclusion list is saved only when the caller passes its lines; otherwise the hook stays
    // empty and LoadExclusionList skips it.
    hooks.SaveExclusionList = [exclusionLines, &options] {
      if (auto file = FindDictionaryFile(options.ExclusionL)) SaveExclusionFile(*file, *exclusionLines);
    };
  }
  return CompileDictionaries(options, items, hooks, tokenizer, KeywordFreqList, ui);
}

bool LoadDictionaryTree(CategoryTree& tree, AnalysisOptions& options, bool makeBackup, UiServices& ui,
                        CompiledDictionary& compiled) {
  // A missing file leaves the tree, and so the compiled lists, as they were.
  const bool exists = FindDictionaryFile(options.ChangeL).has_value();
  const bool loaded = LoadDictionaryTree(tree, options, makeBackup, ui);
  // When a file was found, the compiled lists are dropped even if its load then failed, and the
  // serial is increased.
  if (exists) {
    compiled.InclusionList.ClearItems();
    compiled.InclusionList.SetSorted(false);
    compiled.Inclusion.Clear();  // its per-word results point into the old list
    ++compiled.CompileSerial;
  }
  return loaded;
}

void CompiledExclusionMatcher::SetEntries(const std::vector<std::string>& entries) {
  FastStringList& list = compiled_.ExclusionList;
  list.ClearStats();
  list.SetSorted(true);
  list.SetDuplicates(Duplicates::Ignore);
  list.BeginCounting();
  // Entries are upper-cased in cp1252 unless matching is case-sensitive, then added to the sorted,
  // duplicate-free list. PrepareExclusionMatchLists runs only after all of them are in.
  for (const std::string& entry : entries) list.Add(caseSensitive_ ? entry : cp1252::ToUpper(entry));
  list.EndCounting();
  compiled_.PrepareExclusionMatchLists();
}

bool CompiledExclusionMatcher::Matches(std::string_view word) const {
  // The word gets the same case rule as the entries. A non-negative index from FindWord means a
  // match.
  const std::string key = caseSensitive_ ? std::string(word) : cp1252::ToUpper(word);
  return compiled_.FindWord(compiled_.ExclusionList, key, true, true, compiled_.Exclusion) >= 0;
}

}  // namespace lexi
