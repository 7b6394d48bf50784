/*
 * Rewrites Windows paths purely as text, asking the system nothing. A path in the extended form
 * goes through verbatimPath; any other gets backslashes, and if mayBeTooLong holds, pathForLength
 * chooses between it and its extended full form. The system does not normalise extended paths, so
 * that form must start from a full one.
 */
#include "long_path.h"

std::u16string extendedLengthPath(std::u16string_view fullPath) {
  // Past the end this gives NUL, so short paths fail the tests below without length checks.
  const auto at = [fullPath](std::size_t i) { return i < fullPath.size() ? fullPath[i] : u'\0'; };
  const char16_t drive = at(0);
  if (((drive >= u'A' && drive <= u'Z') || (drive >= u'a' && drive <= u'z')) && at(1) == u':' &&
      at(2) == u'\\') {
    return u"\\\\?\\" + std::u16string(fullPath);
  }
  if (at(0) == u'\\' && at(1) == u'\\') {
    // "\\?\" and "\\.\" name devices or are extended already.
    if ((at(2) == u'?' || at(2) == u'.') && at(3) == u'\\') return std::u16string(fullPath);
    if (at(2) != u'\0' && at(2) != u'\\') {
      return u"\\\\?\\UNC\\" + std::u16string(fullPath.substr(2));
    }
  }
  return std::u16string(fullPath);
}

namespace {

bool isSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

}  // namespace

bool isVerbatimPath(std::u16string_view path) {
  return path.size() >= 4 && isSeparator(path[0]) && isSeparator(path[1]) && path[2] == u'?' &&
         isSeparator(path[3]);
}

std::u16string verbatimPath(std::u16string_view path) {
  std::u16string result = u"\\\\?\\";
  for (const char16_t c : path.substr(4)) {
    if (!isSeparator(c)) {
      result += c;
    } else if (result.back() != u'\\') {
      result += u'\\';
    }
  }
  return result;
}

bool isFullPath(std::u16string_view path) {
  // The separator is required because "C:d" is relative to that drive's current directory.
  if (path.size() >= 3 && path[1] == u':' && isSeparator(path[2])) return true;
  return path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]);
}

std::u16string withBackslashes(std::u16string_view path) {
  std::u16string out(path);
  for (char16_t& c : out) {
    if (c == u'/') c = u'\\';
  }
  return out;
}

bool mayBeTooLong(std::u16string_view path) {
  return path.size() >= kShortPathLimit || !isFullPath(path);
}

std::u16string pathForLength(std::u16string_view path, std::u16string_view fullPath) {
  // The full form is measured, not path: 247 characters stay as given, 248 are extended.
  if (fullPath.size() < kShortPathLimit) return std::u16string(path);
  return extendedLengthPath(fullPath);
}

std::string pathInFolder(std::string_view dir, std::string_view name) {
  std::string path(dir);
  // Emptiness is tested first, as back() needs a character.
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  return path.append(name);
}
