/*
 * Writes the fixed parts of an HTML page into a PageSink: the head with its style sheet, the
 * headings with the links between pages, and the closing tags. PutPageStart leaves the body open
 * and PutPageEnd closes it, so a caller puts a heading and its own content between the two. Text
 * handed in passes through PutEscaped; names whose encoding is unknown go through PutName, which
 * first settles how to read their bytes. Nothing is kept from one call to the next, so the order
 * is the caller's to keep.
 */
#include "screens/html_page.h"

#include <cstring>

#include "platform/cp437.h"

namespace talvero {

namespace {

// Indexed by colour number, 0 to 15. Each entry must stay seven characters long, as PutColourRule
// copies exactly that many.
constexpr const char* kDosPalette[16] = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
};

// The byte is unsigned so that 0x80 and above, printable in code page 437, do not turn negative
// and pass for controls.
bool IsControlByte(uint8_t b) { return b < 0x20 || b == 0x7F; }

void PutText(PageSink* sink, const char* text) { sink->Put(text, std::strlen(text)); }

// UTF-8 text with the characters that mean something to HTML escaped.
void PutEscaped(PageSink* sink, const char* text, size_t n) {
  // Start of the run not yet sent. For "a<b" the sink gets "a", then "&lt;", then "b"; looking at
  // single bytes is enough, as no byte of a longer UTF-8 sequence equals an ASCII character.
  size_t plain = 0;
  for (size_t i = 0; i < n; ++i) {
    const char* entity = nullptr;
    switch (text[i]) {
      case '&':
        entity = "&amp;";
        break;
      case '<':
        entity = "&lt;";
        break;
      case '>':
        entity = "&gt;";
        break;
      case '"':
        entity = "&quot;";
        break;
      default:
        // Goes on with the for loop, leaving the byte in the pending run.
        continue;
    }
    sink->Put(text + plain, i - plain);
    PutText(sink, entity);
    plain = i + 1;
  }
  sink->Put(text + plain, n - plain);
}

// The code point of the UTF-8 sequence at bytes[0..n), its length in *len;
// -1 when it is not a well-formed one (an overlong form, a surrogate, past
// U+10FFFF, cut short).
long DecodeUtf8(const uint8_t* bytes, size_t n, size_t* len) {
  // Reads a byte at once, so n must be at least 1.
  const uint8_t lead = bytes[0];
  size_t extra;
  long cp;
  long least;
  if (lead < 0x80) {
    *len = 1;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
    // The smallest code point that needs this length. C0 AF would give 0x2F, below 0x80, and is
    // refused as overlong.
    least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
    least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
    least = 0x10000;
  } else {
    return -1;
  }
  if (extra >= n) return -1;
  for (size_t k = 1; k <= extra; ++k) {
    if ((bytes[k] & 0xC0) != 0x80) return -1;
    // Each further byte adds six bits: C3 B6 gives 0x03, then 0x03 << 6 | 0x36 = 0xF6.
    cp = (cp << 6) | (bytes[k] & 0x3F);
  }
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  *len = extra + 1;
  return cp;
}

// Characters an HTML page may not hold as text: the controls (but for the
// ones of white space, which a name has no use for either) and the
// noncharacters.
bool UnfitForPage(long cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return true;
  if (cp >= 0xFDD0 && cp <= 0xFDEF) return true;
  // The mask drops the plane and the lowest bit, so this catches the last two code points of every
  // plane, such as U+FFFE and U+1FFFF.
  return (cp & 0xFFFE) == 0xFFFE;
}

// Tests only that the bytes are well formed; controls pass here and are replaced in PutName. An
// empty name counts as UTF-8.
bool IsFitUtf8(const uint8_t* bytes, size_t n) {
  for (size_t i = 0; i < n;) {
    size_t len = 0;
    if (DecodeUtf8(bytes + i, n - i, &len) < 0) return false;
    i += len;
  }
  return true;
}

// A name of bytes of any kind: valid UTF-8 as it is, any other as code page
// 437; a control character as "?". Escaped.
void PutName(PageSink* sink, const uint8_t* name, size_t n) {
  // Decided once for the whole name: a single malformed byte makes all of it code page 437, so C3
  // B6 beside a lone 0x94 shows as two characters.
  const bool utf8 = IsFitUtf8(name, n);
  for (size_t i = 0; i < n;) {
    char shown[4];
    size_t shown_length = 1;
    size_t len = 1;
    if (utf8) {
      // Cannot be -1 here, since the whole name has passed the same decoder.
      const long cp = DecodeUtf8(name + i, n - i, &len);
      if (UnfitForPage(cp)) {
        shown[0] = '?';
      } else {
        std::memcpy(shown, name + i, len);
        shown_length = len;
      }
    } else if (IsControlByte(name[i])) {
      shown[0] = '?';
    } else {
      shown_length = Cp437ToUtf8(name[i], shown);
    }
    // Escaping comes after conversion, one character at a time, so "&" or "<" in a name is covered
    // under either reading.
    PutEscaped(sink, shown, shown_length);
    i += len;
  }
}

// The style rule of class `kind` and colour c (0-15) of the palette:
// ".f15 { color: #FFFFFF; }" for 'f' and " { color: ".
void PutColourRule(PageSink* sink, char kind, int c, const char* declaration) {
  // The longest rule, a two-digit class with " { background: ", takes 4 + 15 + 7 + 4 = 30 bytes.
  // No terminator is written; the length goes to the sink.
  char rule[64];
  rule[0] = '.';
  rule[1] = kind;
  size_t at = 2;
  if (c >= 10) rule[at++] = '1';
  rule[at++] = static_cast<char>('0' + c % 10);
  const size_t n = std::strlen(declaration);
  std::memcpy(rule + at, declaration, n);
  at += n;
  std::memcpy(rule + at, kDosPalette[c], 7);
  at += 7;
  std::memcpy(rule + at, "; }\n", 4);
  sink->Put(rule, at + 4);
}

}  // namespace

