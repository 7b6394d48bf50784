// The home directory of a user as the password file (/etc/passwd) records
// it, read without the C library's name service: a static program has no
// NSS modules to ask. Plain C++, so that the tests run on every system.
#pragma once

#include <string>
#include <string_view>

// The home directory field of the first line of passwd text (the file's
// whole contents) whose user id field is uid; "" when no line has it, or its
// home is empty. Lines that are comments, NIS entries ("+", "-") or have
// too few fields are passed over.
std::string homeFromPasswd(std::string_view passwd, unsigned long uid);
