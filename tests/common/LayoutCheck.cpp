/*
 * Judges recorded drawing by comparing rectangles and describes each fault in a string. Groups
 * gathers the recorder's notes by group number, and GroupFaults tests the texts and boxes of one
 * group against each other and against the port. The public functions differ in which groups they
 * judge; WindowLayoutFaults also does the recording around a redraw. The records are shared state
 * held by the recorder, so they must be read before they are dropped.
 */
#include "common/LayoutCheck.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "toolbox/Windows.h"

namespace qvtest {

namespace {

// Strict comparisons, so boxes that only share an edge, such as 0 to 10 and 10 to 20, do not meet.
bool Meet(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Inside(const Rect& in, const Rect& out) {
  return in.left >= out.left && in.right <= out.right && in.top >= out.top && in.bottom <= out.bottom;
}

// Two runs of one line set glyph by glyph (same baseline box) whose edges
// meet within a pixel: the rounding of scaled glyph positions, not an overlap.
bool NextGlyph(const Rect& a, const Rect& b) {
  if (a.top != b.top || a.bottom != b.bottom) return false;
  const int overlap = std::min(a.right, b.right) - std::max(a.left, b.left);
  // Runs at 10 to 18 and 17 to 25 overlap by 1 and pass; starting the second at 16 makes it 2, a
  // fault. The left edges must differ, or a one-pixel-wide text drawn twice in one place would
  // pass.
  return overlap <= 1 && a.left != b.left;
}

std::string Box(const Rect& r) {
  char text[64];
  std::snprintf(text, sizeof text, "(%d,%d)-(%d,%d)", r.left, r.top, r.right, r.bottom);
  return text;
}

std::string Name(const QvLayoutRecord& r) {
  if (r.kind == kQvLayoutText) return "text \"" + r.text + "\" " + Box(r.box);
  return r.text + " " + Box(r.box);
}

// The faults of one group: the port's own record and what was noted in it.
void GroupFaults(const std::vector<const QvLayoutRecord*>& group, std::vector<std::string>* out) {
  if (group.empty()) return;
  const QvLayoutRecord& port = *group.front();
  std::vector<const QvLayoutRecord*> texts, boxes;
  // The first record is the port itself, so the sorting starts at 1; whatever is not text counts
  // as a box.
  for (size_t i = 1; i < group.size(); ++i) (group[i]->kind == kQvLayoutText ? texts : boxes).push_back(group[i]);
  auto fault = [&](const std::string& what) { out->push_back(port.text + ": " + what); };
  for (size_t i = 0; i < texts.size(); ++i) {
    const QvLayoutRecord& t = *texts[i];
    if (!Inside(t.box, port.box)) fault(Name(t) + " runs out of the window " + Box(port.box));
    for (size_t j = i + 1; j < texts.size(); ++j)
      if (Meet(t.box, texts[j]->box) && !NextGlyph(t.box, texts[j]->box))
        fault(Name(t) + " overlaps " + Name(*texts[j]));
    for (const QvLayoutRecord* b : boxes)
      if (Meet(t.box, b->box) && !Inside(t.box, b->box)) fault(Name(t) + " runs out of or over " + Name(*b));
  }
  for (size_t i = 0; i < boxes.size(); ++i) {
    const QvLayoutRecord& a = *boxes[i];
    // A box wholly off the port is put away, not shown.
    if (Meet(a.box, port.box) && !Inside(a.box, port.box)) fault(Name(a) + " is cut by the window's edge");
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      const QvLayoutRecord& b = *boxes[j];
      // Nesting either way is allowed, and so are two identical boxes, as each lies inside the
      // other.
      if (Meet(a.box, b.box) && !Inside(a.box, b.box) && !Inside(b.box, a.box)) fault(Name(a) + " overlaps " + Name(b));
    }
  }
}

// Holds pointers, not copies, so use the result before the recorder changes. A group exists only
// once a record is put in it, so front() is always valid.
std::map<int, std::vector<const QvLayoutRecord*>> Groups() {
  std::map<int, std::vector<const QvLayoutRecord*>> groups;
  for (const QvLayoutRecord& r : QvLayoutRecords()) groups[r.group].push_back(&r);
  return groups;
}

}  // namespace

std::vector<std::string> LayoutFaults() {
  std::vector<std::string> out;
  for (const auto& [id, group] : Groups()) GroupFaults(group, &out);
  return out;
}

std::vector<std::string> LayoutFaults(GrafPtr port) {
  std::vector<std::string> out;
  const std::vector<const QvLayoutRecord*>* latest = nullptr;
  // Kept in a variable because latest points into it. The map runs by rising group number, so the
  // last match is the one with the highest number.
  const auto groups = Groups();
  for (const auto& [id, group] : groups)
    if (group.front()->port == port) latest = &group;
  // Reported as a fault, so that a check during which nothing was drawn cannot pass.
  if (!latest) {
    out.push_back("nothing was noted as drawn in this port");
    return out;
  }
  GroupFaults(*latest, &out);
  return out;
}

std::vector<std::string> LayoutPortsNoted() {
  std::vector<std::string> out;
  for (const auto& [id, group] : Groups()) out.push_back(group.front()->text);
  return out;
}

std::vector<std::string> WindowLayoutFaults(WindowPtr window, const std::function<void()>& draw) {
  const bool was = QvLayoutRecording();
  QvSetLayoutRecording(true);
  Rect all;
  GetWindowPortBounds(window, &all);
  InvalWindowRect(window, &all);
  draw();
  // Gathered before the old state is restored, since turning recording off drops the records.
  std::vector<std::string> faults = LayoutFaults(GetWindowPort(window));
  QvSetLayoutRecording(was);
  return faults;
}

std::string Lines(const std::vector<std::string>& faults) {
  std::string out;
  for (const std::string& f : faults) out += f + "\n";
  return out;
}

}  // namespace qvtest
