// The settings window started as the application starts without arguments,
// driven only by posted mouse and key events that the application's own
// event loop takes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/Shell.h"
#include "common/Decode.h"
#include "common/Elements.h"
#include "common/Pascal.h"
#include "common/TestKit.h"
#include "label/Batch.h"
#include "label/Units.h"
#include "state/Shared.h"
#include "support/Paths.h"
#include "support/Support.h"
#include "toolbox/Events.h"
#include "toolbox/Launch.h"
#include "toolbox/Sound.h"
#include "toolbox/Windows.h"
#include "ui/Settings.h"

class SettingsWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    home_ = qvtest::ScratchDir(std::string("ui-home-") + testing::UnitTest::GetInstance()->current_test_info()->name());
    const char* old = std::getenv("HOME");
    oldHome_ = old ? old : "";
    setenv("HOME", home_.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    QvResetEvents();
    QvSetLaunchedWithArguments(false);
    QvLaunchOptions options;
    options.resetDefaults = true;
    QvStartUp(options);
    Pump();
  }
  void TearDown() override {
    qvtest::ReleaseAll();
    QvResetEvents();
    setenv("HOME", oldHome_.c_str(), 1);
  }


 public:
  // Runs the event loop while events are waiting (never sleeping).
  static void Pump() {
    EventRecord e;
    for (int i = 0; i < 100000 && EventAvail(everyEvent, &e); ++i) QvEventLoopPass();
  }

  // A click at a point of the settings window.
  static void Click(short h, short v, EventModifiers modifiers = 0) {
    QvPostMouseDown(wp, Point{v, h}, modifiers);
    QvPostMouseUp(wp, Point{v, h}, modifiers);
    Pump();
  }
  // A click in the middle of a field.
  static void ClickField(TEHandle te) {
    const Rect r = (*te)->viewRect;
    Click(short((r.left + r.right) / 2), short((r.top + r.bottom) / 2));
  }
  static void Key(unsigned char c, EventModifiers modifiers = 0) {
    QvPostKey(c, 0, modifiers);
    Pump();
  }
  static void Type(const std::string& text) {
    for (unsigned char c : text) QvPostKey(c, 0, 0);
    Pump();
  }
  static std::string Text(TEHandle te) {
    char buffer[kMainCodeSize];
    QvFieldText(te, buffer, sizeof buffer);
    return buffer;
  }
  // The tabs: the upper row (production panels) and the lower row.
  static void UpperTab(int t) { Click(short(t * 34 + 16), 250); }
  static void LowerTab(int t) { Click(short(t * 23 + 10), 272); }
  static void PressOK() { Click(60, 220); }
  // A press in the middle of the single code's preview (its Output).
  static void PressPreview() {
    Rect content;
    GetWindowPortBounds(disp2, &content);
    const Point inside{short(content.bottom / 2), short(content.right / 2)};
    QvPostMouseDown(disp2, inside, 0);
    QvPostMouseUp(disp2, inside, 0);
    Pump();
  }
  // Output files take their made names in that folder; no panel asks.
  static void OutputInto(const std::string& folder) {
    char colon[512];
    PosixToHFS(folder.c_str(), colon);
    qvtest::SetPascal(globFolS, std::string(colon) + ":");
    fileDia = 3;
  }

  // The whole label sheet written by the Output command, set up as the
  // Layout dialog sets it up, as EPS files of the flavour given (kIllPdf:
  // PDF), into folder.
  static void SheetOutputInto(const std::string& folder, int flavour) {
    labelBack3 = QvSheetOutputLayout(labelBack);
    tool = kOutEps;
    ill = flavour;
    purePost = kPostEps;
    outToFile = kToFile;
    OutputInto(folder);
  }

  // The window's port saved as name.png in the test output folder.
  static std::string Save(const std::string& name) {
    const std::string path = qvtest::OutDir() + "/" + name + ".png";
    EXPECT_TRUE(QvSaveWindowPNG(wp, path.c_str())) << path;
    return path;
  }

  // The recorded picture of the current code at 50 micrometres to the
  // pixel, with a white margin, for the decoder.
  static qvtest::Bitmap PreviewBitmap();
  // A press on the preview: its Output command writes the code's EPS
  // (Illustrator 5) into the folder, without a dialog.
  static void PressPreviewForEps(const std::string& folder);

 protected:
  std::string home_;
  std::string oldHome_;
};
