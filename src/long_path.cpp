/*
 * Looks at no more than the first four characters to tell a drive path from a server path, and
 * returns a copy with the matching prefix or none.
 */
#include "long_path.h"

std::u16string extendedLengthPath(std::u16string_view fullPath) {
  // Reads as NUL past the end, so a short path such as "C:" fails the tests below without an index
  // out of range.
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
