// The control-file reader on arbitrary bytes. Of a text read as code page
// 437, every LASTCALL, VELMOX and BINKD line must reach its reader (whose
// file then cannot be opened), every other line but a comment, BBS or
// TEXTPATH must be reported as an unknown keyword, and BbsName and TextPath
// must come out of the last BBS and TEXTPATH lines, all as a plain model of
// the file's lines says; no text, in any encoding, may end the run.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "calls/call_table.h"
#include "config/control_file.h"
#include "fuzz_platform.h"

namespace talvero {
namespace {

// Whether the text is read as code page 437: it starts with no byte-order
// mark, and its bytes above 0x7F are not all UTF-8 with one at least.
bool ReadAsCp437(const std::string& text) {
  const auto b = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  if (text.size() >= 2 && ((b(0) == 0xFF && b(1) == 0xFE) || (b(0) == 0xFE && b(1) == 0xFF))) {
    return false;
  }
  if (text.size() >= 3 && b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF) return false;
  bool any = false;
  for (size_t i = 0; i < text.size();) {
    const uint8_t c = b(i);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t more;
    uint8_t low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      more = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return true;
    }
    if (i + more >= text.size()) return true;
    for (size_t k = 1; k <= more; ++k) {
      if (b(i + k) < low || b(i + k) > high) return true;
      low = 0x80;
      high = 0xBF;
    }
    any = true;
    i += more + 1;
  }
  return !any;
}

// The lines of the text: it ends at the end or at the first Ctrl-Z; a line
// ends at CR, at LF, or at CR LF; of each line the first 255 bytes count.
std::vector<std::string> ModelLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    std::string whole = text.substr(pos, end - pos);
    lines.push_back(whole.substr(0, std::min<size_t>(whole.size(), 255)));
    pos = end;
    if (pos < text.size()) {
      const bool cr = text[pos] == '\r';
      ++pos;  // the CR or the LF
      if (cr && pos < text.size() && text[pos] == '\n') ++pos;
    }
  }
  return lines;
}

// Where each word (run of non-space bytes) of the line starts and ends.
struct Word {
  size_t Start, End;
};
std::vector<Word> ModelWords(const std::string& line) {
  std::vector<Word> words;
  for (size_t i = 0; i < line.size();) {
    if (line[i] == ' ') {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < line.size() && line[j] != ' ') ++j;
    words.push_back({i, j});
    i = j;
  }
  return words;
}

// Word k (from 1) as an argument: the word itself when another follows it,
// otherwise from its first byte to the end of the line.
std::string Argument(const std::string& line, const std::vector<Word>& words, size_t k) {
  if (words.size() < k) return "";
  const Word& w = words[k - 1];
  size_t end = words.size() > k ? w.End : line.size();
  return line.substr(w.Start, end - w.Start);
}

// A path's argument: what stands between the double quote that begins its
// word and the next one, when there is one; otherwise as Argument.
std::string PathArgument(const std::string& line, const std::vector<Word>& words, size_t k) {
  if (words.size() >= k && line[words[k - 1].Start] == '"') {
    const size_t close = line.find('"', words[k - 1].Start + 1);
    if (close != std::string::npos) {
      return line.substr(words[k - 1].Start + 1, close - words[k - 1].Start - 1);
    }
  }
  return Argument(line, words, k);
}

std::string Cut255(std::string s) { return s.substr(0, std::min<size_t>(s.size(), 255)); }

}  // namespace
}  // namespace talvero

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talvero;
  const std::string file(reinterpret_cast<const char*>(data), size);
  FuzzPlatform sys;
  sys.set_records_openable(false);
  sys.PutFile(std::string(kFuzzDir) + "TALVERO.CTL", file);
  try {
    ReadControlFile();
  } catch (const FuzzExit& e) {
    PropertyFailed("the control-file reader ended the run",
                   std::to_string(e.Code) + " " + sys.standard_output());
  }

  // The model reads code page 437 alone; a text in UTF-8 or UTF-16 only
  // must not end the run.
  const std::string text = file.substr(0, file.find('\x1A'));
  if (!ReadAsCp437(text)) return 0;
  std::vector<std::string> expected = {std::string("Reading ") + kFuzzDir + "TALVERO.CTL"};
  std::string bbs_name, text_path;
  bool text_path_line = false;
  for (const std::string& line : ModelLines(text)) {
    size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos && line[first] == ';') continue;
    std::vector<Word> words = ModelWords(line);
    // The keyword is word 1 cut as an argument: when it is the line's only
    // word, the spaces that end the line are part of it.
    std::string keyword = Argument(line, words, 1);
    for (char& c : keyword) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
    }
    if (keyword == "LASTCALL" || keyword == "VELMOX" || keyword == "BINKD") {
      std::string path = PathArgument(line, words, keyword == "LASTCALL" ? 2 : 3);
      expected.push_back(Cut255("Reading " + path));
      expected.push_back(Cut255("\xFE ERROR opening " + path));
    } else if (keyword == "BBS") {
      bbs_name = words.size() < 2 ? "" : line.substr(words[1].Start);
    } else if (keyword == "TEXTPATH") {
      text_path = PathArgument(line, words, 2);
      text_path_line = true;
    } else {
      expected.push_back(Cut255("\xFE ERROR unknown keyword " + keyword));
    }
  }
  if (!text_path_line) {
    // The fuzz platform tells no full name: the current directory by its words.
    expected.push_back(
        "\xFE WARNING no TEXTPATH line: the screens are written into the current "
        "directory");
  }
  if (!text_path.empty() && text_path.back() != '/' && text_path.back() != '\\' &&
      text_path.size() < 255) {
    text_path += '/';
  }

  if (sys.lines() != expected) {
    size_t i = 0;
    while (i < sys.lines().size() && i < expected.size() && sys.lines()[i] == expected[i]) ++i;
    PropertyFailed("the console lines differ from the model's",
                   "line " + std::to_string(i + 1) + ": " +
                       (i < sys.lines().size() ? sys.lines()[i] : "<none>") +
                       " | model: " + (i < expected.size() ? expected[i] : "<none>"));
  }
  FUZZ_CHECK(Str(BbsName) == bbs_name, Str(BbsName) + " | " + bbs_name);
  FUZZ_CHECK(Str(TextPath) == text_path, Str(TextPath) + " | " + text_path);
  FUZZ_CHECK(CallCount == 0 && BbsCallCount == 0, "calls from files that do not exist");
  return 0;
}
