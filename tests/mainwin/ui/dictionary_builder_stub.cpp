// Stands in for the dictionary-building program in the tests: appends the
// category "BUILT" to the dictionary file named by its one argument.
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::FILE* f = std::fopen(argv[1], "ab");
  if (!f) return 1;
  std::fputs("BUILT\r\n", f);
  return std::fclose(f) == 0 ? 0 : 1;
}
