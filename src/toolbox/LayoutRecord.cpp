// Layout recording: the list of noted boxes and the scrolling-view scope.
#include "toolbox/LayoutRecord.h"

#include <algorithm>

#include "toolbox/Fonts.h"
#include "toolbox/Menus.h"
#include "toolbox/Windows.h"

namespace qvlayout {
bool gOn = false;
}

namespace {

std::vector<QvLayoutRecord> sRecords;

// The scrolling view text runs belong to at the moment (one at a time:
// views do not nest).
struct View {
  GrafPtr port = nullptr;
  Rect box{};
};
View sView;

bool Same(const QvLayoutRecord& a, const QvLayoutRecord& b) {
  return a.group == b.group && a.kind == b.kind && a.text == b.text && a.box.top == b.box.top &&
         a.box.left == b.box.left && a.box.bottom == b.box.bottom && a.box.right == b.box.right;
}

// What a user sees of a port: a window's title, "menu bar", "menu"; empty
// for a port nobody sees.
std::string ShownAs(GrafPtr port) {
  if (WindowPtr w = GetWindowFromPort(port)) {
    Str255 title;
    GetWTitle(w, title);
    return "window \"" + MacRomanToUtf8(title + 1, title[0]) + "\"";
  }
  if (port == QvMenuBarPort()) return "menu bar";
  for (int i = 0; i < QvOpenMenuCount(); ++i)
    if (QvOpenMenuPort(i) == port) return "menu";
  return std::string();
}

// The ports noted so far that are still open, with their group.
std::vector<std::pair<GrafPtr, int>> sOpenPorts;

void Add(QvLayoutRecord r) {
  if (r.box.right <= r.box.left || r.box.bottom <= r.box.top) return;
  auto open = std::find_if(sOpenPorts.begin(), sOpenPorts.end(), [&r](const auto& p) { return p.first == r.port; });
  if (open == sOpenPorts.end()) {
    std::string shown = ShownAs(r.port);
    if (shown.empty()) return;
    const int group = int(sRecords.size());
    sRecords.push_back(QvLayoutRecord{r.port, r.port->portRect, kQvLayoutPort, std::move(shown), group});
    sOpenPorts.emplace_back(r.port, group);
    r.group = group;
  } else {
    r.group = open->second;
    sRecords[size_t(r.group)].box = r.port->portRect;  // as it is now, after any resizing
    for (size_t i = size_t(r.group); i < sRecords.size(); ++i)
      if (Same(sRecords[i], r)) return;
  }
  sRecords.push_back(std::move(r));
}

}  // namespace

void QvSetLayoutRecording(bool on) {
  qvlayout::gOn = on;
  QvClearLayoutRecords();
  sView = View{};
}

void QvLayoutPortClosed(GrafPtr port) {
  std::erase_if(sOpenPorts, [port](const auto& p) { return p.first == port; });
}

const std::vector<QvLayoutRecord>& QvLayoutRecords() { return sRecords; }

void QvClearLayoutRecords() {
  sRecords.clear();
  sOpenPorts.clear();
}

void QvLayoutNoteBox(const Rect& local, QvLayoutKind kind, const char* what) {
  if (!qvlayout::gOn) return;
  GrafPtr port = QvCurrentPort();
  if (!port) return;
  Add(QvLayoutRecord{port, local, kind, what ? what : "", 0});
}

QvLayoutViewScope::QvLayoutViewScope(GrafPtr port, const Rect& view, const char* what) {
  if (!qvlayout::gOn || !port || sView.port) return;
  active_ = true;
  sView = View{port, view};
  Add(QvLayoutRecord{port, view, kQvLayoutView, what ? what : "", 0});
}

QvLayoutViewScope::~QvLayoutViewScope() {
  if (active_) sView = View{};
}

namespace qvlayout {

void NoteText(GrafPtr port, const Rect& box, const unsigned char* text, int count) {
  QvLayoutRecord r{port, box, kQvLayoutText, MacRomanToUtf8(text, size_t(std::max(count, 0))), 0};
  // Blank runs leave nothing to see.
  if (r.text.find_first_not_of(' ') == std::string::npos) return;
  if (sView.port == port) {
    r.box.top = std::max(r.box.top, sView.box.top);
    r.box.left = std::max(r.box.left, sView.box.left);
    r.box.bottom = std::min(r.box.bottom, sView.box.bottom);
    r.box.right = std::min(r.box.right, sView.box.right);
  }
  Add(std::move(r));
}

}  // namespace qvlayout
