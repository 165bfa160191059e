/*
 * Model of the drag-and-drop editor. DragTreeItems parses the dictionary through a CategoryTree
 * and keeps only its categories, and TargetOfItem turns a tree item's path into a DragTarget. Word
 * sources reach the editor as PackedRows through CopyGridRows, SavedGridRows or
 * DictionaryFileRows, and SortedRowOrder gives them a display order. Moves collect in
 * PendingAssignments, where Move, Undo and UndoHint share one step counter.
 * ApplyPendingAssignments splits the lines by target, writes the exclusion list and the
 * dictionary, and then drops the applied lines through RemoveApplied, whose flags follow the order
 * of Lines().
 */
#include "mainwin/DragDictEditor.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "engine/CategoryTree.h"
#include "engine/CompiledDictionary.h"
#include "engine/DictionaryFiles.h"
#include "engine/Tokenizer.h"
#include "engine/UiHelpers.h"
#include "engine/WordLists.h"
#include "mainwin/CategoryTreeEdit.h"
#include "mainwin/MainSession.h"
#include "platform/TextFile.h"

namespace lexi {

namespace dragdict_detail {

// Depth-first and parent before children, so the output keeps tree order; a null parent reads the
// top-level items. Each recursion level adds one to the level.
void CopyCategories(const CategoryItem* parent, const CategoryTree& tree, int level, std::vector<DragTreeItem>& out) {
  const size_t n = parent ? parent->ChildCount() : tree.TopCount();
  for (size_t i = 0; i < n; ++i) {
    const CategoryItem* item = parent ? parent->Child(i) : tree.Top(i);
    // An entry or a rule, and whatever hangs below it, is not a category.
    if (item->Text().find(" (") != std::string::npos) continue;
    out.push_back(DragTreeItem{level, item->Text(), DragItemKind::Category});
    CopyCategories(item, tree, level + 1, out);
  }
}

// The value a numeric sort reads; nothing for a text that is no number.
std::optional<double> NumberOf(std::string_view view) {
  // The text is copied because strtod needs a terminated string. Trailing "%" and spaces are
  // stripped in any mix, so "12.5 % " is read as "12.5".
  std::string text(view);
  while (!text.empty() && (text.back() == '%' || text.back() == ' ')) text.pop_back();
  const size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return std::nullopt;
  const char* begin = text.c_str() + start;
  char* end = nullptr;
  const double v = std::strtod(begin, &end);
  // The whole rest of the text must be consumed, so "12abc" gives nothing rather than 12.
  if (end == begin || *end != '\0') return std::nullopt;
  return v;
}

// A byte below 0x20 (TAB, CR, LF and the like) cannot stand in a line of
// the dictionary or the exclusion list.
bool HoldsControlByte(std::string_view word) {
  // The unsigned cast keeps cp1252 bytes of 0x80 and above (accented letters) from counting as
  // control bytes.
  return std::any_of(word.begin(), word.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

}  // namespace dragdict_detail

std::vector<DragTreeItem> DragTreeItems(const std::vector<std::string>& dictionaryLines, bool lockInclusion,
                                        bool lockExclusion, const std::string& sourceName) {
  std::vector<DragTreeItem> items;
  if (!lockExclusion) items.push_back(DragTreeItem{1, std::string(kExclusionListItem), DragItemKind::ExclusionList});
  // With the dictionary locked, the function returns before the lines are parsed, so an invalid
  // dictionary cannot throw here.
  if (lockInclusion) return items;
  // The dictionary as the main tree reads it; an invalid one throws.
  CategoryTree tree;
  tree.SetLines(dictionaryLines, sourceName);
  // "<ROOT>" sits at level 1, and the categories start at level 2 below it.
  items.push_back(DragTreeItem{1, std::string(kRootItem), DragItemKind::Root});
  dragdict_detail::CopyCategories(nullptr, tree, 2, items);
  return items;
}

std::string DragTarget::Text() const {
  switch (Kind) {
    case DragItemKind::ExclusionList: return std::string(kExclusionListItem);
    case DragItemKind::Root: return std::string(kRootItem);
    case DragItemKind::Category: return Path;
  }
  // Reached only by a Kind value outside the three enumerators.
  return Path;
}

DragTarget TargetOfItem(DragItemKind kind, std::string_view fullPath) {
  DragTarget t;
  t.Kind = kind;
  if (kind == DragItemKind::Category) {
    // For example, "<ROOT>\A\B" becomes "A\B". A path with no "\" is kept whole.
    const size_t cut = fullPath.find('\\');
    t.Path = std::string(cut == std::string_view::npos ? fullPath : fullPath.substr(cut + 1));
  }
  return t;
}

PackedRow::PackedRow(const std::vector<std::string>& cells) {
  for (const std::string& c : cells) Add(c);
}

size_t PackedRow::CellCount() const {
  // The number of separators plus one; "a\0\0b" holds 3 cells, the middle one empty. The flag
  // tells a row with no cells from a row with one empty cell.
  return empty_ ? 0 : static_cast<size_t>(std::count(text_.begin(), text_.end(), '\0')) + 1;
}

std::string_view PackedRow::Cell(size_t c) const {
  if (empty_) return {};
  std::string_view rest(text_);
  // Skips c separators; when they run out first, the cell does not exist and is returned empty.
  for (; c > 0; --c) {
    const size_t end = rest.find('\0');
    if (end == std::string_view::npos) return {};
    rest.remove_prefix(end + 1);
  }
  return rest.substr(0, rest.find('\0'));
}

std::vector<std::string_view> PackedRow::CellViews() const {
  std::vector<std::string_view> out;
  if (empty_) return out;
  std::string_view rest(text_);
  for (size_t end; (end = rest.find('\0')) != std::string_view::npos; rest.remove_prefix(end + 1))
    out.push_back(rest.substr(0, end));
  out.push_back(rest);
  return out;
}

std::vector<std::string> PackedRow::Cells() const {
  const std::vector<std::string_view> views = CellViews();
  return std::vector<std::string>(views.begin(), views.end());
}

void PackedRow::Add(std::string_view cell) {
  // A separator is written only between cells, never before the first one.
  if (!empty_) text_ += '\0';
  text_ += cell;
  empty_ = false;
}

std::unordered_set<std::string> CategoryNameSet(const std::vector<DragTreeItem>& items) {
  std::unordered_set<std::string> names;
  names.reserve(items.size());
  // Item 0 stays out of the set. With the exclusion list unlocked, that item is "EXCLUSION LIST",
  // so "<ROOT>" enters the set; with it locked, "<ROOT>" is item 0 and stays out.
  for (size_t i = 1; i < items.size(); ++i) names.insert(items[i].Text);
  return names;
}

PackedRows CopyGridRows(const GridSource& source, const std::unordered_set<std::string>& names) {
  const int rows = source.RowCount();
  // At least one column, so every copied row keeps its first cell even when the source reports
  // none.
  const int cols = std::max(source.ColCount(), 1);
  PackedRows out;
  out.reserve(static_cast<size_t>(std::max(rows, 2)));
  for (int r = 0; r < rows; ++r) {
    const std::string first = source.CellText(r, 0);
    // Row 0, the header, is copied unconditionally.
    if (r > 0 && (names.count(first) != 0 || TrimSpaces(first).empty())) continue;
    PackedRow& row = out.emplace_back();
    row.Add(first);
    for (int c = 1; c < cols; ++c) row.Add(source.CellText(r, c));
  }
  while (out.size() < 2) out.emplace_back(std::vector<std::string>(static_cast<size_t>(cols)));
  return out;
}

// The indices are sorted by (row, col) with a stable sort, so cells sharing a place keep their
// file order. A single merge walk then fills each place, and the later duplicate overwrites the
// earlier one. Cells outside the declared rows and columns are consumed without landing anywhere.
PackedRows SavedGridRows(GridFileContents grid) {
  const auto& cells = grid.cells;
  std::vector<size_t> order(cells.size());
  std::iota(order.begin(), order.end(), size_t{0});
  auto place = [&](size_t k) { return std::pair(cells[k].row, cells[k].col); };
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return place(a) < place(b); });
  // There is at least one row even when grid.rows is zero or less.
  PackedRows out(static_cast<size_t>(std::max(grid.rows, 1)));
  size_t k = 0;
  for (int r = 0; r < static_cast<int>(out.size()); ++r)
    for (int c = 0; c < grid.cols; ++c) {
      std::string_view text;
      for (; k < order.size() && place(order[k]) <= std::pair(r, c); ++k)
        if (place(order[k]) == std::pair(r, c)) text = cells[order[k]].text;
      out[static_cast<size_t>(r)].Add(text);
    }
  return out;
}

std::vector<std::vector<std::string>> DictionaryFileRows(const std::vector<std::string>& lines) {
  std::vector<std::vector<std::string>> rows{{"Word", "Path"}};
  std::string names[kRememberedLevels];
  for (const std::string& line : lines) {
    // A line of only TABs gives an empty text; the level is the TAB count plus one.
    const size_t tabs = std::min(line.find_first_not_of('\t'), line.size());
    const int level = static_cast<int>(tabs) + 1;
    const std::string text = line.substr(tabs);
    const size_t paren = text.find('(');
    if (paren == std::string::npos) {
      // A category's name is remembered at its level; names below the tenth level are not kept.
      if (level <= kRememberedLevels) names[level - 1] = text;
      continue;
    }
    std::string path;
    for (int l = 1; l < level && l <= kRememberedLevels; ++l) path += " \\ " + names[l - 1];
    rows.push_back({text.substr(0, paren == 0 ? 0 : paren - 1), std::move(path)});
  }
  return rows;
}

// Returns indices into rows. Every sort is stable, so rows with equal keys keep their original
// order in either direction.
std::vector<size_t> SortedRowOrder(const PackedRows& rows, size_t column, bool alphabetic, bool ascending) {
  std::vector<size_t> order(rows.size());
  std::iota(order.begin(), order.end(), size_t{0});
  auto cell = [&](size_t r) { return rows[r].Cell(column); };
  if (alphabetic) {
    std::vector<std::string> keys(rows.size());
    // Each collation key is built once per row, not once per comparison.
    for (size_t r = 0; r < rows.size(); ++r) AppendCollationKey(keys[r], cell(r));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return ascending ? keys[a] < keys[b] : keys[b] < keys[a]; });
    return order;
  }
  std::vector<std::optional<double>> values(rows.size());
  for (size_t r = 0; r < rows.size(); ++r) values[r] = dragdict_detail::NumberOf(cell(r));
  // Texts that are no number come first, in their order.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const auto& x = values[a];
    const auto& y = values[b];
    // When either value is not a number, a goes before b only if a is a non-number and b is a
    // number. Two non-numbers compare equal, so they lead in both directions.
    if (!x || !y) return !x && y;
    return ascending ? *x < *y : *y < *x;
  });
  return order;
}

