#pragma once
// Coding retrieved hits: the hit's span in its rich-text document (the
// whole document, its paragraph or its sentence), the code bookmark's name,
// and the bookmarks written into the data file's rich-text fields, each
// document read and written once for all its hits.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/KeywordRetrieval.h"

namespace lexi {

class TDM;
class UiServices;

// A plain-text span: start and length.
struct TextSpan {
  size_t Start = 0;
  size_t Length = 0;
  bool operator==(const TextSpan&) const = default;
};

// A number column of a hit row (digits only), or nothing.
std::optional<int64_t> HitNumber(std::string_view field);

// Paragraph p (1-based) of text: paragraph numbers count the line feeds
// before a paragraph, as the search numbers them; the paragraph runs to
// its CR (or lone LF). Nothing when the text has fewer paragraphs.
std::optional<TextSpan> ParagraphSpan(std::string_view text, int64_t paragraph);

// The span of the sentence hit within paragraph (relative to it): where
// the hit's letters (upper-cased, everything else dropped) first occur in
// the paragraph's letters, widened to the hit's own first and last
// characters. A hit without letters is found as it is. Nothing when the
// paragraph does not hold it.
std::optional<TextSpan> SelectSentenceInParagraph(std::string_view paragraph, std::string_view hit);

// The span of a hit row (grid row: case, text, ..., variable, and the
// paragraph and sentence numbers of the unit) in the plain text of its
// document: the whole text for a document, paragraph p for a paragraph
// (which must hold the hit's letters), the sentence within its paragraph.
// Nothing when the hit is not in the text.
std::optional<TextSpan> HitSpan(std::string_view text, RetrievalUnit unit, const std::vector<std::string>& row);

// The text variable of a hit row: the "Variable" column, counted from the
// right by the search's unit. Empty when the row is too short.
std::string HitVariable(const std::vector<std::string>& row, RetrievalUnit unit);

// Whole days since 30 December 1899 of the local date at now.
int64_t DayNumber(std::chrono::system_clock::time_point now);

// code + ":" + day + "&" + user + "%" + random + character 166.
std::string CodeBookmarkName(std::string_view code, int64_t day, std::string_view user, int random);

// The code of the code box's text: everything up to its last "\" removed.
std::string CodeOfBoxText(std::string_view text);

// The random numbers of the bookmark names (0 to 99999): a generator of
// their own, seeded through the user-interface services.
class CodingRandom {
 public:
  explicit CodingRandom(uint32_t seed) : engine_(seed) {}
  int Next() { return static_cast<int>(engine_() % 100000u); }

 private:
  std::mt19937 engine_;
};

// A hit to code: its grid row (1 = the first hit) and a copy of its cells.
// The coder keeps its own copy because events are pumped between documents
// and the dialog's grid may change meanwhile.
struct CodingHit {
  size_t Row = 0;
  std::vector<std::string> Cells;
};

// The hits of the given rows of a hit grid (row 0: the headers); rows
// outside the grid are left out.
std::vector<CodingHit> HitsOfRows(const std::vector<std::vector<std::string>>& grid, const std::vector<size_t>& rows);

struct CodingRequest {
  std::string Code;   // the code's name
  std::string User;   // `CodingUser`
  RetrievalUnit Unit = RetrievalUnit::Documents;  // of the search that made the hits
  std::vector<CodingHit> Hits;  // in order
  std::filesystem::path DataFile;
  std::filesystem::path IndexFile;  // the host's open index ("" for none)
};

struct CodingOutcome {
  std::vector<size_t> Coded;      // grid rows coded
  // The rows not coded, each with why (in row order).
  std::vector<std::pair<size_t, std::string>> NotCoded;
  std::string Error;              // the write failure that stopped the coding ("" for none)
  bool Stopped = false;
  int DocumentsWritten = 0;
};

// Codes the rows: the bookmarks of each document's hits are inserted in
// one patch (in row order, giving the bytes that coding the rows one by one
// gives) and the document is written back to its field once. A failed or
// refused write leaves its field as it was and stops; the documents written
// before stay coded. Shows no message: the caller does (CodingMessage).
CodingOutcome CodeHits(TDM& dm, const CodingRequest& request, UiServices& ui, CodingRandom& random);

// The one message after coding ("" when every row was coded).
std::string CodingMessage(const CodingOutcome& outcome);

}  // namespace lexi
