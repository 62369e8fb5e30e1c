/*
 * Converts to and from length-prefixed strings, cutting text at 254 bytes so that length byte and
 * ending zero fit in 256.
 */
#include "common/Pascal.h"

#include <cstring>

namespace qvtest {

std::string Pascal(const unsigned char* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

void SetPascal(Str255 s, const std::string& text) {
  const size_t n = text.size() > 254 ? 254 : text.size();
  s[0] = static_cast<unsigned char>(n);
  std::memcpy(s + 1, text.data(), n);
  s[n + 1] = 0;
}

}  // namespace qvtest
