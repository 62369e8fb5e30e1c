// One verification with its log: the symbol's length and size, the ideal
// symbol made by the system's own encoder, the deviation of every bar and
// space from it, the verdict and the element listings.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "codes/Codes.h"
#include "state/Shared.h"
#include "support/Paths.h"
#include "toolbox/Files.h"
#include "verify/Verifier.h"

namespace {

std::FILE* logRef = nullptr;  // open while a verification runs

int64_t W(int i) { return i >= 0 && i < kVerifyEntries ? barWidths[i] : 0; }

int32_t clamp32(int64_t v) { return int32_t(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v); }

// A value in hundredths as "units.hh", a minus sign before a negative one.
void writeHundredths(int64_t v, const char* before, const char* after) {
  char text[64];
  const int64_t magnitude = v < 0 ? -v : v;
  std::snprintf(text, sizeof text, "%s%s%lld.%02lld%s", before, v < 0 ? "-" : "", (long long)(magnitude / 100),
                (long long)(magnitude % 100), after);
  QvLogText(text);
}

// The groups of the element listing by code type: a head of given sizes,
// then groups of `tail` (0: no values).
struct Groups {
  std::vector<int> head;
  int tail = 0;
};

Groups groupsOf(int type) {
  switch (type) {
    case kCodeEAN13:
    case kCodeISBN:
    case kCodeISSN:
    case kCodeUPCA:
      return {{3, 4, 4, 4, 4, 4, 4, 5, 4, 4, 4, 4, 4, 4}, 3};
    case kCodeEAN8:
    case kCodeMS78:
      return {{3, 4, 4, 4, 4, 5, 4, 4, 4, 4}, 3};
    case kCodeUPCE:
      return {{3, 4, 4, 4, 4, 4, 4}, 3};
    case kCodeCode128:
    case kCodeGS1128:
    case kCodeMSBel:
    case kCodeMSShoe:
      return {{}, 6};
    case kCodeCode39:
      return {{}, 9};
    case kCodeITF:
    case kCodeITF6NoCheck:
      return {{4}, 10};
    case kCodeSICK:
      return {{}, 2};
    case kCodeCodabar:
      return {{}, 8};  // seven elements and the gap of each character
    default:
      return {};
  }
}

}  // namespace

const char* QvVerifierLogPath() {
  if (verifierLog[0]) return verifierLog;
  // The user's state folder: the log outlives the run, and only root may
  // write at the root of the file system.
  static std::string path;
  path = QvUserPath("Library/Logs/NewVerifierLog");
  return path.c_str();
}

std::FILE* QvCreateVerifierLog() {
  const std::string native = QvNativePath(QvVerifierLogPath());
  std::error_code ignored;  // fopen says whether the folder is there
  std::filesystem::create_directories(std::filesystem::path(native).parent_path(), ignored);
  return std::fopen(native.c_str(), "wb");
}

const char* QvVerdictText(int verdict) {
  switch (verdict) {
    case kVerifyPass: return "PASS";
    case kVerifyFail: return "FAIL";
    case kVerifyNotBarcode: return "Paths are not a barcode";
    case kVerifyTooFewBars: return "Paths are not a valid barcode";
    case kVerifyTooManyBars: return "Paths hold more bars than the verifier can measure";
    case kVerifyNoLog: return "The verification log could not be created";
    case kVerifyTooLarge: return "The file is larger than any EPS the verifier reads";
    case kVerifyNotRead: return "Code cannot be read";
    default: return "No bars were found";
  }
}

bool QvOpenVerifierLog() {
  if (logRef) std::fclose(logRef);
  logRef = QvCreateVerifierLog();
  return logRef != nullptr;
}

void QvCloseVerifierLog() {
  if (logRef) std::fclose(logRef);
  logRef = nullptr;
}

void TEInsert22(const char* text, long length) {
  if (logRef && length > 0) std::fwrite(text, 1, size_t(length), logRef);
}

void QvLogText(const char* text) { TEInsert22(text, long(std::strlen(text))); }