// ---- Pending assignments ----

std::string PendingLine::Text() const {
  // For example, step 3 to "A\B" with cells {"BREAD", "12"} gives "3", "A\B", "BREAD" and "12"
  // joined by TABs.
  std::string s = std::to_string(Step) + "\t" + Target.Text();
  for (const std::string& c : Cells) s += "\t" + c;
  return s;
}

void PendingAssignments::Activate() {
  moveStep_ = 0;
  for (const PendingLine& l : lines_) moveStep_ = std::max(moveStep_, l.Step);
}

void PendingAssignments::Move(const DragTarget& target, const std::vector<std::vector<std::string>>& rowsLastFirst) {
  // Every row of one move shares the new step; even an empty move uses up a step.
  ++moveStep_;
  for (const auto& row : rowsLastFirst) lines_.push_back(PendingLine{moveStep_, target, row});
}

std::vector<std::vector<std::string>> PendingAssignments::Undo() {
  std::vector<std::vector<std::string>> rows;
  // The walk runs from the end, so an erase never shifts a line not yet visited. Rows given as 6,
  // 5, 4 were appended in that order and come back as 4, 5, 6.
  for (size_t i = lines_.size(); i-- > 0;) {
    if (lines_[i].Step != moveStep_) continue;
    rows.push_back(std::move(lines_[i].Cells));
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // The step drops by one, so the next Undo takes the move before.
  --moveStep_;
  return rows;
}

std::string PendingAssignments::UndoHint() const {
  std::string hint = "Undo";
  const PendingLine* last = nullptr;
  for (const PendingLine& l : lines_) {
    if (l.Step != moveStep_) continue;
    // A line without cells adds a space followed by an empty word.
    hint += " " + (l.Cells.empty() ? std::string() : l.Cells[0]);
    last = &l;
  }
  // Lines of one step come from one Move call and so share its target; the last line's target
  // stands for all of them.
  if (last) hint += " -> " + last->Target.Text();
  return hint;
}

void PendingAssignments::RemoveApplied(const std::vector<bool>& applied) {
  size_t kept = 0;
  // Compacts in place. Lines past the end of the flags count as unapplied and are kept.
  for (size_t i = 0; i < lines_.size(); ++i)
    if (i >= applied.size() || !applied[i]) {
      if (kept != i) lines_[kept] = std::move(lines_[i]);
      ++kept;
    }
  lines_.resize(kept);
}

std::string QuitQuestion(size_t lines) {
  return "Are you sure you want to quit and lose all " + std::to_string(lines) + " assignments?";
}

ApplyResult ApplyPendingAssignments(PendingAssignments& pending, MainSession& session, CategoryTreeEditor& editor) {
  ApplyResult result;
  const std::vector<PendingLine>& lines = pending.Lines();
  std::vector<bool> applied(lines.size(), false);
  std::vector<std::string> excluded;
  std::vector<size_t> excludedLines;
  std::vector<CategoryTreeEditor::InclusionRequest> included;
  std::vector<size_t> includedLines;
  size_t refused = 0;
  std::string firstRefused;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Spaces become underscores, for example "ICE CREAM" becomes "ICE_CREAM".
    const std::string word = SpacesToUnderscores(lines[i].Cells.empty() ? std::string() : lines[i].Cells[0]);
    if (dragdict_detail::HoldsControlByte(word)) {
      // A TAB or line break would break the file's lines: the line waits.
      if (refused++ == 0) firstRefused = word;
      continue;
    }
    if (lines[i].Target.Kind == DragItemKind::ExclusionList) {
      excluded.push_back(word);
      excludedLines.push_back(i);
    } else {
      // A root target is passed as an empty path, which files the word at the top level.
      included.push_back({word, lines[i].Target.Kind == DragItemKind::Root ? std::string() : lines[i].Target.Path});
      includedLines.push_back(i);
    }
  }
  if (refused > 0) {
    // Control bytes are blanked so that the quoted word shows in one line of the message.
    for (char& c : firstRefused)
      if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    ShowErrorBox(session.Ui, std::to_string(refused) +
                                 " word(s) hold a tab, a line break or another control character and cannot be "
                                 "written to the dictionary or the exclusion list; they stay in the list of moves "
                                 "(the first: \"" + firstRefused + "\").");
  }
  if (!excluded.empty()) {
    try {
      CompiledExclusionMatcher matcher(session.Options.CaseSensitive);
      result.ExclusionLines = AddListToExclusionList(excluded, session.Options.ExclusionL, matcher);
      // Exclusion lines are flagged only when the add returned; after an exception they all stay
      // pending.
      for (const size_t i : excludedLines) applied[i] = true;
    } catch (const std::exception& e) {
      ShowErrorBox(session.Ui, e.what());
    }
  }
  if (!included.empty()) {
    std::vector<bool> settled;
    result.DictionaryChanged = editor.AddInclusionWordList(included, settled);
    // settled runs parallel to included, and includedLines maps each request back to its pending
    // line.
    for (size_t k = 0; k < included.size(); ++k) applied[includedLines[k]] = settled[k];
  }
  // The flags index the list as it stood before any removal, so this call comes only after both
  // writes.
  pending.RemoveApplied(applied);
  result.AllApplied = pending.Empty();
  SetRecountNeeded(session.State);
  return result;
}

