/*
 * Bounded copying and in-place cleaning of character buffers, both leaving zero-terminated text.
 */
#include "eps/TextRuns.h"

#include "state/Shared.h"

int GetToChar(Str255 out, const char* source, int start, char stop) {
  int p = start;
  int n = 0;
  if (source[p] != 0) {
    for (;;) {
      // Past 254 characters only p advances, so out[255] stays free for the closing zero.
      if (n < 254) out[1 + n++] = static_cast<unsigned char>(source[p]);
      const char next = source[++p];
      if (next == stop || next == '\r' || next == 0 || next == '>') break;
    }
  }
  out[0] = static_cast<unsigned char>(n);
  out[1 + n] = 0;
  return p;
}

char* trim32(char* text) {
  // The shared len1 is not measured from text, hence the clamping into the buffer.
  int cut = len1;
  if (cut < 0) cut = 0;
  if (cut > kMainCodeSize - 1) cut = kMainCodeSize - 1;
  text[cut] = 0;
  for (char* c = text; *c; ++c) {
    if (static_cast<unsigned char>(*c) < 32) *c = '-';
  }
  return text;
}