void OutputInfo2(long value, const unsigned char* text) {
  TEInsert22(reinterpret_cast<const char*>(text + 1), text[0]);
  char number[32];
  std::snprintf(number, sizeof number, "%ld\r", value);
  QvLogText(number);
}

void stringO(int /*unused*/, int entry, int kind) {
  if (entry < 0 || entry >= kVerifyEntries) return;
  writeHundredths(kind == 1 ? barWidths[entry] : barDeviances[entry], " ", "           ");
}

void OutputSymbolLength(int divisor) {
  const int64_t length = smlen2 - W(0);
  writeHundredths(length / 1000, "\rSymbol length ", "");
  char rest[16];
  std::snprintf(rest, sizeof rest, "%03lld mm", (long long)((length < 0 ? -length : length) % 1000));
  QvLogText(rest);

  // The magnification: a pair of elements of known width at 100 % against
  // its measured width (bar width reduction cancels out in a bar and a
  // space).
  const int64_t s2 = (W(2) + W(3)) / 100, s3 = (W(3) + W(4)) / 100;
  bool sized = true;
  switch (code) {
    case kCodeEAN13:
    case kCodeISBN:
    case kCodeISSN:
    case kCodeUPCA:
    case kCodeEAN8:
    case kCodeMS78:
    case kCodeUPCE:
      tscale = clamp32(s2 * 10000 / 660);  // two modules of 330 µm
      break;
    case kCodeCode128:
    case kCodeGS1128:
    case kCodeMSBel:
    case kCodeMSShoe:
      tscale = clamp32(s2 * 10000 / 1320);  // two modules, drawn at twice 330 µm
      break;
    case kCodeCode39:
      tscale = clamp32(s3 * 10000 / 2032);  // two narrow elements of 1016 µm
      break;
    case kCodeITF:
      tscale = clamp32((W(1) + W(2) + W(3) + W(4)) / 100 * 10000 / 4064);  // the start's four narrow elements
      break;
    case kCodeCodabar: {
      // The narrowest bar and space of the start character.
      const int64_t bar = std::min({W(1), W(3), W(5), W(7)}), space = std::min({W(2), W(4), W(6)});
      tscale = clamp32((bar + space) / 100 * 10000 / 2032);
      break;
    }
    default:
      sized = false;
      break;
  }
  if (sized) {
    char line[64];
    std::snprintf(line, sizeof line, "\rCode is Sized at %d%c", divisor ? int(tscale / divisor) : 0, '%');
    QvLogText(line);
  }
  // Code 128 elements are drawn at twice their alphabet width.
  if (code == kCodeCode128 || code == kCodeGS1128 || code == kCodeMSBel || code == kCodeMSShoe)
    tscale = clamp32(int64_t(tscale) * 2);
}

void MeasureCorrects() {
  barCorrects[0] = barWidths[0];
  const int limit = cu_len < int(sizeof chNum) ? cu_len : int(sizeof chNum);
  int p = 0;
  while (p < limit && charToWidth(chNum[p]) < 0) ++p;
  const int64_t factor = tscale / 100;
  for (int i = 1; i <= current && i < kVerifyEntries; i += 2) {
    // Runs of bar bytes and of space bytes; the row's end is no element.
    int64_t bar = 0, space = 0;
    for (int w; p < limit && (w = charToWidth(chNum[p])) > 0 && w != 111; ++p) bar += w;
    for (int w; p < limit && (w = charToWidth(chNum[p])) < 0; ++p) space -= w;
    barCorrects[i] = clamp32(bar * factor);
    if (i + 1 < kVerifyEntries) barCorrects[i + 1] = clamp32(space * factor);
  }
  if (code == kCodeCode128 || code == kCodeGS1128) tscale /= 2;
  CalculateDeviations();
}

