// The home directory from the text of a password file.
#include "passwd_file.h"

#include <gtest/gtest.h>

namespace {

TEST(HomeFromPasswd, Lines) {
  const char* kFile =
      "root:x:0:0:root:/root:/bin/bash\n"
      "# a comment:x:1000:1000::/nowhere:/bin/sh\n"
      "+nis:x:1000:1000::/nis:/bin/sh\n"
      "short:x:1000:1000\n"
      "daemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n"
      "alice:x:1000:1000:Alice,,,:/home/alice:/bin/bash\n"
      "again:x:1000:1000::/home/again:/bin/bash\n"
      "noshell:x:1001:1001::/home/noshell\n"
      "crlf:x:1002:1002::/home/crlf:/bin/sh\r\n"
      "nohome:x:1003:1003:::/bin/sh\n"
      "spaced:x: 1004:1004::/home/spaced:/bin/sh\n"
      "last:x:4294967294:1::/home/last:/bin/sh";
  struct Case {
    unsigned long uid;
    const char* home;
  };
  const Case kCases[] = {
      {0, "/root"},
      {1, "/usr/sbin"},
      // The first line of the user wins; comments, NIS entries and cut
      // lines do not count.
      {1000, "/home/alice"},
      {1001, "/home/noshell"},
      {1002, "/home/crlf"},
      {1003, ""},
      {1004, ""},  // " 1004" is no user id
      {4294967294, "/home/last"},
      {10, ""},
      {100, ""},  // a prefix of 1000
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.uid);
    EXPECT_EQ(homeFromPasswd(kFile, c.uid), c.home);
  }
  EXPECT_EQ(homeFromPasswd("", 0), "");
}

}  // namespace
