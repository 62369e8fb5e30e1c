#include "eps/PostScriptComments.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "toolbox/Drawing.h"
#include "state/Shared.h"
#include "toolbox/Events.h"
#include "toolbox/Files.h"
#include "toolbox/Handles.h"
#include "toolbox/Launch.h"

namespace {
constexpr short kPostScriptHandle = 192;
constexpr long kTransferBlock = 8192;  // bytes of the file read and sent at a time

// One formatted line through PostScriptLine (longer text is cut at 255).
template <typename... Args>
void postScriptf(const char* format, Args... args) {
  unsigned char line[257];
  const int n = std::snprintf(reinterpret_cast<char*>(line + 1), 256, format, args...);
  if (n < 0) return;
  line[0] = static_cast<unsigned char>(n > 255 ? 255 : n);
  PostScriptLine(line);
}

std::string pascalPath(const unsigned char* path) {
  return path ? std::string(reinterpret_cast<const char*>(path + 1), path[0]) : std::string();
}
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

void PSFromFile(const unsigned char* path, short /*volume*/, long /*folder*/) {
  const std::string name = pascalPath(path);
  if (name.empty()) return;
  // Only a regular file is sent: a FIFO or a device would never end.
  std::FILE* f = QvOpenRegularForReading(name);
  if (!f) return;
  Handle buffer = NewHandle(kTransferBlock + 1);
  if (!buffer) {
    std::fclose(f);
    return;
  }
  size_t n;
  do {
    n = std::fread(*buffer, 1, size_t(kTransferBlock), f);
    PicComment(kPostScriptHandle, short(n), buffer);
    // A long file still answers Ctrl-C and SIGTERM: the read cut short is a
    // failure, and the output it goes into is given up.
  } while (n == size_t(kTransferBlock) && !std::ferror(f) && !QvInterruptSignal());
  if (n == size_t(kTransferBlock) && QvInterruptSignal()) QvRecordFailure();
  (*buffer)[0] = '\r';
  PicComment(kPostScriptHandle, 1, buffer);
  DisposeHandle(buffer);
  std::fclose(f);
}

void ProcessEPSJob(const unsigned char* path, short volume, int itemIndex, long folder) {
  const LabelItem* item =
      itemIndex >= 0 && itemIndex < kMaxLabelItems && labelParts[itemIndex] ? QvLabelItem(labelParts[itemIndex]) : nullptr;
  const int hw = (itRect.right - itRect.left) / 2, hh = (itRect.bottom - itRect.top) / 2;
  // A picture of unknown natural size is drawn at the rectangle's size.
  const int pw = item && item->AboveHu > 0 ? item->AboveHu : 2 * hw;
  const int ph = item && item->checkBits > 0 ? item->checkBits : 2 * hh;
  PicComment(PostScriptBegin, 0, nullptr);
  postScriptf("%s", "/originalState save def /showpage {} def");
  postScriptf("%i %i translate", itRect.left + hw, itRect.top + hh);
  postScriptf("%s", "1 -1 scale");
  if (orient != 0) postScriptf("%i rotate", orient);
  postScriptf("%f %f scale", pw > 0 ? 2.0 * hw / pw : 1.0, ph > 0 ? 2.0 * hh / ph : 1.0);
  postScriptf("%i %i translate", -(pw / 2), -(ph / 2));
  PSFromFile(path, volume, folder);
  postScriptf("%s", "originalState restore");
  PicComment(PostScriptEnd, 0, nullptr);
}
