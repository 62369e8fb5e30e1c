// The layout check: what the layer's layout recorder noted while windows and
// menus drew, judged as a user would see it. A fault is text over other
// text, text that runs partly out of a control, field or box it starts in
// (or out of its window), and two controls partly over each other (a box
// wholly inside another, a group inside its frame, is fine). Glyphs of one
// line set one by one may meet within a pixel (scaled positions round).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "toolbox/LayoutRecord.h"
#include "toolbox/WindowTypes.h"

namespace qvtest {

// Records from now until the scope ends (recording off again, records dropped).
class LayoutRecording {
 public:
  LayoutRecording() { QvSetLayoutRecording(true); }
  ~LayoutRecording() { QvSetLayoutRecording(false); }
  LayoutRecording(const LayoutRecording&) = delete;
  LayoutRecording& operator=(const LayoutRecording&) = delete;
};

// The faults of every port noted so far (each fault names its window or
// menu and the texts or boxes concerned).
std::vector<std::string> LayoutFaults();
// The faults of the latest drawing noted for one port.
std::vector<std::string> LayoutFaults(GrafPtr port);
// The ports noted so far, each once, with what the user sees them as.
std::vector<std::string> LayoutPortsNoted();

// Marks the window's whole content for redrawing and runs draw while
// recording (draw lets the window redraw: the event loop taking its update
// event, or its redraw routine); gives the faults of its port.
std::vector<std::string> WindowLayoutFaults(WindowPtr window, const std::function<void()>& draw);

// The faults as one text, one line each (for test messages).
std::string Lines(const std::vector<std::string>& faults);

}  // namespace qvtest
