// The extended-length form of full Windows paths.
#include "long_path.h"

#include <gtest/gtest.h>

namespace {

TEST(ExtendedLengthPath, Forms) {
  struct Case {
    std::u16string full;
    std::u16string extended;
  };
  const Case kCases[] = {
      {u"C:\\data\\sample_1", u"\\\\?\\C:\\data\\sample_1"},
      {u"z:\\", u"\\\\?\\z:\\"},
      {u"\\\\server\\share\\dir", u"\\\\?\\UNC\\server\\share\\dir"},
      // Already extended, or a device: a prefix would name something else.
      {u"\\\\?\\C:\\data", u"\\\\?\\C:\\data"},
      {u"\\\\?\\UNC\\server\\share", u"\\\\?\\UNC\\server\\share"},
      {u"\\\\.\\COM1", u"\\\\.\\COM1"},
      // Not full paths: GetFullPathNameW never returns these for a file.
      {u"C:data", u"C:data"},
      {u"\\data", u"\\data"},
      {u"\\\\", u"\\\\"},
      {u"", u""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.full.begin(), c.full.end()));
    EXPECT_EQ(extendedLengthPath(c.full), c.extended);
  }
}

// A path the user typed in the extended form, as the program holds it
// (the cleaning of a folder turns each "\" into "/"), and as the system
// must get it.
TEST(VerbatimPath, Forms) {
  struct Case {
    std::u16string given;
    std::u16string verbatim;  // empty: not in the extended form
  };
  const Case kCases[] = {
      {u"\\\\?\\C:\\data\\both.", u"\\\\?\\C:\\data\\both."},
      {u"//?/C:/data/both./sample_1", u"\\\\?\\C:\\data\\both.\\sample_1"},
      {u"\\\\?\\C:\\data\\both./sample_1", u"\\\\?\\C:\\data\\both.\\sample_1"},
      // A typed trailing separator and the one the program adds.
      {u"//?/C:/data/both.//sample_1", u"\\\\?\\C:\\data\\both.\\sample_1"},
      {u"//?/UNC/server/share/d /x", u"\\\\?\\UNC\\server\\share\\d \\x"},
      {u"//?/Z:/home/.logs", u"\\\\?\\Z:\\home\\.logs"},
      {u"\\/?\\C:", u"\\\\?\\C:"},
      // Not the extended form: left to the usual handling.
      {u"//./COM1", u""},
      {u"//?", u""},
      {u"/?/C:/x", u""},
      {u"C:/data/both.", u""},
      {u"//server/share", u""},
      {u"", u""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.given.begin(), c.given.end()));
    EXPECT_EQ(isVerbatimPath(c.given), !c.verbatim.empty());
    if (!c.verbatim.empty()) {
      EXPECT_EQ(verbatimPath(c.given), c.verbatim);
    }
  }
}

// What decides how a plain path reaches the system: whether it is full,
// whether it may be too long for its plain form, and which form goes.
TEST(PlainPath, FullOrNot) {
  struct Case {
    std::u16string path;
    bool full;
  };
  const Case kCases[] = {
      {u"C:\\data", true}, {u"c:/data", true}, {u"\\\\server\\share", true}, {u"//server", true},
      {u"C:data", false},  {u"C:", false},     {u"\\data", false},           {u"/data", false},
      {u"data", false},    {u"", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
    EXPECT_EQ(isFullPath(c.path), c.full);
  }
}

TEST(PlainPath, LengthDecidesTheForm) {
  const std::u16string shortFull = u"C:\\" + std::u16string(kShortPathLimit - 4, u'd');
  const std::u16string longFull = shortFull + u"d";  // kShortPathLimit characters
  ASSERT_EQ(longFull.size(), kShortPathLimit);
  EXPECT_FALSE(mayBeTooLong(shortFull));
  EXPECT_TRUE(mayBeTooLong(longFull));
  EXPECT_TRUE(mayBeTooLong(u"data\\sample_1"));  // the working directory lengthens it
  EXPECT_TRUE(mayBeTooLong(u"\\sample_1"));      // the current drive's root
  // The path as it came while its full form is short, else the full form
  // extended.
  EXPECT_EQ(pathForLength(u"data", shortFull), u"data");
  EXPECT_EQ(pathForLength(u"data", longFull), u"\\\\?\\" + longFull);
  EXPECT_EQ(withBackslashes(u"C:/a/b\\c"), u"C:\\a\\b\\c");
}

// A sample file's path in its folder: one separator between them, so that
// the root folder stays the current drive's root and never becomes the
// start of a network path.
TEST(PathInFolder, OneSeparator) {
  struct Case {
    const char* dir;
    const char* path;
  };
  const Case kCases[] = {
      {"/", "/sample_1"},
      {"\\", "\\sample_1"},
      {"", "sample_1"},
      {"C:", "C:/sample_1"},
      {"C:/", "C:/sample_1"},
      {"D:/data", "D:/data/sample_1"},
      {"D:/data/", "D:/data/sample_1"},
      {"//server/share", "//server/share/sample_1"},
      {"//?/C:/x", "//?/C:/x/sample_1"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.dir);
    EXPECT_EQ(pathInFolder(c.dir, "sample_1"), c.path);
  }
}

}  // namespace
