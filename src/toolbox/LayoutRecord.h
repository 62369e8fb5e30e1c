// Layout recording: while it is on, the layer notes the box of every text run
// drawn into a port and of every control, text field, list and framed box
// drawn there, so that a check can find text that overlaps other text or a
// control, text that runs out of its box or its window, and controls that
// overlap each other. It is off unless a test turns it on; the drawing code
// then pays one test of a flag.
//
// Boxes are in the local coordinates of the port they were drawn in. Only
// what is drawn where a user sees it is noted: the ports of windows, of the
// menu bar and of open menus (not offscreen worlds, nor recorded pictures).
#pragma once

#include <string>
#include <vector>

#include "toolbox/Drawing.h"

enum QvLayoutKind : short {
  kQvLayoutText,     // a run of text: the pen's advance, from ascent to descent
  kQvLayoutControl,  // a control, a pop-up box, a framed box, a mark
  kQvLayoutView,     // a scrolling view (text field, list): its text is cut to it
  kQvLayoutPort,     // the port itself (its bounds), noted before its first box
};

struct QvLayoutRecord {
  GrafPtr port = nullptr;
  Rect box{};
  QvLayoutKind kind = kQvLayoutText;
  std::string text;  // the run's text (UTF-8), what kind of box it is, or the window's title
  int group = 0;     // the index of the port's own record: one per port for as long as it is open
};

namespace qvlayout {
extern bool gOn;
}

// Turns recording on or off; either way the records so far are dropped.
void QvSetLayoutRecording(bool on);
inline bool QvLayoutRecording() { return qvlayout::gOn; }
// The records since recording was turned on or last cleared, in drawing
// order; a box drawn again with the same kind and text is kept once.
const std::vector<QvLayoutRecord>& QvLayoutRecords();
void QvClearLayoutRecords();

// The port is closed: what is noted of it from now on belongs to another port
// at the same place in memory (the port calls it).
void QvLayoutPortClosed(GrafPtr port);

// Notes a box drawn in the current port (controls and the drawing kit call
// it; nothing happens while recording is off).
void QvLayoutNoteBox(const Rect& local, QvLayoutKind kind, const char* what);

// While it lives, text runs drawn into the port belong to a scrolling view
// with the box given: they are noted cut to it (a field's text may scroll
// out of sight), and the view itself is noted as a box.
class QvLayoutViewScope {
 public:
  QvLayoutViewScope(GrafPtr port, const Rect& view, const char* what);
  ~QvLayoutViewScope();
  QvLayoutViewScope(const QvLayoutViewScope&) = delete;
  QvLayoutViewScope& operator=(const QvLayoutViewScope&) = delete;

 private:
  bool active_ = false;
};

namespace qvlayout {
// The text drawing calls this for each run it draws (recording on only).
void NoteText(GrafPtr port, const Rect& box, const unsigned char* text, int count);
}  // namespace qvlayout
