#pragma once
// The categorization dictionary as an XML file ("To XML"): one element per
// line, no declaration, UTF-8, lines ended by CRLF.
//
//   <DATA>
//   <CATEGORY level="0" text="FOOD">
//   <WORD text="BREAD" weight="1"/>
//   <PHRASE text="ICE CREAM" weight="1.5"/>
//   </CATEGORY>
//   </DATA>
//
// A category opens an element that every later item of its level or a
// higher one closes; an entry (an item holding " (") is a WORD, or a PHRASE
// when its word holds "_" (written as spaces). Attribute values are escaped,
// so any category or entry text makes a file XML readers accept. The file is
// written whole or not at all.
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/CategoryTree.h"

namespace lexi {

class MainSession;

// An item whose text XML cannot carry (a control character other than TAB).
class DictionaryXmlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// cp1252 text as an XML attribute value: UTF-8 with "&", "<", ">" and the
// double quote escaped.
std::string XmlAttributeText(std::string_view text);

// The XML element line of one item of the tree (no line end): the opening
// CATEGORY line of a category, the WORD or PHRASE line of an entry.
std::string DictionaryXmlItemLine(const CategoryItem& item);

// Writes the tree as XML to `file`. progress(percent) is called as the walk
// goes on (item number / item count x 100, whenever the whole percent
// changes). Throws DictionaryXmlError (naming the item) before anything is
// written when an item holds a character XML cannot carry, and FileError
// when the file cannot be written; the old file then stays as it was.
void WriteDictionaryXml(const CategoryTree& tree, const std::filesystem::path& file,
                        const std::function<void(double)>& progress = {});

// "To XML" (`TForm1.ToXMLBtnClick`) without the window: the XML save
// dialog starting in the dictionary's folder with its name and the extension
// ".XML" (nothing when cancelled), then the tree written with the progress
// meter, which is hidden afterwards. A failure is shown, naming the file or
// the item. True when written.
std::optional<std::filesystem::path> ChooseDictionaryXmlFile(MainSession& session);
bool SaveDictionaryXml(MainSession& session, const std::filesystem::path& file);

}  // namespace lexi