// Only the low four bits count, so the index stays within the palette: 0x17 gives colour 7.
const char* DosColour(int colour) { return kDosPalette[colour & 0x0F]; }

// The title is escaped but not converted, so it must already be UTF-8, unlike the names given to
// the headings.
void PutPageStart(PageSink* sink, const char* title, size_t n) {
  PutText(sink,
          "<!DOCTYPE html>\n"
          "<html lang=\"en\">\n"
          "<head>\n"
          "<meta charset=\"utf-8\">\n"
          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
          "<title>");
  PutEscaped(sink, title, n);
  PutText(sink,
          "</title>\n"
          "<style>\n"
          "body { background: #000000; color: #AAAAAA; margin: 16px;\n"
          "       font-family: \"DejaVu Sans Mono\", \"Liberation Mono\", \"Courier New\", "
          "monospace; }\n"
          "h1 { font-size: 16px; font-weight: normal; color: #FFFFFF; margin: 16px 0 8px 0; }\n"
          "h2 { font-size: 16px; font-weight: normal; color: #55FFFF; margin: 0 0 4px 0; }\n"
          "p.updated { font-size: 12px; color: #AAAAAA; margin: 0 0 4px 0; }\n"
          "nav { font-size: 14px; margin: 0 0 12px 0; }\n"
          "nav a { color: #55FFFF; }\n"
          "nav strong { color: #FFFFFF; font-weight: normal; }\n"
          "/* A narrow screen (a phone) shows the 80 columns smaller, never cut. */\n"
          "pre.screen { font-family: inherit; font-size: min(16px, calc((100vw - 32px) / 49));\n"
          "             line-height: 1.25; width: 80ch;\n"
          "             margin: 0 0 8px 0; padding: 0; background: #000000; color: #AAAAAA;\n"
          "             white-space: break-spaces; word-break: break-all; line-break: anywhere; }\n"
          "div.cleared { font-size: 12px; color: #555555; margin: 0 0 8px 0; }\n"
          ".ctl { color: #000000; background: #AAAAAA; }\n"
          ".pause { animation: blink 1s steps(1) infinite; }\n"
          ".k { animation: blink 1s steps(1) infinite; }\n"
          "@keyframes blink { 50% { color: transparent; } }\n");
  for (int c = 0; c < 16; ++c) PutColourRule(sink, 'f', c, " { color: ");
  // Backgrounds exist for colours 0 to 7 only; a class b8 or above would have no rule.
  for (int c = 0; c < 8; ++c) PutColourRule(sink, 'b', c, " { background: ");
  PutText(sink,
          "</style>\n"
          "</head>\n"
          "<body>\n");
}

void PutFileHeading(PageSink* sink, const uint8_t* name, size_t n) {
  PutText(sink, "<h1>");
  PutName(sink, name, n);
  PutText(sink, "</h1>\n");
}

// With no BBS name the title moves up from h2 to h1, so the page has a main heading either way.
// Only the BBS name may be in code page 437; the other texts are taken as UTF-8.
void PutBoardHeading(PageSink* sink, const uint8_t* bbs, size_t bbs_length, const char* title,
                     size_t title_length, const char* updated, const PageLink* links, int count) {
  if (bbs_length > 0) {
    PutText(sink, "<h1>");
    PutName(sink, bbs, bbs_length);
    PutText(sink, "</h1>\n<h2>");
  } else {
    PutText(sink, "<h1>");
  }
  PutEscaped(sink, title, title_length);
  PutText(sink, bbs_length > 0 ? "</h2>\n" : "</h1>\n");
  PutText(sink, "<p class=\"updated\">updated ");
  PutEscaped(sink, updated, std::strlen(updated));
  PutText(sink, "</p>\n<nav>");
  // Tracks what was written, not the index: when the first link is skipped, the next one must not
  // begin with a separator.
  bool first = true;
  for (int i = 0; i < count; ++i) {
    const PageLink& link = links[i];
    // The page being shown is listed even if its Exists is not set; any other page needs it, so
    // that no link leads nowhere.
    if (!link.Exists && !link.Here) continue;
    if (!first) PutText(sink, " | ");
    first = false;
    if (link.Here) {
      PutText(sink, "<strong>");
      PutEscaped(sink, link.Text, std::strlen(link.Text));
      PutText(sink, "</strong>");
    } else {
      PutText(sink, "<a href=\"");
      // Escaped for HTML only, with no percent-encoding, so Href must already be a usable address.
      PutEscaped(sink, link.Href, std::strlen(link.Href));
      PutText(sink, "\">");
      PutEscaped(sink, link.Text, std::strlen(link.Text));
      PutText(sink, "</a>");
    }
  }
  PutText(sink, "</nav>\n");
}

void PutPageEnd(PageSink* sink) { PutText(sink, "</body>\n</html>\n"); }

}  // namespace talvero
