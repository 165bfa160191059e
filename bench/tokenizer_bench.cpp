// Tokenizer speed: 100 MB of generated English-like text (Zipf word
// frequencies, sentences, commas, paragraphs with CRLF) cut into words by
// GetNextWord on one core, beside `LC_ALL=C wc -w` on the same text written
// to a temporary file.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/Tokenizer.h"

namespace {

using Clock = std::chrono::steady_clock;
// Returns the time from a to b in seconds, as a double.
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The seed of 42 makes the text identical on every run. Words are appended until the size reaches
// bytes, so the text overshoots by at most one word and its separator, which the extra 1024
// reserved bytes cover.
std::string MakeText(size_t bytes) {
  static const char* common[] = {"the", "of", "and", "to", "a", "in", "is", "it", "that", "was", "for", "on",
                                 "are", "with", "as", "I", "his", "they", "be", "at", "one", "have", "this",
                                 "from", "or", "had", "by", "word", "but", "what", "some", "we", "can", "out",
                                 "other", "were", "all", "there", "when", "up", "use", "your", "how", "said",
                                 "an", "each", "she", "which", "do", "their", "time", "if", "will", "way",
                                 "about", "many", "then", "them", "would", "write", "like", "so", "these",
                                 "her", "long", "make", "thing", "see", "him", "two", "has", "look", "more",
                                 "day", "could", "go", "come", "did", "number", "sound", "no", "most", "people",
                                 "my", "over", "know", "water", "than", "call", "first", "who", "may", "down",
                                 "side", "been", "now", "find", "don't", "well-known", "caf\xE9"};
  const size_t nCommon = sizeof common / sizeof common[0];
  std::mt19937_64 rng(42);
  // A longer tail of invented words.
  static const char* syl[] = {"con", "ver", "sa", "tion", "pro", "ject", "mo", "ment", "in", "ter", "ex", "pe",
                              "ri", "ence", "de", "vel", "op", "al", "ly", "ing"};
  std::vector<std::string> vocab(common, common + nCommon);
  // Each invented word has 2 to 4 syllables, because rng() % 3 gives 0 to 2. The same word can
  // come out more than once and then takes more than one rank.
  for (int k = 0; k < 50000; ++k) {
    std::string w;
    int parts = 2 + static_cast<int>(rng() % 3);
    for (int p = 0; p < parts; ++p) w += syl[rng() % 20];
    vocab.push_back(w);
  }
  // This is a Zipf draw. The weight of rank r is 1/(r+1), cdf holds the running sums, and
  // lower_bound picks the first rank whose sum reaches the uniform draw. For example, a draw of
  // 1.2 falls past cdf[0] = 1 but not past cdf[1] = 1.5, so it picks rank 1, which is "of".
  std::vector<double> cdf(vocab.size());
  double sum = 0;
  for (size_t r = 0; r < vocab.size(); ++r) cdf[r] = (sum += 1.0 / static_cast<double>(r + 1));
  std::uniform_real_distribution<double> u(0, sum);

  std::string text;
  text.reserve(bytes + 1024);
  int inSentence = 0, sentences = 0;
  while (text.size() < bytes) {
    std::string w = vocab[static_cast<size_t>(std::lower_bound(cdf.begin(), cdf.end(), u(rng)) - cdf.begin())];
    // Capitalises the first word of a sentence if it starts with a lower-case ASCII letter;
    // subtracting 32 maps 'a' to 'A'.
    if (inSentence == 0 && w[0] >= 'a' && w[0] <= 'z') w[0] = static_cast<char>(w[0] - 32);
    text += w;
    ++inSentence;
    // A sentence ends only after at least 7 words, with a 1-in-10 chance at each later word. One
    // sentence in 12 ends with '?', and every sixth sentence is followed by a CRLF CRLF paragraph
    // break instead of a space.
    if (inSentence > 6 && rng() % 10 == 0) {
      text += (rng() % 12 == 0) ? "?" : ".";
      inSentence = 0;
      if (++sentences % 6 == 0)
        text += "\r\n\r\n";
      else
        text += ' ';
    } else {
      // Inside a sentence, one separator in 14 is a comma.
      text += (rng() % 14 == 0) ? ", " : " ";
    }
  }
  return text;
}

}  // namespace

int main() {
  // This is 100 MiB, and the MB figures printed are also in units of 1024 x 1024 bytes.
  const size_t kBytes = 100u * 1024 * 1024;
  std::string text = MakeText(kBytes);
  const double mb = static_cast<double>(text.size()) / (1024.0 * 1024.0);

  lexi::Tokenizer tk;
  tk.ComposeWordCharSet();
  tk.StartCase();
  lexi::TextCursor cursor(text);
  std::string word;
  size_t words = 0, letters = 0;
  auto t0 = Clock::now();
  while (!cursor.Empty()) {
    tk.GetNextWord(cursor, word);
    // Calls that return an empty word are not counted as words.
    if (!word.empty()) {
      ++words;
      letters += word.size();
    }
  }
  auto t1 = Clock::now();
  const double secs = Seconds(t0, t1);

  // The paragraph and sentence numbers are read from the tokenizer after the walk.
  std::printf("tokenizer_bench: %.1f MB of text, %zu words (%zu letters), %lld paragraphs, %lld sentences\n", mb,
              words, letters, static_cast<long long>(tk.ParagraphNumber), static_cast<long long>(tk.SentenceNumber));
  std::printf("  GetNextWord: %.3f s, %.0f MB/s, %.1f M words/s (one core)\n", secs, mb / secs,
              static_cast<double>(words) / secs / 1e6);

  // The same text through `LC_ALL=C wc -w`.
  std::filesystem::path file = std::filesystem::temp_directory_path() /
                               ("tokenizer_bench_" + std::to_string(::getpid()) + ".txt");
  {
    std::ofstream out(file, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  std::string command = "LC_ALL=C wc -w < '" + file.string() + "'";
  // The timing covers starting the shell and wc as well as the count itself.
  auto w0 = Clock::now();
  FILE* pipe = ::popen(command.c_str(), "r");
  char buf[128] = {0};
  if (pipe) {
    // If the pipe gives no output, buf stays empty and strtol then reports 0 words, as it also
    // does when popen fails.
    if (!std::fgets(buf, sizeof buf, pipe)) buf[0] = '\0';
    ::pclose(pipe);
  }
  auto w1 = Clock::now();
  std::filesystem::remove(file);
  const double wsecs = Seconds(w0, w1);
  std::printf("  LC_ALL=C wc -w: %.3f s, %.0f MB/s (%ld words, file in the page cache)\n", wsecs, mb / wsecs,
              std::strtol(buf, nullptr, 10));
  return 0;
}
