// What every implementation of the platform shares: the wording of a
// failure, the check for a NUL byte, the names of the console streams, the
// plain data buffer.
#include "platform.h"

#include <new>

namespace platform {

std::string fileFailure(std::string_view action, std::string_view path, std::string_view reason) {
  std::string text;
  text.reserve(action.size() + path.size() + reason.size() + 3);
  return text.append(action).append(" ").append(path).append(": ").append(reason);
}

bool hasNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

bool interruptionEndsWait(int count, bool console) { return count >= (console ? 2 : 1); }

DataBuffer plainDataBuffer(std::size_t n) {
  void* p = std::malloc(n > 0 ? n : 1);
  if (p == nullptr) throw std::bad_alloc();
  return DataBuffer(static_cast<std::uint8_t*>(p));
}

}  // namespace platform
