// The layout text of the label document and the settings comment of an EPS
// file read back.
#include "label/LayoutText.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "codes2d/PDF417.h"
#include "label/Batch.h"
#include "label/LabelItems.h"
#include "label/Units.h"
#include "support/FileTable.h"
#include "toolbox/Files.h"
#include "toolbox/Numbers.h"
#include "toolbox/Windows.h"

namespace {

QvSettingsCommentHooks gSettingsComment{};

}  // namespace

void QvSetSettingsCommentHooks(const QvSettingsCommentHooks& hooks) { gSettingsComment = hooks; }

std::string QvCurrentSettingsComment() {
  return gSettingsComment.QvSettingsComment ? gSettingsComment.QvSettingsComment() : std::string();
}

std::string QvCurrentSettingsTitle() {
  return gSettingsComment.QvSettingsTitle ? gSettingsComment.QvSettingsTitle() : std::string();
}

namespace {

constexpr int kLineLimit = 254;  // characters of one formatted line or piece

// Writes a formatted piece; a piece too long for its buffer keeps its first
// characters and, when it is a whole record, still ends with ">\r".
void writePiece(const char* text, int length, bool record) {
  std::string out(text, static_cast<size_t>(length));
  if (length > kLineLimit) {
    out.resize(kLineLimit);
    if (record) out.replace(kLineLimit - 2, 2, ">\r");
  }
  if (bFil[kFileSlotDocument] == 0) return;
  long count = static_cast<long>(out.size());
  FSWrite(bFil[kFileSlotDocument], &count, out.data());
}

template <typename... Args>
void writeFormatted(bool record, const char* format, Args... args) {
  char buffer[kLineLimit + 1];
  const int n = std::snprintf(buffer, sizeof buffer, format, args...);
  if (n < 0) return;
  if (n <= kLineLimit) {
    writePiece(buffer, n, record);
  } else {
    std::string whole(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(whole.data(), whole.size(), format, args...);
    writePiece(whole.data(), n, record);
  }
}

// The name of the barcode line's Type; empty for code types without one.
const char* layoutTypeName(int codeType) {
  switch (codeType) {
    case kCodeEAN13: return "EAN 13";
    case kCodeISBN: return "ISBN";
    case kCodeISSN: return "ISSN";
    case kCodeEAN8: return "EAN 8";
    case kCodeITF: return "ITF";
    case kCodeCode128: return "Code 128";
    case kCodeCode39: return "Code 39";
    default: return "";
  }
}

// A text of an item up to the first vertical tab (and always within its field).
std::string upToTab(const char* field, size_t size) {
  size_t n = 0;
  while (n < size && field[n] && field[n] != kItemTextSeparator) ++n;
  return std::string(field, n);
}

// A millimetre figure as "%g" writes it, whatever the locale.
struct General {
  explicit General(double v) { QvFormatGeneral(text, sizeof text, v); }
  char text[32];
};

std::string pascalText(const char* field, size_t size) {
  const size_t n = static_cast<unsigned char>(field[0]);
  return std::string(field + 1, n < size ? n : size - 1);
}

}  // namespace

void SaveLayoutModeLabel() {
  const int savedMeas = gMeasType;
  gMeasType = kMeasMm;
  writeFormatted(true, "<Label|T=%s|L=%s|A=%d|D=%d|W=%s|H=%s>\r",
                 General(convertToMeas(static_cast<uint32_t>(labelBack.topMargin))).text,
                 General(convertToMeas(static_cast<uint32_t>(labelBack.leftMargin))).text, labelBack.across,
                 labelBack.down, General(convertToMeas(static_cast<uint32_t>(labelBack.labelWidth))).text,
                 General(convertToMeas(static_cast<uint32_t>(labelBack.labelHeight))).text);
  for (int n = 0; n <= labelBack.topItem && n < kMaxLabelItems; ++n) {
    const LabelItem* item = QvLabelItem(labelParts[n]);
    if (!item) continue;
    const Rect& r = item->itRect;
    const double top = convertToMeas(r.top * 10.0), left = convertToMeas(r.left * 10.0);
    const double height = convertToMeas((r.bottom - r.top) * 10.0);
    const double width = convertToMeas((r.right - r.left) * 10.0);
    if (item->iteTyp == kItemBarcode) {
      const std::string data = upToTab(item->chMainCode, sizeof item->chMainCode);
      writeFormatted(true, "<Barcode|X=%s|Y=%s|W=%s|H=%s|Data=%s|Type=%s>\r", General(left).text,
                     General(top).text, General(static_cast<double>(item->Siz / 100)).text,
                     General(static_cast<double>(item->Hei / 100)).text, data.c_str(), layoutTypeName(item->code));
    } else if (item->iteTyp == kItemText) {
      writeFormatted(false, "<Text|X=%s|Y=%s|W=%s|H=%s|Data=", General(left).text, General(top).text,
                     General(width).text, General(height).text);
      Handle text = QvHandleOfRef(item->externalH);
      if (text && *text) {
        const Size size = GetHandleSize(text);
        const char* bytes = *text;
        Size length = 0;
        while (length < size && bytes[length]) ++length;
        long count = length;
        if (bFil[kFileSlotDocument] != 0 && count > 0) FSWrite(bFil[kFileSlotDocument], &count, bytes);
      }
      const std::string font = pascalText(item->fontBelow, sizeof item->fontBelow);
      const char* align = item->TEjust == 1 ? "Centre" : item->TEjust == -1 ? "Right" : "Left";
      writeFormatted(true, "|Font=%s|Size=%d|Style=%s|Align=%s>\r", font.c_str(), item->customTeSize,
                     (item->TEface & 1) ? "Bold" : "", align);
    }
  }
  gMeasType = savedMeas;
}

int numfields(const char* text, char separator) { return text ? NumFields(text, separator) : 1; }

const char* nthfield(const char* text, char separator, int /*count*/) {
  if (!text) return text;
  const char* last = std::strrchr(text, separator);
  return last && separator ? last + 1 : text;
}

int GetSettingsFromEps() {
  constexpr long kHeaderBytes = 2540;
  constexpr int kSearchStart = 11;
  const size_t pathLength = globFilS[0];
  if (pathLength == 0) return kEpsNotOpened;
  const std::string path(reinterpret_cast<const char*>(globFilS) + 1, pathLength);
  short ref = 0;
  if (QvOpenFile(path, 0, 0, fsRdPerm, &ref) != noErr) return kEpsNotOpened;
  char header[kHeaderBytes + 1];
  long count = kHeaderBytes;
  FSRead(ref, &count, header);
  FSClose(ref);
  if (count < 0) count = 0;
  header[count] = 0;

  // The third "%%" from byte 11, each search starting after the last find.
  auto find = [&](long from) -> long {
    for (long i = from; i + 1 < count; ++i)
      if (header[i] == '%' && header[i + 1] == '%') return i;
    return -1;
  };
  long at = find(kSearchStart);
  if (at >= 0) at = find(at + 1);
  if (at >= 0) at = find(at + 1);
  if (at < 0 || count - at < 11 || std::strncmp(header + at, "%%Options:", 10) != 0) return kEpsNoSettings;
  // The comment ends at its line end; one that is not whole (cut short,
  // damaged, no pairs) is read as none.
  std::string comment(header + at + 11, static_cast<size_t>(count - at - 11));
  const size_t end = comment.find_first_of("\r\n");
  if (end != std::string::npos) comment.resize(end);
  if (!gSettingsComment.ConvertString || !gSettingsComment.Readable ||
      !gSettingsComment.Readable(comment.c_str()))
    return kEpsNoSettings;
  lMode = 0;
  hMode = 0;
  const QvFailureWatch watch;
  gSettingsComment.ConvertString(comment.c_str(), 1);
  if (watch.failed()) return kEpsSettingsRefused;
  // Without a label the opened code is the document's single code from now
  // on, as a made one is: item 0, which answers for the current code (its
  // data in the settings comment, the get-data event), holds it.
  if (labelBack.labelWidth == 0) QvStoreSingleCode(false);
  if (wp) {
    Rect whole;
    InvalWindowRect(wp, GetWindowPortBounds(wp, &whole));
  }
  return kEpsSettingsRead;
}
