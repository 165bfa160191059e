#pragma once
// The keyword-in-context listing of the report file for the host
// (`SaveKwicGrid`): one fixed-width line per grid row, the heading row
// first, appended to "LEXITUNE.OUT" (cp1252, CRLF).
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/GridSource.h"

namespace lexi {

// The lines the listing adds: title, an empty line, " " + subtitle and an
// empty line when there is a subtitle, then per grid row " " +
// CenterText(record number, 6) + RightAlign(last 35 characters of the left
// context, 35) + CenterText(keyword case-normalised, longest keyword + 2) +
// PadRight(right context, 35) + for every further column " " +
// CenterText(cell trimmed, longest text of the column); an empty line
// after the heading row. Every column is measured over all rows.
// upperCase: keywords are upper-cased (the analysis is not case sensitive).
std::vector<std::string> KwicListingLines(const GridSource& grid, const std::string& title,
                                          const std::string& subtitle, bool upperCase);

// Appends the listing to the report file (after an empty line when it
// exists). Throws FileError naming the file when it cannot be read or
// written; the file is then left as it was.
void SaveKwicGrid(const std::filesystem::path& hostOutputFile, const GridSource& grid, const std::string& title,
                  const std::string& subtitle, bool upperCase);

}  // namespace lexi
