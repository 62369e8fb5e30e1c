#include "eps/PostScriptComments.h"

#include <cstring>

#include "toolbox/Drawing.h"
#include "toolbox/Handles.h"

namespace {
constexpr short kPostScriptHandle = 192;
}  // namespace

void PostScriptLine(const unsigned char* line) {
  if (!line) return;
  Handle h = NewHandle(257);
  if (!h) return;
  const int n = line[0];
  std::memcpy(*h, line + 1, size_t(n));
  (*h)[n] = '\r';
  PicComment(kPostScriptHandle, short(n + 1), h);
  DisposeHandle(h);
}
