/*
 * Turns the category tree into the XML file. CheckWritableTexts scans every item before the
 * AtomicFileWriter is created, so a refused text throws before anything is written. Each item then
 * becomes one line from DictionaryXmlItemLine, and a stack of open category levels decides where
 * the closing tags go. Commit is reached only after "</DATA>", so an exception from an earlier
 * Write skips it. ChooseDictionaryXmlFile and SaveDictionaryXml put the session's save dialog,
 * progress meter and error box around the writer.
 */
#include "mainwin/DictionaryXml.h"

#include <vector>

#include "engine/DataModule.h"
#include "engine/DictionaryFiles.h"
#include "engine/UiHelpers.h"
#include "mainwin/DictionaryCommands.h"
#include "mainwin/MainSession.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"

namespace lexi {

namespace dictxml_impl {

// Any text holding " (" counts as an entry, for example "BREAD (1)"; every other text is a
// category.
bool IsEntry(std::string_view text) { return text.find(" (") != std::string_view::npos; }

// A byte XML 1.0 refuses even as a character reference.
bool Unwritable(unsigned char c) { return c < 0x20 && c != '\t'; }

// Walks the whole tree before any output. For the first offending item it builds a copy with each
// control byte shown as '?', so the message carries none itself.
void CheckWritableTexts(const CategoryTree& tree) {
  for (const CategoryItem* it = tree.First(); it; it = CategoryTree::Next(it)) {
    for (unsigned char c : it->Text()) {
      if (!Unwritable(c)) continue;
      std::string shown;
      for (unsigned char d : it->Text()) shown += Unwritable(d) ? '?' : static_cast<char>(d);
      throw DictionaryXmlError("The item \"" + shown + "\" (" + GetTreeItemPath(*it) +
                               ") holds a control character that an XML file cannot hold. Nothing was written.");
    }
  }
}

}  // namespace dictxml_impl

// Escaping happens on the cp1252 bytes before the UTF-8 conversion; the four replaced characters
// are ASCII and read the same in both. The apostrophe stays, because values are always written in
// double quotes.
std::string XmlAttributeText(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      default: escaped += c;
    }
  }
  return cp1252::ToUtf8(escaped);
}

std::string DictionaryXmlItemLine(const CategoryItem& item) {
  const std::string& text = item.Text();
  if (!dictxml_impl::IsEntry(text))
    return "<CATEGORY level=\"" + std::to_string(item.Level()) + "\" text=\"" + XmlAttributeText(text) + "\">";
  // Worked example: for "BREAD (1,5)", open is 5 and close is 10, so the word is "BREAD" and the
  // weight is the 3 bytes from index 7, "1,5". When no ")" follows, the weight runs to the end of
  // the text.
  const size_t open = text.find(" (");
  std::string word = text.substr(0, open);
  const size_t close = text.find(')', open + 2);
  std::string weight = text.substr(open + 2, close == std::string::npos ? std::string::npos : close - open - 2);
  // A decimal comma becomes a point, so "1,5" is written as "1.5".
  for (char& c : weight)
    if (c == ',') c = '.';
  const bool phrase = word.find('_') != std::string::npos;
  if (phrase)
    for (char& c : word)
      if (c == '_') c = ' ';
  return std::string(phrase ? "<PHRASE" : "<WORD") + " text=\"" + XmlAttributeText(word) + "\" weight=\"" +
         XmlAttributeText(weight) + "\"/>";
}

void WriteDictionaryXml(const CategoryTree& tree, const std::filesystem::path& file,
                        const std::function<void(double)>& progress) {
  dictxml_impl::CheckWritableTexts(tree);
  AtomicFileWriter out(file);
  out.Write("<DATA>\r\n");
  std::vector<int> open;  // levels of the categories not closed yet
  auto closeFrom = [&](int level) {
    // Closes every open category at this level or deeper. With levels [0, 1] open, a level-1 item
    // closes only the level-1 category.
    while (!open.empty() && open.back() >= level) {
      out.Write("</CATEGORY>\r\n");
      open.pop_back();
    }
  };
  const size_t count = tree.Count();
  size_t number = 0;
  int shownPercent = -1;
  for (const CategoryItem* it = tree.First(); it; it = CategoryTree::Next(it)) {
    ++number;
    // The percent is truncated to decide when to report, but the callback still receives the
    // unrounded value.
    const int percent = static_cast<int>(100.0 * static_cast<double>(number) / static_cast<double>(count));
    if (progress && percent != shownPercent) {
      shownPercent = percent;
      progress(100.0 * static_cast<double>(number) / static_cast<double>(count));
    }
    closeFrom(it->Level());
    out.Write(DictionaryXmlItemLine(*it));
    out.Write("\r\n");
    // Only categories stay open; entries are self-closed by their own line.
    if (!dictxml_impl::IsEntry(it->Text())) open.push_back(it->Level());
  }
  // Level 0 closes everything still open before "</DATA>".
  closeFrom(0);
  out.Write("</DATA>\r\n");
  out.Commit();
}

std::optional<std::filesystem::path> ChooseDictionaryXmlFile(MainSession& s) {
  const std::filesystem::path dictionary = StoredPathFile(s.Options.ChangeL);
  const std::string name = dictionary.filename().string();
  // Suggests the dictionary's file name with ".XML" as its extension, or no name when the stored
  // path has none.
  return s.DM.Execute(s.DM.SaveToXML, "", dictionary.parent_path(), name.empty() ? "" : ReplaceExtension(name, ".XML"));
}

bool SaveDictionaryXml(MainSession& s, const std::filesystem::path& file) {
  try {
    WriteDictionaryXml(s.Tree, file, [&s](double percent) { ShowProgress(s.Ui, percent); });
  } catch (const std::exception& e) {
    // The meter is reset to 0 on failure as well as on success.
    ShowProgress(s.Ui, 0);
    ShowErrorBox(s.Ui, e.what());
    return false;
  }
  ShowProgress(s.Ui, 0);
  return true;
}

}  // namespace lexi
