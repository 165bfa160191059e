// A preprocessing program for the tests: upper-cases the ASCII letters of
// the file named by its first argument into the file named by its second.
//   upper_routine IN OUT          upper-cases IN into OUT
//   upper_routine --hang ...      never ends
//   upper_routine --env OUT       writes $TMPDIR, $TEMP and the working folder to OUT
//   upper_routine --args OUT A..  writes its arguments, one a line, to OUT
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--hang") == 0) {
    for (;;) pause();
  }
  if (argc >= 3 && std::strcmp(argv[1], "--env") == 0) {
    std::ofstream out(argv[2], std::ios::binary);
    char cwd[4096] = {0};
    if (!getcwd(cwd, sizeof cwd)) return 1;
    const char* tmpdir = std::getenv("TMPDIR");
    const char* temp = std::getenv("TEMP");
    out << (tmpdir ? tmpdir : "") << "\n" << (temp ? temp : "") << "\n" << cwd << "\n";
    return 0;
  }
  if (argc >= 3 && std::strcmp(argv[1], "--args") == 0) {
    std::ofstream out(argv[2], std::ios::binary);
    for (int i = 3; i < argc; ++i) out << argv[i] << "\n";
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: upper_routine IN OUT\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) return 1;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  std::ofstream out(argv[2], std::ios::binary);
  out << text;
  return out ? 0 : 1;
}
