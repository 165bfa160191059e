/*
 * Builds the "Open file" filter text and turns the Apply page's state into which controls it shows
 * and enables. Both functions are pure and keep no state; the filter is rebuilt from a fixed table
 * on each call.
 */
#include "classify/ApplyPageRules.h"

#include "platform/Cp1252.h"

namespace lexi {

std::string OpenDocumentFilter() {
  // name, then the extensions of the entry
  static const std::array<std::pair<const char*, const char*>, 8> entries = {{
      {"Document files", "pdf;rtf;txt;doc;htm;html;wri;wpd"},
      {"Acrobat PDF (*.pdf)", "pdf"},
      {"Rich Text Format (*.rtf)", "rtf"},
      {"MS Word (*.doc)", "doc"},
      {"WordPerfect (*.wpd)", "wpd"},
      {"HTML (*.htm;*.html)", "htm;html"},
      {"Ascii file (*.txt)", "txt"},
      {"All (*.*)", ""},
  }};
  std::string filter;
  for (const auto& [name, extensions] : entries) {
    if (!filter.empty()) filter += '|';
    filter += name;
    filter += '|';
    const std::string list = extensions;
    // "All" has no extensions and gets a single "*" with no upper-case copy.
    if (list.empty()) {
      filter += "*";
      continue;
    }
    std::string lower, upper;
    size_t pos = 0;
    // The loop runs while pos <= size so that the last extension, which has no ';' after it, is
    // still taken; pos then moves past the end and ends the loop. Example: "htm;html" gives
    // "*.htm;*.html;*.HTM;*.HTML".
    while (pos <= list.size()) {
      size_t end = list.find(';', pos);
      if (end == std::string::npos) end = list.size();
      const std::string ext = list.substr(pos, end - pos);
      lower += (lower.empty() ? "*." : ";*.") + ext;
      upper += ";*." + cp1252::ToUpper(ext);
      pos = end + 1;
    }
    filter += lower + upper;
  }
  return filter;
}

ApplyPageControls ApplyPageRules(const ApplyPageState& s) {
  ApplyPageControls c;
  c.EditorShown = s.What == ClassifyWhatItem::SingleDocument;
  c.FileListShown = s.What == ClassifyWhatItem::ListOfDocuments;
  c.EditorPanelShown = s.What != ClassifyWhatItem::CurrentDatabase;
  c.ExportShown = s.What == ClassifyWhatItem::CurrentDatabase;
  // Only the classify button depends on the choice: a single document needs a line in the editor,
  // a list needs at least one file, and the database is always ready.
  switch (s.What) {
    case ClassifyWhatItem::SingleDocument:
      c.ClassifyEnabled = s.EditorHasLine;
      break;
    case ClassifyWhatItem::ListOfDocuments:
      c.ClassifyEnabled = s.Files > 0;
      break;
    case ClassifyWhatItem::CurrentDatabase:
      c.ClassifyEnabled = true;
      break;
  }
  c.SaveEnabled = s.RowOneHasPrediction;
  c.ExportEnabled = s.GridFromDatabase;
  return c;
}

}  // namespace lexi
