// Windows paths beyond MAX_PATH: the form the system takes at any length,
// whatever the registry says about long paths. Plain C++, so that the tests
// run on every system.
#pragma once

#include <cstddef>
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

// CreateDirectoryW's limit (MAX_PATH less room for an 8.3 file name): a full
// path this long or longer goes to the system in its extended form.
inline constexpr std::size_t kShortPathLimit = 260 - 12;

// True for a full path: a drive and a separator ("C:\", "C:/"), or two
// separators at the start (a network or device path).
bool isFullPath(std::u16string_view path);

// A plain path (not in the extended form) as the system is to get it when
// it is short: every "/" a "\" ("/" and "\" are one to Windows; Wine alone
// takes a path that starts with "/" for one of the host).
std::u16string withBackslashes(std::u16string_view path);

// True when a path with backslashes may be too long for the system in its
// plain form: it is not full (a long working directory makes it long), or
// it is kShortPathLimit characters or more. The caller then asks the system
// for its full form and passes it to pathForLength.
bool mayBeTooLong(std::u16string_view path);

// What goes to the system for path, given fullPath, its full form from
// GetFullPathNameW: path itself while the full form stays short, else the
// extended form of the full path.
std::u16string pathForLength(std::u16string_view path, std::u16string_view fullPath);

// The path of the file name in the folder dir (as the program holds it,
// with "/"): joined with one "/", none when dir already ends with a
// separator, and name alone for an empty dir (the working directory). So
// the root folder "/" gives "/sample_1", the root of the current drive, and
// not "//sample_1", which Windows would take for the start of a network
// path; "//server/share" stays a network path.
std::string pathInFolder(std::string_view dir, std::string_view name);
