#pragma once
// The RTF writer of the report window: a document (RtfDocument.h) as RTF,
// cp1252 text with `\'hh` for bytes above 127 and braces and backslashes
// escaped; the reader (RtfReader.h) reads its properties back.
#include <filesystem>
#include <string>

#include "platform/RtfDocument.h"

namespace lexi {

// The document as RTF: a font table and a colour table of what the runs
// use, the margins, then one \pard paragraph per paragraph.
std::string WriteRtf(const RtfDocument& document);
// Writes the RTF to file whole or not at all; throws FileError naming the
// file when it cannot be written (the earlier file is then left as it was).
void SaveRtfFile(const std::filesystem::path& file, const RtfDocument& document);

}  // namespace lexi
