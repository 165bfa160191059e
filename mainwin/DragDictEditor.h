#pragma once
// The drag-and-drop dictionary editor without the window: the copy of the
// category tree it files words into, the rows it copies from a word grid,
// the rows of a dictionary file shown as a word source, the assignments
// collected until OK with their steps and undo, and what OK writes.
//
// Texts are cp1252 bytes.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "analysis/GridFile.h"
#include "analysis/GridSource.h"
#include "platform/IniFile.h"

namespace lexi {

class CategoryTreeEditor;
class MainSession;

inline constexpr std::string_view kExclusionListItem = "EXCLUSION LIST";
inline constexpr std::string_view kRootItem = "<ROOT>";

// ---- The tree copy ----

// What an item of the editor's tree stands for. The kind is kept with the
// item, so a category that happens to be named like one of the two fixed
// items is still filed as a category.
enum class DragItemKind { ExclusionList = 1, Root = 2, Category = 3 };

struct DragTreeItem {
  int Level = 1;  // 1 for a top-level item
  std::string Text;
  DragItemKind Kind = DragItemKind::Category;
};

// The items of the editor's tree from the lines of the categorization
// dictionary: "EXCLUSION LIST" first unless the exclusion list is locked,
// then "<ROOT>" with the dictionary's categories one level below it unless
// the dictionary is locked. Entries and rules (texts holding " (") are left
// out with anything below them. Levels are counted by TABs only, as the
// main tree reads the file. Throws CategoryTreeError (naming sourceName)
// when the lines are not a valid tree.
std::vector<DragTreeItem> DragTreeItems(const std::vector<std::string>& dictionaryLines, bool lockInclusion,
                                        bool lockExclusion, const std::string& sourceName);

// Where a move files its rows.
struct DragTarget {
  DragItemKind Kind = DragItemKind::Root;
  // For a category: the names from the top level down joined by "\".
  std::string Path;
  // "EXCLUSION LIST", "<ROOT>" or the path, as the pending lines show it.
  std::string Text() const;
};

// The target of an item from its kind and its full path in the tree
// ("<ROOT>\A\B" for the category B below A): everything up to and including
// the first "\" is dropped.
DragTarget TargetOfItem(DragItemKind kind, std::string_view fullPath);

// ---- Copying a source grid ----

// A grid row held as one text: its cells joined by a zero byte (which no
// cell holds), so a large grid costs one allocation per row.
class PackedRow {
 public:
  PackedRow() = default;
  explicit PackedRow(const std::vector<std::string>& cells);
  size_t CellCount() const;
  // Cell c; empty past the last.
  std::string_view Cell(size_t c) const;
  std::vector<std::string> Cells() const;
  // All cells in one pass (views into the row).
  std::vector<std::string_view> CellViews() const;
  // Appends a cell after the ones it has.
  void Add(std::string_view cell);
  bool operator==(const PackedRow&) const = default;

