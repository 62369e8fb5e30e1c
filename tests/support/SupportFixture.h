// Support tests start and end like the window tests: no windows, empty
// event queues, no failures, not launched with arguments.
#pragma once

#include <string>

#include "state/Shared.h"
#include "common/TestKit.h"
#include "support/Support.h"
#include "toolbox/WindowFixture.h"

class SupportTest : public WindowTest {
 protected:
  // A visible window without close box, content at (left, top), global; a
  // reference constant other than 0 makes it a floating window.
  static WindowPtr Make(short left, short top, short width, short height, long refCon = 0,
                        short procID = documentProc) {
    return WindowTest::Make(left, top, width, height, procID, true, false, refCon);
  }

  static std::string Png(const char* name) { return qvtest::OutDir() + "/" + name + ".png"; }
};
