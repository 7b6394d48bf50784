#include "line_reader.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr std::size_t kReadChunk = 65536;

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

}  // namespace

// A UTF-16 code unit or surrogate pair may be split across two reads; its
// start waits in the decoder for the rest.
void LineReader::appendInput(std::string_view bytes) {
  if (encoding_ == Encoding::kUtf16Le || encoding_ == Encoding::kUtf16Be) {
    utf16_.decodeBytes(
        bytes, encoding_ == Encoding::kUtf16Be ? ByteOrder::kBigEndian : ByteOrder::kLittleEndian,
        &pending);
  } else {
    pending.append(bytes);
  }
}

// Reads one more chunk after what is pending; false once the source ended
// and nothing more came of it.
bool LineReader::readMore() {
  if (ended_) return false;
  // Handed-out text goes only now, once per chunk rather than per line.
  pending.erase(0, start_);
  start_ = 0;
  char chunk[kReadChunk];
  std::size_t got = 0;
  const platform::Result result = read(chunk, sizeof chunk, &got);
  if (result && got > 0) {
    appendInput(std::string_view(chunk, got));
    return true;
  }
  ended_ = true;
  interrupted_ = result.kind == platform::Result::kInterrupted;
  // A UTF-16 character that the input ended inside.
  const std::size_t before = pending.size();
  utf16_.finish(&pending);
  return pending.size() != before;
}

// Reads the start of the input until its byte-order mark, if any, is known,
// and sets how the rest is read.
void LineReader::readByteOrderMark() {
  const auto couldBeMark = [this](std::string_view mark) {
    return pending.size() < mark.size() && mark.starts_with(pending);
  };
  while ((couldBeMark(kUtf8Mark) || couldBeMark(kUtf16LeMark) || couldBeMark(kUtf16BeMark)) &&
         readMore()) {
  }
  const std::string_view start = pending;
  encoding_ = Encoding::kUtf8;
  if (start.starts_with(kUtf8Mark)) {
    start_ = kUtf8Mark.size();
  } else if (start.starts_with(kUtf16LeMark) || start.starts_with(kUtf16BeMark)) {
    encoding_ = start.starts_with(kUtf16LeMark) ? Encoding::kUtf16Le : Encoding::kUtf16Be;
    // What came after the mark was read as bytes; it is UTF-16 too.
    const std::string rest = pending.substr(kUtf16LeMark.size());
    pending.clear();
    appendInput(rest);
  }
}

platform::Result readLine(LineReader* reader, std::string* line) {
  if (reader->encoding_ == LineReader::Encoding::kUnknown) reader->readByteOrderMark();
  std::string& pending = reader->pending;
  // Text of this line already searched for its end; counted from its start,
  // which readMore may move to the front.
  std::size_t scanned = 0;
  for (;;) {
    const std::size_t end = pending.find('\n', reader->start_ + scanned);
    if (end != std::string::npos) {
      std::size_t cut = end;
      if (cut > reader->start_ && pending[cut - 1] == '\r') --cut;
      line->assign(pending, reader->start_, std::min(cut - reader->start_, kMaxLine));
      reader->start_ = end + 1;
      return {platform::Result::kDone};
    }
    // Past this, even a "\r\n" to come leaves more than kMaxLine bytes.
    if (pending.size() - reader->start_ > kMaxLine + 1) {
      line->assign(pending, reader->start_, kMaxLine);
      // Drop the rest of the line, a chunk at a time.
      pending.clear();
      reader->start_ = 0;
      for (;;) {
        if (!reader->readMore()) {
          return {reader->interrupted_ ? platform::Result::kInterrupted : platform::Result::kDone};
        }
        const std::size_t lineEnd = pending.find('\n');
        if (lineEnd != std::string::npos) {
          reader->start_ = lineEnd + 1;
          return {platform::Result::kDone};
        }
        pending.clear();
      }
    }
    scanned = pending.size() - reader->start_;
    if (!reader->readMore()) break;
  }
  // A line still being typed when an interruption came is no answer: it is
  // dropped, as a terminal drops it.
  if (reader->interrupted_) {
    reader->start_ = pending.size();
    return {platform::Result::kInterrupted};
  }
  // No line is left: the input has ended, or could not be read.
  if (reader->start_ == pending.size()) return {platform::Result::kFailed};
  // The last line of the input, without a line end.
  std::size_t cut = pending.size();
  if (pending[cut - 1] == '\r') --cut;
  line->assign(pending, reader->start_, std::min(cut - reader->start_, kMaxLine));
  reader->start_ = pending.size();
  return {platform::Result::kDone};
}
