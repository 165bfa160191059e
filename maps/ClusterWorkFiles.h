#pragma once
// The text work files of a clustering run, streamed into AtomicFileWriters
// (cp1252, CRLF line ends):
//   "CROSS.DAT": n; the item names in item order; then n x n cell lines,
//                row by row (cell (i, j) is line i x n + j counting from
//                line 0);
//   "DATA.MAP":  n; the item names; then 1 - s(i, j) for i = 1..n - 1,
//                j = i + 1..n, from the single-precision cells;
//   "DATA.CLU":  n; the item names in leaf order; then one line "a b" per
//                agglomeration step (the two labels, one space);
//   the step file and the text dendrograms: their lines.
// Numbers are written in the general number format (up to 15 significant
// digits).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Matrices.h"
#include "maps/Agglomeration.h"
#include "platform/AtomicFile.h"

namespace lexi {

// Line 1 (n) and the names, one a line.
void WriteItemHeader(AtomicFileWriter& out, const std::vector<std::string>& names);

// The cell lines of a first-order keyword run: for a diagonal cell the
// item's count, TAB, "1"; for any other the pair's count a, TAB, its
// coefficient s. cell(i, j, a, s) gives both for a cell.
using KeywordCell = std::function<void(int i, int j, int64_t& a, double& s)>;
void WriteKeywordCrossCells(AtomicFileWriter& out, int n, const KeywordCell& cell);

// The cell lines of a second-order keyword run: "1" TAB "1" on the
// diagonal, else "1" TAB the cell.
void WriteSecondOrderCrossCells(AtomicFileWriter& out, SingleMatrix& similarity, int n);

// The cell lines of a case run, diagonal included: "1" TAB the cell when
// the cell is not 0, else "0" TAB the cell.
void WriteCaseCrossCells(AtomicFileWriter& out, SingleMatrix& similarity, int n);

// The dissimilarities 1 - s(i, j) of the upper triangle, one a line.
void WriteMapDissimilarities(AtomicFileWriter& out, SingleMatrix& similarity, int n);

// "DATA.CLU". names[k - 1] is item k.
void WriteClusterFile(AtomicFileWriter& out, const std::vector<std::string>& names, const ClusterSteps& steps,
                      const std::vector<int>& leafOrder);

// Lines, each followed by CRLF.
void WriteLines(AtomicFileWriter& out, const std::vector<std::string>& lines);

// Puts the written files in place as one set: the files they replace are
// kept under a second name ("." + name + ".before") until every rename is
// made, and a rename that fails brings back the ones made before it, so the
// folder never holds new files of a run beside old ones. Throws FileError
// (from the failed file, naming it) after taking the set back.
void CommitWorkFileSet(const std::vector<AtomicFileWriter*>& files);

}  // namespace lexi
