// Preprocessing functions for the tests, exported the way routines are:
//   void QVname(const char* input, char* output, int32_t size)
// Each writes at most size bytes, with a zero byte only when it fits.
#include <cstdint>
#include <cstring>

#define QV_EXPORT extern "C" __attribute__((visibility("default")))

// The input with its ASCII letters upper-cased.
QV_EXPORT void QVUpper(const char* input, char* output, int32_t size) {
  int32_t i = 0;
  for (; i < size && input[i]; ++i) {
    char c = input[i];
    output[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  if (i < size) output[i] = '\0';
}

// Every character of the input twice.
QV_EXPORT void QVDouble(const char* input, char* output, int32_t size) {
  int32_t o = 0;
  for (size_t i = 0; input[i] && o < size; ++i) {
    output[o++] = input[i];
    if (o < size) output[o++] = input[i];
  }
  if (o < size) output[o] = '\0';
}

// Not a routine: exported, but its name does not begin with "QV".
QV_EXPORT int HelperCount(const char* input) { return static_cast<int>(std::strlen(input)); }

// Not exported.
int QVHidden() { return 0; }