// ---- Window placement ----

std::optional<FormPlacement> ReadFormPlacement(const IniFile& ini, std::string_view section) {
  // INT32_MIN marks a missing Left or Top. A missing Width or Height also gets it and fails the
  // size test below.
  constexpr int32_t kMissing = INT32_MIN;
  FormPlacement p;
  p.State = ini.ReadInteger(section, "State", 0);
  p.Left = ini.ReadInteger(section, "Left", kMissing);
  p.Top = ini.ReadInteger(section, "Top", kMissing);
  p.Width = ini.ReadInteger(section, "Width", kMissing);
  p.Height = ini.ReadInteger(section, "Height", kMissing);
  if (p.Left == kMissing || p.Top == kMissing || p.Width <= 0 || p.Height <= 0) return std::nullopt;
  // A state outside 0 to 2 falls back to normal instead of discarding the placement.
  if (p.State < 0 || p.State > 2) p.State = 0;
  return p;
}

void WriteFormPlacement(IniFile& ini, std::string_view section, const FormPlacement& p) {
  ini.WriteInteger(section, "State", p.State);
  ini.WriteInteger(section, "Left", p.Left);
  ini.WriteInteger(section, "Top", p.Top);
  ini.WriteInteger(section, "Width", p.Width);
  ini.WriteInteger(section, "Height", p.Height);
}

std::optional<FormPlacement> LoadFormPlacement(const std::filesystem::path& file, std::string_view section) {
  try {
    // A file that cannot be loaded gives nothing instead of an exception.
    return ReadFormPlacement(IniFile::Load(file), section);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool SaveFormPlacement(const std::filesystem::path& file, std::string_view section, const FormPlacement& placement) {
  try {
    IniFile ini;
    try {
      // A load failure leaves ini empty, so only this section is written. The outer catch turns a
      // failure to create the folder or to save into false.
      ini = IniFile::Load(file);
    } catch (const std::exception&) {
      // An unreadable file is replaced by the placement alone.
    }
    WriteFormPlacement(ini, section, placement);
    // The folder is created first, so saving into a folder that does not exist yet works.
    std::filesystem::create_directories(file.parent_path());
    ini.Save(file);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace lexi
