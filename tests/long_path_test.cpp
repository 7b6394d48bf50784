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

}  // namespace
