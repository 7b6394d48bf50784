/*
 * Looks up a user's home directory in passwd text, taking one line at a time, cutting it into
 * views of the caller's text and comparing the id field as a number; only the home returned is
 * copied.
 */
#include "passwd_file.h"

#include <array>

namespace {

// "name:password:uid:gid:gecos:home:shell"
constexpr std::size_t kUidField = 2;
constexpr std::size_t kHomeField = 5;

// The line's fields up to the home directory; false when it has fewer.
bool splitFields(std::string_view line, std::array<std::string_view, kHomeField + 1>* fields) {
  for (std::size_t i = 0; i <= kHomeField; ++i) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      // The home may end the line without a colon: "a:x:7:7::/h" gives "/h", but "a:x:7" runs out
      // at field 2 and is refused.
      if (i < kHomeField) return false;
      (*fields)[i] = line;
      return true;
    }
    (*fields)[i] = line.substr(0, colon);
    line.remove_prefix(colon + 1);
  }
  return true;
}

// A user id as the file spells it: decimal digits only.
bool sameUid(std::string_view field, unsigned long uid) {
  // Ten digits are enough for 4294967295, the largest 32-bit id; leading zeros count towards them.
  if (field.empty() || field.size() > 10) return false;
  unsigned long value = 0;
  for (const char c : field) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned long>(c - '0');
  }
  return value == uid;
}

}  // namespace

std::string homeFromPasswd(std::string_view passwd, unsigned long uid) {
  while (!passwd.empty()) {
    const std::size_t end = passwd.find('\n');
    std::string_view line = passwd.substr(0, end);
    // Steps past the line before the checks below, as their continue would otherwise meet it again
    // for ever.
    passwd.remove_prefix(end == std::string_view::npos ? passwd.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#' || line[0] == '+' || line[0] == '-') continue;
    std::array<std::string_view, kHomeField + 1> fields;
    if (!splitFields(line, &fields) || !sameUid(fields[kUidField], uid)) continue;
    return std::string(fields[kHomeField]);
  }
  return {};
}
