// Helpers of the batch and output tests: an EAN-13 code in item 0 written
// as files into a scratch folder, and the files read back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "common/Messages.h"
#include "common/TestKit.h"
#include "label/Batch.h"
#include "label/LabelItems.h"
#include "support/FileDialogs.h"

namespace batchtest {

using qvtest::ReadFile;
using qvtest::WriteFile;

// Names of the files in a folder, sorted (hidden ones included).
inline std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

inline void SetPrefixed(char* into, const std::string& text) {
  into[0] = static_cast<char>(text.size());
  std::memcpy(into + 1, text.data(), text.size());
  into[text.size() + 1] = 0;
}

// The serial panel as the settings window leaves it: first and last value,
// step, code length, prefix and suffix.
inline void SetSerialPanel(const char* start, const char* end, const char* increment, const char* length,
                           const char* prefix = "", const char* suffix = "") {
  QvSetPanelFieldText(kPanelSerial, kSerStart, start);
  QvSetPanelFieldText(kPanelSerial, kSerEnd, end);
  QvSetPanelFieldText(kPanelSerial, kSerIncrement, increment);
  QvSetPanelFieldText(kPanelSerial, kSerLength, length);
  QvSetPanelFieldText(kPanelSerial, kSerPrefix, prefix);
  QvSetPanelFieldText(kPanelSerial, kSerSuffix, suffix);
}

// The import panel as the settings window leaves it: code length 12, the
// code from the template (field 2), the first record, the title field and
// the number of records.
inline void SetImportPanel(const char* first, const char* title, const char* count, const char* templ = "<<2>>") {
  QvSetPanelFieldText(kPanelImport, kImpLength, "12");
  QvSetPanelFieldText(kPanelImport, kImpFile, "codes.csv");
  QvSetPanelFieldText(kPanelImport, kImpTemplate, templ);
  QvSetPanelFieldText(kPanelImport, kImpFirst, first);
  QvSetPanelFieldText(kPanelImport, kImpTitle, title);
  QvSetPanelFieldText(kPanelImport, kImpCount, count);
}

// The import file chosen in the import panel.
inline void SetImportFile(const std::string& path) {
  impoFile[0] = static_cast<unsigned char>(path.size());
  std::memcpy(impoFile + 1, path.data(), path.size());
  impoFile[path.size() + 1] = 0;
}

// The current settings: EAN-13 at 100 %, text below, output on, files
// with extensions into folder (chosen once, as for a batch).
class BatchTest : public testing::Test {
 protected:
  void SetUp() override {
    qvtest::CaptureMessages();
    initLabelItems();
    labelBack.labelWidth = 0;
    code = kCodeEAN13;
    variation1 = 0;
    Siz = 100;
    Hei = 8;
    human = 1;
    black2 = 100;
    GetCodeActualText();
    addNewCode();
    // The rectangle the preview would give the symbol, in points.
    QvLabelItem(labelParts[0])->itRect = Rect{0, 0, 80, 140};
    tool = kOutText;
    outToFile = kToFile;
    showDia = 1;
    fileTyp = 1;
    fileDia = 0;
    folder = qvtest::ScratchDir(testing::UnitTest::GetInstance()->current_test_info()->name());
    SetPrefixed(gfoldername, folder + "/");
    // A save panel confirms its proposed name in the scratch folder.
    gPanelFolder = folder;
    gPanelPick.clear();
    QvSetFilePanelHooks(
        [](QvFilePanel* panel) {
          panel->GoTo(gPanelFolder);
          if (!gPanelPick.empty()) panel->SelectName(gPanelPick);
          panel->Confirm();
        },
        [] { return false; });
  }
  void TearDown() override {
    QvSetFilePanelHooks(nullptr, nullptr);
    killLabelItems();
  }
  static inline std::string gPanelFolder;
  static inline std::string gPanelPick;  // the file an open panel chooses

  std::vector<int> MessageNumbers() const {
    std::vector<int> n;
    for (const auto& m : qvtest::Messages()) n.push_back(m.number);
    return n;
  }
  static std::string MessageTexts() {
    std::string t;
    for (const auto& m : qvtest::Messages()) t += std::to_string(m.number) + " " + m.text + "\n";
    return t;
  }

  std::string folder;
};

// The name a made file gets: spaces and the other reserved characters
// become '-', and only the last 30 characters are kept.
inline std::string MadeName(std::string base, const std::string& extension) {
  for (char& c : base) {
    if (c == ' ' || c == '/' || c == ':' || c == '#' || c == '\\' || c == '?' || c == '*') c = '-';
  }
  return base + extension;
}

}  // namespace batchtest
