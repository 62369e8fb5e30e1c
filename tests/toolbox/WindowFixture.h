// Every window and event test starts with no windows and empty queues.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "toolbox/HighLevelEvents.h"
#include "toolbox/Events.h"
#include "toolbox/Launch.h"
#include "toolbox/ToolboxInternal.h"
#include "toolbox/Windows.h"

class WindowTest : public testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    QvDisposeAllWindows();
    QvResetEvents();
    QvResetFailures();
    QvSetLaunchedWithArguments(false);
  }

  // A window with its content at (left, top), width x height, global.
  static WindowPtr Make(short left, short top, short width, short height, short procID = documentProc,
                        bool visible = true, bool goAway = true, long refCon = 0) {
    Rect r{top, left, short(top + height), short(left + width)};
    static const unsigned char title[] = "\x04Test";
    return NewCWindow(nullptr, &r, title, visible, procID, kQvInFront, goAway, refCon);
  }

  // The windows of the list, front to back.
  static std::vector<WindowPtr> Order() {
    std::vector<WindowPtr> out;
    for (WindowPtr w = GetNextWindow(nullptr); w; w = GetNextWindow(w)) out.push_back(w);
    return out;
  }

  // Takes the queued activate events as (window, active) pairs.
  static std::vector<std::pair<WindowPtr, bool>> Activations() {
    std::vector<std::pair<WindowPtr, bool>> out;
    EventRecord e;
    while (GetNextEvent(activMask, &e))
      out.emplace_back(reinterpret_cast<WindowPtr>(e.message), (e.modifiers & activeFlag) != 0);
    return out;
  }

  // Takes every pending update event, answering the windows in order.
  static std::vector<WindowPtr> Updates(bool beginEnd) {
    std::vector<WindowPtr> out;
    EventRecord e;
    while (GetNextEvent(updateMask, &e)) {
      auto* w = reinterpret_cast<WindowPtr>(e.message);
      out.push_back(w);
      if (beginEnd) {
        BeginUpdate(w);
        EndUpdate(w);
      }
      if (out.size() > 20) break;  // an update that keeps coming back
    }
    return out;
  }

  static Point Centre(const Rect& r) { return Point{short((r.top + r.bottom) / 2), short((r.left + r.right) / 2)}; }
};
