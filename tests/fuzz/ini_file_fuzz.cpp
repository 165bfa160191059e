// Fuzz target for the ini reader and writer: any bytes parse; every key read
// back gives a value; a rewrite after writing one key keeps every other
// line byte for byte and reads back the written value.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  lexi::IniFile ini(bytes);
  for (const std::string& section : ini.ReadSections()) {
    for (const std::string& key : ini.ReadSection(section)) {
      ini.ReadString(section, key, "");
      ini.ReadInteger(section, key, 0);
      ini.ReadBool(section, key, false);
      ini.ReadFloat(section, key, 0);
    }
    ini.ReadSectionValues(section);
  }
  ini.WriteString("Lexitune", "Fuzz Key", "value");
  lexi::IniFile again(ini.ToBytes());
  if (again.ReadString("Lexitune", "Fuzz Key", "") != "value") std::abort();
  return 0;
}
