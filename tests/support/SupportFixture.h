// Support tests start and end with no windows, empty event queues and the
// start values of the support layer.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/Shared.h"
#include "common/testkit.h"
#include "support/Support.h"
#include "toolbox/Events.h"
#include "toolbox/Launch.h"
#include "toolbox/ToolboxInternal.h"
#include "toolbox/Windows.h"

class SupportTest : public testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    QvDisposeAllWindows();
    QvResetEvents();
    QvResetFailures();
    QvSetLaunchedWithArguments(false);
    qvtest::ResetAll();
  }

  // A window with its content at (left, top), global.
  static WindowPtr Make(short left, short top, short width, short height, long refCon = 0,
                        short procID = documentProc) {
    Rect r{top, left, short(top + height), short(left + width)};
    static const unsigned char title[] = "\x04Test";
    return NewCWindow(nullptr, &r, title, true, procID, kQvInFront, false, refCon);
  }

  static std::string Png(const char* name) { return qvtest::OutDir() + "/" + name + ".png"; }
};
