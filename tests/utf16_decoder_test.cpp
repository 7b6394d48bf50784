// UTF-16 decoded piece by piece: every split of the input gives the same
// UTF-8, and a lone surrogate becomes what the caller's rule says.
#include "utf16_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The input cut once at every place (one piece being the whole input), and
// into one-element pieces; each way, the decoder's text once finished.
template <typename Text, typename Feed>
void expectEverySplit(const Text& input, LoneSurrogate rule, const std::string& expected,
                      Feed feed) {
  for (std::size_t cut = 0; cut <= input.size(); ++cut) {
    SCOPED_TRACE(cut);
    Utf16Decoder decoder(rule);
    std::string out;
    feed(&decoder, input.substr(0, cut), &out);
    feed(&decoder, input.substr(cut), &out);
    decoder.finish(&out);
    EXPECT_EQ(out, expected);
  }
  Utf16Decoder decoder(rule);
  std::string out;
  for (std::size_t i = 0; i < input.size(); ++i) feed(&decoder, input.substr(i, 1), &out);
  decoder.finish(&out);
  EXPECT_EQ(out, expected) << "one at a time";
}

TEST(Utf16Decoder, UnitsUnderEitherRule) {
  struct Case {
    const char* what;
    std::u16string units;
    std::string kept;      // LoneSurrogate::kKeep
    std::string replaced;  // LoneSurrogate::kReplace
  };
  const Case kCases[] = {
      {"nothing", u"", "", ""},
      {"ascii and nul", std::u16string(u"a\0z", 3), std::string("a\0z", 3), std::string("a\0z", 3)},
      {"two and three bytes", u"\u00E9\u65E5\uFFFF", "\xC3\xA9\xE6\x97\xA5\xEF\xBF\xBF",
       "\xC3\xA9\xE6\x97\xA5\xEF\xBF\xBF"},
      {"a pair", u"\xD83D\xDE00", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"the lowest pair", u"\xD800\xDC00", "\xF0\x90\x80\x80", "\xF0\x90\x80\x80"},
      {"the highest pair", u"\xDBFF\xDFFF", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
      {"a high before a letter", u"\xD800x", "\xED\xA0\x80x", kReplacement + "x"},
      {"a lone low", u"a\xDC00", "a\xED\xB0\x80", "a" + kReplacement},
      {"low before high is no pair", u"\xDFFF\xDBFF", "\xED\xBF\xBF\xED\xAF\xBF",
       kReplacement + kReplacement},
      {"a high, then a pair", u"\xD800\xD83D\xDE00", "\xED\xA0\x80\xF0\x9F\x98\x80",
       kReplacement + "\xF0\x9F\x98\x80"},
      {"a high at the end", u"a\xD83D", "a\xED\xA0\xBD", "a" + kReplacement},
      {"two highs at the end", u"\xD800\xDBFF", "\xED\xA0\x80\xED\xAF\xBF",
       kReplacement + kReplacement},
  };
  const auto feed = [](Utf16Decoder* decoder, std::u16string_view units, std::string* out) {
    decoder->decode(units, out);
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    {
      SCOPED_TRACE("kept");
      expectEverySplit(std::u16string_view(c.units), LoneSurrogate::kKeep, c.kept, feed);
    }
    {
      SCOPED_TRACE("replaced");
      expectEverySplit(std::u16string_view(c.units), LoneSurrogate::kReplace, c.replaced, feed);
    }
  }
}

TEST(Utf16Decoder, BytesInEitherOrder) {
  struct Case {
    const char* what;
    std::string bytes;
    ByteOrder order;
    LoneSurrogate rule;
    std::string text;
  };
  constexpr ByteOrder kLe = ByteOrder::kLittleEndian;
  constexpr ByteOrder kBe = ByteOrder::kBigEndian;
  constexpr LoneSurrogate kReplace = LoneSurrogate::kReplace;
  constexpr LoneSurrogate kKeep = LoneSurrogate::kKeep;
  const Case kCases[] = {
      {"little-endian", std::string("a\0\xE5\x65", 4), kLe, kReplace, "a\xE6\x97\xA5"},
      {"big-endian", std::string("\0a\x65\xE5", 4), kBe, kReplace, "a\xE6\x97\xA5"},
      // Bytes that look like line ends are halves of other characters.
      {"a unit holding 0A", "\x0A\x01", kLe, kReplace, "\xC4\x8A"},
      {"a pair, little-endian", std::string("\x3D\xD8\x00\xDE", 4), kLe, kReplace,
       "\xF0\x9F\x98\x80"},
      {"a pair, big-endian", std::string("\xD8\x3D\xDE\x00", 4), kBe, kReplace, "\xF0\x9F\x98\x80"},
      {"a lone high kept", "\xD8\x3D", kBe, kKeep, "\xED\xA0\xBD"},
      {"an odd last byte", std::string("a\0b", 3), kLe, kReplace, "a" + kReplacement},
      // Half a unit is no surrogate: it is replaced whatever the rule.
      {"an odd last byte, surrogates kept", std::string("a\0b", 3), kLe, kKeep, "a" + kReplacement},
      {"an odd byte after a high", std::string("\xD8\x00x", 3), kBe, kReplace,
       kReplacement + kReplacement},
      {"one byte", "x", kLe, kReplace, kReplacement},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    expectEverySplit(std::string_view(c.bytes), c.rule, c.text,
                     [&c](Utf16Decoder* decoder, std::string_view bytes, std::string* out) {
                       decoder->decodeBytes(bytes, c.order, out);
                     });
  }
}

// Text waits only while its rest may still come, and an ended input leaves
// nothing behind for the next one.
TEST(Utf16Decoder, WaitsForTheRest) {
  Utf16Decoder decoder(LoneSurrogate::kKeep);
  std::string out;
  EXPECT_FALSE(decoder.waiting());
  decoder.decode(u"a\xD83D", &out);
  EXPECT_EQ(out, "a");
  EXPECT_TRUE(decoder.waiting());
  decoder.decode(u"\xDE00", &out);
  EXPECT_EQ(out, "a\xF0\x9F\x98\x80");
  EXPECT_FALSE(decoder.waiting());

  decoder.decodeBytes("\x3D", ByteOrder::kLittleEndian, &out);
  EXPECT_TRUE(decoder.waiting());
  decoder.decodeBytes("\xD8", ByteOrder::kLittleEndian, &out);
  EXPECT_TRUE(decoder.waiting());
  EXPECT_EQ(out, "a\xF0\x9F\x98\x80");

  out.clear();
  decoder.finish(&out);
  EXPECT_EQ(out, "\xED\xA0\xBD");
  EXPECT_FALSE(decoder.waiting());
  decoder.finish(&out);
  EXPECT_EQ(out, "\xED\xA0\xBD") << "a second finish has nothing left";
  // The high finished above is gone: this low is alone.
  decoder.decode(u"\xDE00", &out);
  EXPECT_EQ(out, "\xED\xA0\xBD\xED\xB8\x80");
}

}  // namespace
