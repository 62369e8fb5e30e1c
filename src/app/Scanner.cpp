// Scanner input: the capture of AIM-identified scans and the code it makes.
#include "app/Scanner.h"

#include <cstring>

#include "app/ScriptStrings.h"
#include "codes/Codes.h"
#include "label/Batch.h"
#include "label/LabelItems.h"
#include "state/Shared.h"
#include "ui/Settings.h"

// Turns a run of typed keys into a new barcode item. The key handler fills the shared buffer and,
// on Return, calls the maker, which splits off the identifier, looks up a type name and, if one is
// found, rebuilds the current code settings before adding and processing the item. The buffer and
// its count are reset on either outcome.
int codeid = 0;
int codeidn = 0;
char codestr[kScanCapacity + 1] = {};

bool QvScannerKey(unsigned char key) {
  // Tested before the capture state, so a ']' inside the data restarts the capture and can never
  // be stored.
  if (key == ']') {
    codeid = 1;
    codeidn = 0;
    return true;
  }
  if (codeid != 1) return false;
  if (key == 13) {
    codestr[codeidn] = 0;
    GetCodeIdType();
    codeid = 0;
    return true;
  }
  // Checked after Return, so a scan of exactly kScanCapacity characters still completes. After an
  // overflow, later keys go back to the caller until the next ']'.
  if (codeidn >= kScanCapacity) {
    // Longer than any code text: the scan ends here and makes nothing.
    codeid = 0;
    codeidn = 0;
    codestr[0] = 0;
    Message(kMsgScanTooLong);
    return true;
  }
  codestr[codeidn++] = static_cast<char>(key);
  return true;
}

const char* QvScanCodeTypeName(const char* id, const char* data, int captured) {
  struct Row {
    const char* ids;  // identifiers separated by blanks
    const char* name;
  };
  static constexpr Row kRows[] = {
      {"C0 C2 C3", "Code 128"}, {"C1", "EAN 128"}, {"A0", "Code 39 NC"}, {"A1 A2", "Code 39"},
      {"A4", "Code 39 Full Ascii"}, {"B0 B1 B2 B4", "Telepen"}, {"E4", "EAN 8"}, {"F0", "Codabar"},
      {"G0", "Code 93"}, {"H0", "Code 11"}, {"I0", "ITF"}, {"M0", "MSI"}, {"P0", "PLESSEY"},
      // Straight 2 of 5: the catalogue's first 2 of 5 type.
      {"R0", "2 OF 5 A"}, {"D0 K0 L0 N0 O0 S0 T0 Z0", ""},
  };
  if (std::strlen(id) != 2) return nullptr;
  if (std::strcmp(id, "E0") == 0) {
    // Must precede the leading-zero test: 0000000123457 has zeros in positions 3 to 7 and gives
    // EAN 8, not UPC A.
    if (std::strlen(data) >= 7 && std::strncmp(data + 2, "00000", 5) == 0) return "EAN 8";
    if (data[0] == '0') return "UPC A";
    if (std::strncmp(data, "977", 3) == 0) return "ISSN -OCRB";
    if (std::strncmp(data, "9790", 4) == 0) return "ISMN";
    if (std::strncmp(data, "978", 3) == 0 || std::strncmp(data, "979", 3) == 0) return "ISBN -OCRB";
    return "EAN 13";
  }
  // The count includes the two identifier characters, so 14 means 12 characters of data.
  if (std::strcmp(id, "X0") == 0) return captured == 14 ? "UPC A" : "";
  for (const Row& row : kRows) {
    const char* at = std::strstr(row.ids, id);
    if (at && (at[2] == 0 || at[2] == ' ') && (at == row.ids || at[-1] == ' ')) return row.name;
  }
  return nullptr;
}

int GetCodeIdType() {
  const int captured = codeidn;
  char id[3] = {};
  if (captured >= 2) std::memcpy(id, codestr, 2);
  const char* data = captured >= 2 ? codestr + 2 : "";
  const char* name = captured >= 2 ? QvScanCodeTypeName(id, data, captured) : nullptr;
  if (name) {
    std::memcpy(defFont, barFont, sizeof(Str255));
    if (*name) parseCodeType(name);
    GetCodeText();
    defaults();
    human = 1;
    non_light = 1;
    const int n = int(strnlen(data, kMainCodeSize - 1));
    std::memcpy(chMainCode, data, size_t(n));
    chMainCode[n] = 0;
    std::memcpy(chMainCode2, data, size_t(n) + 1);
    len1 = len11 = n;
    // The field shows all but the last character: 12345 appears as 1234. Empty data would make the
    // length n - 1 negative.
    if (n > 0 && TEH) {
      char shown[kMainCodeSize];
      std::memcpy(shown, data, size_t(n - 1));
      shown[n - 1] = 0;
      QvSetFieldText(TEH, shown);
    }
    // The scan is one code, whichever production panel is on show.
    QvSingleCodeProduction();
    addNewCode();
    len1 = len11 = int(strnlen(chMainCode, kMainCodeSize - 1));
    setItemData(0, 4);
    const int panel = background;
    background = 0;
    ProcessBarcodes();
    background = panel;
  }
  // Cleared last because data points into this buffer.
  std::memset(codestr, 0, sizeof codestr);
  codeidn = 0;
  return 0;
}
