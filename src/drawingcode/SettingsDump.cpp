// Diagnostic dumps of one rendering: "settings<name>.txt" in the renderer's
// settings folder, the record beside the shared settings it was copied into
// (printsettings) or the shared settings alone (printsettings2). Lines end
// with CR LF; texts are written as they stand.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "drawingcode/Renderer.h"

namespace {

// The dump file, replacing an earlier one; null when it cannot be opened or
// its path does not fit.
FILE* OpenDump(const char* name) {
  char folder[1024];
  getappsupportfolderf(folder, sizeof folder, kRendererFolderName);
  if (!folder[0]) return nullptr;
  mkdir(folder, 0777);
  char path[1024];
  const int n = std::snprintf(path, sizeof path, "%s/settings%s.txt", folder, name);
  if (n < 0 || size_t(n) >= sizeof path) return nullptr;
  return std::fopen(path, "wb");
}

// A text of a record or shared buffer, written up to its terminator but
// never past its size.
void Text(FILE* f, const char* text, size_t size) { std::fwrite(text, 1, strnlen(text, size), f); }

void Text(FILE* f, const unsigned char* text, size_t size) { Text(f, reinterpret_cast<const char*>(text), size); }

}  // namespace

void printsettings(const Barcode& r, const char* name, int value) {
  FILE* f = OpenDump(name);
  if (!f) return;
  std::fprintf(f, "%lf %d\r\n", r.magnification, int(Siz));
  std::fprintf(f, "%lf %d\r\n", r.barHeight, int(Hei));
  std::fprintf(f, "%lf %d\r\n", r.widthReduction, BW);
  std::fprintf(f, "%d %d\r\n", r.dataLength, len1);
  std::fprintf(f, "%d\r\n", r.textHeight);
  std::fprintf(f, "%d\r\n", r.resolution);
  std::fprintf(f, "%d\r\n", r.originX);
  std::fprintf(f, "%d\r\n", r.originY);
  Text(f, r.data, sizeof r.data);
  std::fputs(" ", f);
  Text(f, chMainCode, sizeof chMainCode);
  std::fputs("\r\n", f);
  Text(f, r.belowFont, sizeof r.belowFont);
  std::fputs("\r\n", f);
  Text(f, r.aboveFont, sizeof r.aboveFont);
  std::fputs("\r\n", f);
  std::fprintf(f, "%d\r\n", r.textSize);
  std::fprintf(f, "%lf\r\n", gRendererScale);
  Text(f, r.widths, sizeof r.widths);
  std::fputs("\r\n", f);
  Text(f, chNum, sizeof chNum);
  std::fputs("\r\n", f);
  std::fprintf(f, "%d %d\r\n", r.widthsLength, cu_len);
  std::fprintf(f, "%d %d\r\n", r.showTextBelow, human);
  std::fprintf(f, "%d\r\n", r.alignment);
  std::fprintf(f, "%d\r\n", parselabels);
  std::fprintf(f, "%d\r\n", value);
  std::fclose(f);
}

void printsettings2(const char* name, int value) {
  FILE* f = OpenDump(name);
  if (!f) return;
  std::fprintf(f, "%d\r\n", int(Siz));
  std::fprintf(f, "%d\r\n", int(Hei));
  std::fprintf(f, "%d\r\n", BW);
  std::fprintf(f, "%d\r\n", len1);
  std::fprintf(f, "%d\r\n", len2);
  Text(f, chMainCode, sizeof chMainCode);
  std::fputs("\r\n", f);
  Text(f, chNum, sizeof chNum);
  std::fputs("\r\n", f);
  std::fprintf(f, "%d\r\n", cu_len);
  std::fprintf(f, "%d\r\n", human);
  std::fprintf(f, "%d\r\n", value);
  std::fclose(f);
}
