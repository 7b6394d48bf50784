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

// True for a path the user gave in the extended-length form: "\\?\" at its
// start, with "/" or "\" for each of the three separators (the program's
// cleaning of a typed folder turns "\\?\" into "//?/").
bool isVerbatimPath(std::u16string_view path);

// A path for which isVerbatimPath holds, as the system must get it: in the
// "\\?\" form, every "/" a "\" and each run of separators one (an empty
// name is no name the system could create), nothing else changed. The
// system does not normalise such a path: "both." stays "both.", not "both".
std::u16string verbatimPath(std::u16string_view path);
