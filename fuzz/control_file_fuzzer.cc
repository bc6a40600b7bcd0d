// The control-file reader on arbitrary bytes. Every LASTCALL, VELMOX and BINKD line
// must reach its reader (whose file then cannot be opened), every other line
// but a comment, BBS or TEXTPATH must be reported as an unknown keyword, and
// BbsName and TextPath must come out of the last BBS and TEXTPATH lines,
// all as a plain model of the file's lines says.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "calls/call_table.h"
#include "config/control_file.h"
#include "fuzz_platform.h"

namespace talvero {
namespace {

// The lines of the text: it ends at the end or at the first Ctrl-Z; a line
// ends at CR, with one LF right after the CR belonging to the line end; of
// each line the first 255 bytes count. LoneLf: the whole line, its skipped
// rest included, holds an LF.
struct ModelLine {
  std::string Text;
  bool LoneLf;
};
std::vector<ModelLine> ModelLines(const std::string& file) {
  std::string text = file.substr(0, file.find('\x1A'));
  std::vector<ModelLine> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t cr = text.find('\r', pos);
    size_t end = cr == std::string::npos ? text.size() : cr;
    std::string whole = text.substr(pos, end - pos);
    lines.push_back({whole.substr(0, std::min<size_t>(whole.size(), 255)),
                     whole.find('\n') != std::string::npos});
    pos = end;
    if (pos < text.size()) {
      ++pos;  // the CR
      if (pos < text.size() && text[pos] == '\n') ++pos;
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

  std::vector<std::string> expected = {std::string("Reading ") + kFuzzDir + "TALVERO.CTL"};
  std::string bbs_name, text_path;
  bool warned = false;
  for (const ModelLine& model : ModelLines(file)) {
    const std::string& line = model.Text;
    if (model.LoneLf && !warned) {
      expected.push_back(
          "\xFE WARNING TALVERO.CTL has line ends of LF alone, read as part of a line: lines end "
          "in CR LF, see talvero --check");
      warned = true;
    }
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
      std::string path = Argument(line, words, keyword == "LASTCALL" ? 2 : 3);
      expected.push_back(Cut255("Reading " + path));
      expected.push_back(Cut255("\xFE ERROR opening " + path));
    } else if (keyword == "BBS") {
      bbs_name = words.size() < 2 ? "" : line.substr(words[1].Start);
    } else if (keyword == "TEXTPATH") {
      text_path = Argument(line, words, 2);
    } else {
      expected.push_back(Cut255("\xFE ERROR unknown keyword " + keyword));
    }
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