void CalculateDeviations() {
  int64_t bars = 0, spaces = 0, barCount = 0, spaceCount = 0, largest = 0;
  const int64_t reduction = 100 * int64_t(BWidthRed), half = acc / 2;
  for (int i = 1; i <= current && i < kVerifyEntries; ++i) {
    const bool bar = i % 2 == 1;
    int64_t d = W(i) - barCorrects[i] + (bar ? reduction : -reduction);
    // What lies within the accuracy of the reading is no deviation.
    if (d < 0) d = d + half < 0 ? d + half : 0;
    else if (d > 0) d = d - half > 0 ? d - half : 0;
    barDeviances[i] = clamp32(d);
    const int64_t magnitude = d < 0 ? -d : d;
    if (bar) {
      bars += magnitude, ++barCount;
      if (magnitude > largest) largest = magnitude;
    } else {
      spaces += magnitude, ++spaceCount;
    }
  }
  avbla = clamp32(barCount ? bars / barCount : 0);
  avwhi = clamp32(spaceCount ? spaces / spaceCount : 0);
  char line[64];
  std::snprintf(line, sizeof line, "\rBWR Measured As   %d microns", BWidthRed);
  QvLogText(line);
  writeHundredths(largest, "\rBar Deviance   ", " microns\r");
}

void CheckInSpec() {
  const int64_t tolerance = int64_t(barTolerance) * tscale / 100 + acc / 100;
  bool fail = false;
  for (int i = 1; i < current && i < kVerifyEntries && !fail; ++i)
    fail = std::llabs(barDeviances[i]) > tolerance;
  QvLogText(fail ? "Out of readable specification - FAIL\r" : "Within readable specification - PASS\r");
  failed = fail ? 1 : 0;
}

void OutDataBars2(const unsigned char* text, int kind) {
  OutputInfo2(acc / 2, kind == 1 ? reinterpret_cast<const unsigned char*>("\036\rActual Measurements = +- mic ")
                                 : reinterpret_cast<const unsigned char*>("\036\rBar/Space Deviances = +- mic "));
  TEInsert22(reinterpret_cast<const char*>(text + 1), text[0]);
  const Groups groups = groupsOf(code);
  if (groups.head.empty() && groups.tail == 0) return;
  size_t g = 0;
  int size = groups.head.empty() ? groups.tail : groups.head[0], inGroup = 0;
  for (int i = 1; i < current && i < kVerifyEntries; ++i) {
    stringO(0, i, kind);
    if (++inGroup == size) {
      QvLogText("\r");
      inGroup = 0;
      ++g;
      size = g < groups.head.size() ? groups.head[g] : groups.tail;
    }
  }
  if (inGroup > 0) QvLogText("\r");
}

int VerifyPaths(int bars) {
  const int savedTool = tool;
  tool = kOutText;
  if (!QvOpenVerifierLog()) {
    tool = savedTool;
    Message(33);
    return kVerifyNoLog;
  }
  // The data of the main window, split as typing it would.
  chMainCode[0] = 0;
  char mainText[256] = {}, addText[256] = {};
  std::snprintf(mainText, sizeof mainText, "%s", QvMainFieldText(kFieldCode));
  std::snprintf(addText, sizeof addText, "%s", QvMainFieldText(kFieldAddOn));
  Gettw(mainText, int(std::strlen(mainText)), addText, int(std::strlen(addText)));

  int verdict;
  const int recognised = CountBarsPaths(bars);
  if (recognised == 1) {
    QvLogText("Paths are not a barcode");
    verdict = kVerifyNotBarcode;
  } else if (recognised == 2) {
    // No family reads the bars: there is no ideal symbol to compare with.
    QvLogText("Code cannot be read (FAIL)\r");
    verdict = kVerifyNotRead;
  } else {
    OutputSymbolLength(100);
    if (code != kCodeUPCE) {
      background = 0;
      QUOrvel();
      background = 0;
    }
    MeasureCorrects();
    CheckInSpec();
    if (repo == 1) {
      OutDataBars2(reinterpret_cast<const unsigned char*>("\003   "), 1);
      OutDataBars2(reinterpret_cast<const unsigned char*>("\003   "), 0);
    }
    verdict = failed ? kVerifyFail : kVerifyPass;
  }
  QvCloseVerifierLog();
  tool = savedTool;
  return verdict;
}
