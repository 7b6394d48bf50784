// Windows paths beyond MAX_PATH: the form the system takes at any length,
// whatever the registry says about long paths. Plain C++, so that the tests
// run on every system.
#pragma once

#include <string>
#include <string_view>

// The extended-length ("\\?\") form of a full path as GetFullPathNameW
// returns it (backslashes, no "." or ".." left): "C:\d" becomes "\\?\C:\d",
// "\\server\share\d" becomes "\\?\UNC\server\share\d". A path already in a
// device form ("\\?\", "\\.\") or not full comes back as it is, since the
// prefix would change what it names.
std::u16string extendedLengthPath(std::u16string_view fullPath);
