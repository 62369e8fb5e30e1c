// "Therm.def" and "Print.def": the thermal printer settings and the print
// window's options, each a row of 32-bit big-endian values. The files are
// opened without truncation, so a longer file from elsewhere keeps its tail.
#include <cstdint>
#include <cstring>

#include "render/Print.h"
#include "support/FileTable.h"
#include "support/Paths.h"
#include "toolbox/Menus.h"

namespace {

constexpr OSType kSettingsType = FOUR_CHAR_CODE("pdef");
constexpr OSType kSettingsCreator = FOUR_CHAR_CODE("QVLT");

int* const kThermalValues[] = {&thermalIte, &pport, &stripper, &cutter, &continuous,
                               &heat,       &striplen, &DThermal, &speed, &gaplen};

void writeValues(const char* name, const long* values, int count) {
  char path[1024];
  GetUserFolder(path, name);
  if (!path[0]) return;
  DEF_OPEN(kSettingsCreator, kSettingsType);
  if (OPEN("I", kFileSlotSettings, path, 0, 0, 0) != noErr) return;
  for (int i = 0; i < count; ++i) bswrite(kFileSlotSettings, values[i]);
  CLOSE(kFileSlotSettings);
}

// Reads count values; false (and nothing changed) when the file is missing
// or shorter than the values.
bool readValues(const char* name, long* values, int count) {
  char path[1024];
  GetUserFolder(path, name);
  if (!path[0] || !Exists(path, 0, 0)) return false;
  if (OPEN("I", kFileSlotSettings, path, 0, 0, 0) != noErr) return false;
  for (int i = 0; i < count; ++i) bsread(kFileSlotSettings, &values[i]);
  return CLOSE(kFileSlotSettings) == noErr;
}

}  // namespace

void ThermalSetDefault() {
  long values[10];
  for (int i = 0; i < 10; ++i) values[i] = *kThermalValues[i];
  writeValues("Library:Preferences:Therm.def", values, 10);
}

void ThermalGetDefault() {
  long values[10] = {};
  // A short file changes nothing: its values after the end are not known.
  if (!readValues("Library:Preferences:Therm.def", values, 10)) return;
  for (int i = 0; i < 10; ++i) *kThermalValues[i] = int(values[i]);
}

void PrintSetDefault() {
  const long values[5] = {iOrient, pCutMarks, formP, fourSheet, int16_t(direction)};
  writeValues("Library:Preferences:Print.def", values, 5);
}

void PrintGetDefault() {
  long values[5] = {};
  if (!readValues("Library:Preferences:Print.def", values, 5)) return;
  iOrient = int(values[0]);
  pCutMarks = int(values[1]);
  formP = int(values[2]);
  fourSheet = int(values[3]);
  direction = int16_t(values[4] & 0xFFFF);
}

void GetThermalString(unsigned char* buffer) {
  const char* name = nullptr;
  switch (thermalIte) {
    case 1: name = "CItoh EZ-4"; break;
    case 2: name = "TEC B470"; break;
    case 3: name = "TEC B570"; break;
    case 4: name = DThermal == 1 ? "Spitfire DT" : "Spitfire TT"; break;
    case 5: name = "Datamax"; break;
    default: return;
  }
  buffer[0] = static_cast<unsigned char>(std::strlen(name));
  std::memcpy(buffer + 1, name, buffer[0]);
}

void GetPortString(unsigned char* buffer) {
  if (!buffer) return;
  // The menu in the list when a window shows it, else the one of the
  // resources (loading it puts nothing into the list).
  MenuHandle menu = GetMenuHandle(139);
  if (!menu) menu = GetMenu(139);
  if (!menu) return;
  GetMenuItemText(menu, static_cast<short>(pport & 0xFFFF), buffer);
}

void PrintBarcode() {}