 private:
  std::string text_;
  bool empty_ = true;  // no cell yet (an empty text is one empty cell otherwise)
};
using PackedRows = std::vector<PackedRow>;

// The names a source row may not carry in its first cell: the texts of the
// tree's items from the second to the last.
std::unordered_set<std::string> CategoryNameSet(const std::vector<DragTreeItem>& items);

// The rows of a source grid as the editor copies them: the header row
// always; any other row only when its first cell, trimmed of spaces, is not
// empty and its first cell is none of the names. At least two rows (an
// empty row is added). Each row has the source's column count.
PackedRows CopyGridRows(const GridSource& source, const std::unordered_set<std::string>& names);

// The rows of a saved grid as its file gives them, each with the declared
// column count (a cell the file leaves out is empty, the last of two for
// one place wins); at least one row.
PackedRows SavedGridRows(GridFileContents grid);

// The rows of the "Dictionary file" source from the lines of a dictionary
// file: the header "Word", "Path", then one row per entry. An entry's word
// is the text before its "(" less the one character in front of it; its
// path " \ " + the name of each enclosing category from the top down (ten
// levels at most are remembered).
inline constexpr int kRememberedLevels = 10;
std::vector<std::vector<std::string>> DictionaryFileRows(const std::vector<std::string>& lines);

// The order of data rows by one column: alphabetic by the fixed collation,
// or numeric with a "%" suffix ignored (texts that are no number first).
std::vector<size_t> SortedRowOrder(const PackedRows& rows, size_t column, bool alphabetic, bool ascending);

// ---- Pending assignments ----

struct PendingLine {
  int Step = 0;
  DragTarget Target;
  std::vector<std::string> Cells;  // the row's cells; Cells[0] is the word
  // step TAB target TAB the cells joined by TAB.
  std::string Text() const;
};

class PendingAssignments {
 public:
  // The window became active: the step goes on from the highest step of
  // the lines (0 when there are none), so that Undo still takes the last
  // move and new moves never share a step with older ones.
  void Activate();
  // One move: the rows, given from the grid's last selected row up to its
  // first, become lines of a new step.
  void Move(const DragTarget& target, const std::vector<std::vector<std::string>>& rowsLastFirst);
  // Undo: the lines of the current step leave the list, taken from its end
  // to its start; returned in that order (the rows to append to the grid).
  std::vector<std::vector<std::string>> Undo();
  // "Undo", then " " + the word of each line of the current step in list
  // order, then " -> " + their target; "Undo" alone when there is none.
  std::string UndoHint() const;

  int MoveStep() const { return moveStep_; }
  size_t Count() const { return lines_.size(); }
  bool Empty() const { return lines_.empty(); }
  const std::vector<PendingLine>& Lines() const { return lines_; }
  void Clear() { lines_.clear(); }
  // Keeps the lines whose flag is false.
  void RemoveApplied(const std::vector<bool>& applied);

 private:
  std::vector<PendingLine> lines_;
  int moveStep_ = 0;
};

// "Are you sure you want to quit and lose all " + n + " assignments?"
std::string QuitQuestion(size_t lines);

// What OK did.
struct ApplyResult {
  // Every line was applied (or needed nothing): the window may close.
  bool AllApplied = false;
  // The exclusion list as it now stands, when words were added to it.
  std::optional<std::vector<std::string>> ExclusionLines;
  // The dictionary was changed and saved.
  bool DictionaryChanged = false;
};

// OK: each line's word is its first cell with spaces turned into "_";
// lines for "EXCLUSION LIST" go to the exclusion list in one read and one
// save, the others into the dictionary at their category ("<ROOT>": the top
// level) in one change and one save, each entry placed as a single add
// places it. Applied lines leave the list; a line whose category no longer
// exists, a word holding a byte below 0x20 (TAB, CR, LF...), and every line
// of a file whose save failed, stays (the message is shown through the
// session's services). The recount flag is set always.
ApplyResult ApplyPendingAssignments(PendingAssignments& pending, MainSession& session, CategoryTreeEditor& editor);

// ---- Window placement ----

// The window's state and bounds as kept in the placement file.
struct FormPlacement {
  int State = 0;  // 0 normal, 1 minimised, 2 maximised
  int Left = 0, Top = 0, Width = 0, Height = 0;
};
// The placement file: named like the program, with the extension ".CFG".
inline constexpr std::string_view kPlacementFileName = "Lexitune.CFG";
// The placement kept under `section`; nothing when the file holds no
// usable one (a missing key, a size of zero or less).
std::optional<FormPlacement> ReadFormPlacement(const IniFile& ini, std::string_view section);
void WriteFormPlacement(IniFile& ini, std::string_view section, const FormPlacement& placement);
// Reads the file (nothing when it cannot be read or holds no placement).
std::optional<FormPlacement> LoadFormPlacement(const std::filesystem::path& file, std::string_view section);
// Writes the placement into the file, keeping what else it holds; false
// when it cannot be written.
bool SaveFormPlacement(const std::filesystem::path& file, std::string_view section, const FormPlacement& placement);

}  // namespace lexi
