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

}  // namespace
