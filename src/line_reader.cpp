#include "line_reader.h"

#include <algorithm>
#include <string_view>

#include "utf8.h"

namespace {

constexpr std::size_t kReadChunk = 65536;

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

// Takes one UTF-16 code unit; a character is appended once it is whole.
void takeUnit(LineReader* reader, char16_t unit) {
  std::string& out = reader->pending;
  if (reader->highSurrogate != 0) {
    const char16_t high = reader->highSurrogate;
    reader->highSurrogate = 0;
    if (isLowSurrogate(unit)) {
      appendUtf8(fromSurrogates(high, unit), &out);
      return;
    }
    appendUtf8(U'\uFFFD', &out);
  }
  if (isHighSurrogate(unit)) {
    reader->highSurrogate = unit;
  } else {
    appendUtf8(isLowSurrogate(unit) ? U'\uFFFD' : char32_t{unit}, &out);
  }
}

// Appends bytes read to the pending text, as UTF-8. A UTF-16 code unit or
// surrogate pair may be split across two reads; its start waits in the
// reader for the rest.
void appendInput(LineReader* reader, std::string_view bytes) {
  const InputEncoding encoding = reader->encoding;
  if (encoding != InputEncoding::kUtf16Le && encoding != InputEncoding::kUtf16Be) {
    reader->pending.append(bytes);
    return;
  }
  const bool bigEndian = encoding == InputEncoding::kUtf16Be;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (reader->oddByte < 0) {
      reader->oddByte = b;
      continue;
    }
    const auto first = static_cast<unsigned>(reader->oddByte);
    reader->oddByte = -1;
    takeUnit(reader, static_cast<char16_t>(bigEndian ? (first << 8) | b : (b << 8) | first));
  }
}

// Reads one more chunk after what is pending; false once the source ended
// and nothing more came of it.
bool readMore(LineReader* reader) {
  if (reader->ended) return false;
  // Handed-out text goes only now, once per chunk rather than per line.
  reader->pending.erase(0, reader->start);
  reader->start = 0;
  char chunk[kReadChunk];
  const std::ptrdiff_t got = reader->read(chunk, sizeof chunk);
  if (got > 0) {
    appendInput(reader, std::string_view(chunk, static_cast<std::size_t>(got)));
    return true;
  }
  reader->ended = true;
  // A UTF-16 character that the input ended inside.
  const std::size_t before = reader->pending.size();
  if (reader->highSurrogate != 0) appendUtf8(U'\uFFFD', &reader->pending);
  if (reader->oddByte >= 0) appendUtf8(U'\uFFFD', &reader->pending);
  reader->highSurrogate = 0;
  reader->oddByte = -1;
  return reader->pending.size() != before;
}

// Reads the start of the input until its byte-order mark, if any, is known,
// and sets how the rest is read.
void readByteOrderMark(LineReader* reader) {
  std::string& pending = reader->pending;
  const auto couldBeMark = [&pending](std::string_view mark) {
    return pending.size() < mark.size() && mark.starts_with(pending);
  };
  while ((couldBeMark(kUtf8Mark) || couldBeMark(kUtf16LeMark) || couldBeMark(kUtf16BeMark)) &&
         readMore(reader)) {
  }
  const std::string_view start = pending;
  reader->encoding = InputEncoding::kUtf8;
  if (start.starts_with(kUtf8Mark)) {
    reader->start = kUtf8Mark.size();
  } else if (start.starts_with(kUtf16LeMark) || start.starts_with(kUtf16BeMark)) {
    reader->encoding =
        start.starts_with(kUtf16LeMark) ? InputEncoding::kUtf16Le : InputEncoding::kUtf16Be;
    // What came after the mark was read as bytes; it is UTF-16 too.
    const std::string rest = pending.substr(kUtf16LeMark.size());
    pending.clear();
    appendInput(reader, rest);
  }
}

}  // namespace

bool readLine(LineReader* reader, std::string* line) {
  if (reader->encoding == InputEncoding::kUnknown) readByteOrderMark(reader);
  std::string& pending = reader->pending;
  // Text of this line already searched for its end; counted from its start,
  // which readMore may move to the front.
  std::size_t scanned = 0;
  for (;;) {
    const std::size_t end = pending.find('\n', reader->start + scanned);
    if (end != std::string::npos) {
      std::size_t cut = end;
      if (cut > reader->start && pending[cut - 1] == '\r') --cut;
      line->assign(pending, reader->start, std::min(cut - reader->start, kMaxLine));
      reader->start = end + 1;
      return true;
    }
    // Past this, even a "\r\n" to come leaves more than kMaxLine bytes.
    if (pending.size() - reader->start > kMaxLine + 1) {
      line->assign(pending, reader->start, kMaxLine);
      // Drop the rest of the line, a chunk at a time.
      pending.clear();
      reader->start = 0;
      for (;;) {
        if (!readMore(reader)) return true;
        const std::size_t lineEnd = pending.find('\n');
        if (lineEnd != std::string::npos) {
          reader->start = lineEnd + 1;
          return true;
        }
        pending.clear();
      }
    }
    scanned = pending.size() - reader->start;
    if (!readMore(reader)) break;
  }
  if (reader->start == pending.size()) return false;
  // The last line of the input, without a line end.
  std::size_t cut = pending.size();
  if (pending[cut - 1] == '\r') --cut;
  line->assign(pending, reader->start, std::min(cut - reader->start, kMaxLine));
  reader->start = pending.size();
  return true;
}
