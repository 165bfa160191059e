#pragma once
// The text dendrograms of a keyword run, "LEXITUNE.CL1" (columns by the
// step number) and "LEXITUNE.CL2" (columns by the merge value), which the
// output step appends to the report for the host. Plain cp1252 lines of at
// most 132 characters.
//
// One line per leaf in leaf order: its name, left-aligned in a column as
// wide as the longest name (at most 30 characters, longer names cut), a
// space, then the tree in the remaining W = 132 - name column - 1
// characters. Every cluster runs as "-" along the line of its first leaf;
// the step that merges clusters a and b puts "+" at its column on the line
// of each, "|" on the lines between, and the merged cluster runs on along
// a's line. Leaves start at tree column 0; steps take columns 1..W - 1:
//   - by step number: step t of n - 1 at 1 + round((t - 1) x (W - 2) / (n - 2));
//   - by similarity: value v (taken as 0..1) at 1 + round((1 - v) x (W - 2)).
// A step never stands left of the steps it joins (it takes their column
// when its own lies further left). A last line gives the scale: the first
// and last step numbers, or "1.0" and "0.0", starting under tree column 1
// and ending under the last tree column.
#include <string>
#include <string_view>
#include <vector>

#include "maps/Agglomeration.h"

namespace lexi {

inline constexpr std::string_view kStepDendrogramFileName = "LEXITUNE.CL1";
inline constexpr std::string_view kValueDendrogramFileName = "LEXITUNE.CL2";

enum class DendrogramColumns { ByStep, BySimilarity };

// names[k - 1] is item k; leafOrder as OrderDendrogramLeaves gives it.
std::vector<std::string> TextDendrogramLines(const std::vector<std::string>& names, const ClusterSteps& steps,
                                             const std::vector<int>& leafOrder, DendrogramColumns columns);

}  // namespace lexi
