// Menus: records, the bar, the open menus and their tracking.
#include "toolbox/Menus.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <thread>

#include "toolbox/Events.h"
#include "toolbox/Fonts.h"
#include "toolbox/Resources.h"
#include "toolbox/SdlLibrary.h"
#include "toolbox/ToolboxInternal.h"
#include "toolbox/WidgetDraw.h"
#include "toolbox/Windows.h"

using namespace widget;

namespace {

// Owns the records. The bar, the hierarchical list and the open menus hold bare handles, and much
// of the code follows those without asking Info, so a handle must leave the lists when its record
// is removed.
Blocks<MenuInfo> sMenus;                // every menu that exists
std::vector<MenuHandle> sBar;            // the bar, left to right
std::vector<MenuHandle> sHier;           // hierarchical and pop-up menus
std::map<short, MenuHandle> sLoaded;     // GetMenu's menus by resource id
// A menu id, 0 when no title is lit.
short sHilited = 0;                      // highlighted title
MenuHandle sOverflow = nullptr;          // the "»" menu of the titles that do not fit
// Called at the end of every Step while tracking; null when nobody listens.
void (*sObserver)() = nullptr;

// The largest short, because item numbers are shorts and share a long with the menu id in a
// choice.
constexpr short kMaxItems = 32767;
constexpr short kTitleFirst = 8;     // left edge of the first title in the bar
constexpr short kTitlePad = 8;       // space left and right of a title
constexpr short kAppMarkWidth = 14;  // the title 0x14
constexpr short kMarkColumn = 20;    // check mark column of a menu
constexpr short kRightPad = 10;
constexpr short kKeyGap = 24;        // between an item's text and its key or arrow
constexpr short kArrowWidth = 8;
constexpr short kMinWidth = 64;
constexpr unsigned char kAppMark = 0x14;
constexpr const char* kEmptyMenuText = "(empty)";  // what a menu without items shows

// ---------------------------------------------------------------- records

MenuInfo* Info(MenuHandle h) { return sMenus.Find(h); }

// Items count from 1, so item 3 is element 2. Item 0 and numbers past the end give null, which
// callers use as their range check. The pointer holds only until the item list changes.
QvMenuEntry* Entry(MenuHandle h, short item) {
  MenuInfo* m = Info(h);
  if (!m || item < 1 || size_t(item) > m->items.size()) return nullptr;
  return &m->items[size_t(item) - 1];
}

// A disabled menu makes all its items unusable without touching their own flags. Item 0 is not
// usable either, since Entry finds nothing for it.
bool Usable(MenuHandle h, short item) {
  MenuInfo* m = Info(h);
  QvMenuEntry* e = Entry(h, item);
  return m && e && m->enabled && e->enabled && !e->separator;
}

std::string PString(ConstStr255Param s) {
  return s ? std::string(reinterpret_cast<const char*>(s + 1), s[0]) : std::string();
}

// Text beyond 255 bytes is cut, as the length has to fit byte 0. No terminating zero is written.
void PutPString(const std::string& text, Str255 out) {
  size_t n = std::min<size_t>(text.size(), 255);
  out[0] = static_cast<unsigned char>(n);
  std::memcpy(out + 1, text.data(), n);
}

// The items of an item string with classic metacharacters.
std::vector<QvMenuEntry> ParseItems(const std::string& data) {
  std::vector<QvMenuEntry> out;
  size_t i = 0;
  // An empty string or a separator at the very end gives one last empty piece, which the test
  // before push_back drops.
  while (i <= data.size()) {
    size_t end = data.find_first_of(";\r", i);
    if (end == std::string::npos) end = data.size();
    QvMenuEntry e;
    bool hierarchical = false;
    unsigned char mark = 0;
    for (size_t k = i; k < end; ++k) {
      unsigned char c = static_cast<unsigned char>(data[k]);
      bool hasNext = k + 1 < end;
      unsigned char next = hasNext ? static_cast<unsigned char>(data[k + 1]) : 0;
      switch (c) {
        case '(': e.enabled = false; break;
        // The character after the slash is the command key, so "Open/O" gives the text "Open" and
        // the key O. An 0x1B there marks a submenu item instead. A slash that ends the piece is
        // dropped.
        case '/':
          if (hasNext) {
            if (next == 0x1B) hierarchical = true; else e.cmdChar = next;
            ++k;
          }
          break;
        case '!':
          if (hasNext) {
            mark = next;
            ++k;
          }
          break;
        case '<':
          if (hasNext) {
            switch (std::toupper(next)) {
              case 'B': e.style |= bold; break;
              case 'I': e.style |= italic; break;
              case 'U': e.style |= underline; break;
              case 'O': e.style |= outline; break;
              case 'S': e.style |= shadow; break;
              default: break;
            }
            ++k;
          }
          break;
        // Skipped together with the character after it; neither reaches the text.
        case '^':
          if (hasNext) ++k;
          break;
        default: e.text.push_back(static_cast<char>(c)); break;
      }
    }
    // Decided after the whole piece is read, because the mark may stand before or after the slash.
    // In a submenu item the mark's byte value is the submenu's id: a mark of 0x05 opens menu 5.
    // Otherwise it just means checked.
    if (hierarchical) {
      e.submenuID = mark;
    } else {
      e.checked = mark != 0;
    }
    // A leading dash turns the whole item into a separator line, whatever follows it.
    if (!e.text.empty() && e.text[0] == '-') {
      e.separator = true;
      e.enabled = false;
    }
    // An item without text is kept if it opens a submenu.
    if (!e.text.empty() || e.submenuID) out.push_back(std::move(e));
    i = end + 1;
  }
  return out;
}

void InsertItems(MenuHandle h, const std::string& data, size_t at) {
  MenuInfo* m = Info(h);
  if (!m) return;
  std::vector<QvMenuEntry> items = ParseItems(data);
  // Items beyond the limit are cut from the end of the new ones; those already in the menu stay.
  size_t room = size_t(kMaxItems) - std::min(m->items.size(), size_t(kMaxItems));
  if (items.size() > room) items.resize(room);
  at = std::min(at, m->items.size());
  m->items.insert(m->items.begin() + long(at), items.begin(), items.end());
}

// The record exists from here on but is in neither list; InsertMenu puts it there.
MenuHandle MakeMenu(short id, const std::string& title) {
  MenuHandle h = sMenus.Add();
  (*h)->menuID = id;
  (*h)->menuTitle = title;
  return h;
}

bool Known(short id) {
  for (MenuHandle h : sBar)
    if ((*h)->menuID == id) return true;
  for (MenuHandle h : sHier)
    if ((*h)->menuID == id) return true;
  return false;
}

// ---------------------------------------------------------------- measures

struct Metrics {
  short itemHeight = 18;
  short separatorHeight = 9;
};

// Measured on the first call and then kept. The defaults of 18 and 9 stand when there is no port
// to measure with.
const Metrics& MenuMetrics() {
  static Metrics m = [] {
    Metrics r;
    PortScope scope(MeasurePort());
    if (!scope.ok()) return r;
    UseSystemFont();
    FontInfo fi;
    GetFontInfo(&fi);
    r.itemHeight = short(fi.ascent + fi.descent + fi.leading + 4);
    r.separatorHeight = short(r.itemHeight / 2);
    return r;
  }();
  return m;
}

short ItemHeight(const QvMenuEntry& e) {
  return e.separator ? MenuMetrics().separatorHeight : MenuMetrics().itemHeight;
}

std::string KeyText(unsigned char c) { return std::string("Ctrl+") + static_cast<char>(std::toupper(c)); }

// Width and height of a menu's frame: a one-pixel border and a one-pixel
// shadow on the right and at the bottom.
Point MenuSize(const MenuInfo& m) {
  PortScope scope(MeasurePort());
  UseSystemFont();
  int width = kMinWidth, height = 0;
  for (const QvMenuEntry& e : m.items) {
    height += ItemHeight(e);
    // Separators add height but do not widen the menu.
    if (e.separator) continue;
    TextFace(e.style);
    int w = kMarkColumn + WidthOf(e.text) + kRightPad;
    // The key text is drawn in the plain face, so it must be measured in it too.
    TextFace(normal);
    // A submenu arrow takes the place of the key text, in the same order of preference as in
    // DrawOpenMenu.
    if (e.submenuID) w += kKeyGap + kArrowWidth;
    else if (e.cmdChar) w += kKeyGap + WidthOf(KeyText(e.cmdChar));
    width = std::max(width, w);
  }
  if (m.items.empty()) {
    height = MenuMetrics().itemHeight;
    width = std::max(width, kMarkColumn + WidthOf(kEmptyMenuText) + kRightPad);
  }
  // The extra 3 is the border on both sides plus the shadow. Two items of 18 pixels give a height
  // of 39. The cap keeps the sizes within a short.
  return Point{short(std::min(height + 3, 32000)), short(std::min(width + 3, 32000))};
}

// Offset of an item's top below the frame's top.
int ItemTop(const MenuInfo& m, short item) {
  // Starts at 1 for the border. After an item of 18 and a separator of 9, item 3 begins at 28.
  int top = 1;
  for (short i = 1; i < item && size_t(i) <= m.items.size(); ++i) top += ItemHeight(m.items[size_t(i) - 1]);
  return top;
}

Rect Frame(int top, int left, Point size) {
  return Rect{short(top), short(left), short(top + size.v), short(left + size.h)};
}

// Keeps a frame on the desktop where it can.
Rect OnDesktop(Rect r) {
  Rect desk = QvDesktopBounds();
  short dh = 0, dv = 0;
  // The far edges are corrected first and the near edges last, so a frame larger than the desktop
  // keeps its top left corner visible. On a desktop from 0 to 640, a frame from 600 to 700 moves
  // left by 60, while one from 0 to 700 stays at 0.
  if (r.right > desk.right) dh = short(desk.right - r.right);
  if (r.left + dh < desk.left) dh = short(desk.left - r.left);
  if (r.bottom > desk.bottom) dv = short(desk.bottom - r.bottom);
  if (r.top + dv < desk.top) dv = short(desk.top - r.top);
  OffsetRect(&r, dh, dv);
  return r;
}

// The mark is drawn as a shape, not as text, so its title has a fixed width of 14 + 16 = 30.
short TitleWidth(const MenuInfo& m) {
  if (m.menuTitle.size() == 1 && static_cast<unsigned char>(m.menuTitle[0]) == kAppMark)
    return short(kAppMarkWidth + 2 * kTitlePad);
  PortScope scope(MeasurePort());
  UseSystemFont();
  return short(WidthOf(m.menuTitle) + 2 * kTitlePad);
}

// ---------------------------------------------------------------- the bar

void DrawAppMark(short left, short height) {
  // A small round fruit with a leaf: the application's menu.
  short top = short(height / 2 - 5);
  Rect body{short(top + 2), short(left + 2), short(top + 12), short(left + 12)};
  PaintOval(&body);
  MoveTo(short(left + 7), short(top + 2));
  LineTo(short(left + 9), top);
}

constexpr unsigned char kOverflowMark = 0xC8;  // "»" in Mac Roman

// Measured on a temporary record. Asking OverflowMenu for it would loop, as that calls
// VisibleTitles, which needs this width.
short OverflowTitleWidth() {
  MenuInfo chevron;
  chevron.menuTitle = std::string(1, char(kOverflowMark));
  return TitleWidth(chevron);
}

// How many bar menus, from the left, have a title of their own: all when
// they fit the bar, otherwise as many as leave room for the "»" title.
size_t VisibleTitles() {
  Rect bar = QvMenuBarRect();
  std::vector<short> widths;
  for (MenuHandle h : sBar) widths.push_back(TitleWidth(**h));
  auto fitting = [&](int right) {
    int x = bar.left + kTitleFirst;
    size_t n = 0;
    // Stops at the first title that does not fit, even if a later one is narrower, so the titles
    // left out are always the tail of the bar.
    for (short w : widths) {
      if (x + w > right) break;
      x += w;
      ++n;
    }
    return n;
  };
  const size_t all = fitting(bar.right);
  // The second count leaves room for the extra title. With three titles of 60 in a bar from 0 to
  // 150, two fit at first, ending at 128. If the extra title takes 24, the limit drops to 126 and
  // just one remains.
  return all == sBar.size() ? all : fitting(bar.right - OverflowTitleWidth());
}

// The "»" menu: one item per bar menu without a title of its own, opening
// that menu as its submenu. Made again from the bar whenever it is asked for.
MenuHandle OverflowMenu() {
  // The handle is reused while its record lives and made anew after that. The menu is in neither
  // list, so MenuKey does not search it.
  if (!Info(sOverflow)) sOverflow = MakeMenu(kQvMenuOverflowID, std::string(1, char(kOverflowMark)));
  MenuInfo& o = **sOverflow;
  o.items.clear();
  for (size_t i = VisibleTitles(); i < sBar.size(); ++i) {
    QvMenuEntry e;
    e.text = (*sBar[i])->menuTitle;
    // The item names the hidden menu by id, and Step opens it like any other submenu.
    e.submenuID = (*sBar[i])->menuID;
    e.enabled = (*sBar[i])->enabled;
    o.items.push_back(std::move(e));
  }
  return sOverflow;
}

void DrawBar() {
  GrafPtr port = QvMenuBarPort();
  if (!port) return;
  Rect bar = QvMenuBarRect();
  {
    PortScope scope(port);
    PenNormal();
    UseSystemFont();
    Rect all = port->portRect;
    FillColour(all, kWhite);
    Fore(kBlack);
    MoveTo(all.left, short(all.bottom - 1));
    LineTo(short(all.right - 1), short(all.bottom - 1));
    // A copy, so that the extra title can be added for drawing without becoming part of the bar.
    std::vector<MenuHandle> titles = sBar;
    if (VisibleTitles() < sBar.size()) titles.push_back(OverflowMenu());
    for (MenuHandle h : titles) {
      const MenuInfo& m = **h;
      Rect t = QvMenuTitleRect(m.menuID);
      if (EmptyRect(&t)) continue;
      // Title rectangles are global; this moves them into the port's own coordinates.
      OffsetRect(&t, short(all.left - bar.left), short(all.top - bar.top));
      // Leaves the bottom row free, so a lit title does not paint over the line under the bar.
      t.bottom = short(t.bottom - 1);
      bool lit = m.menuID == sHilited;
      if (lit) FillColour(t, kBlack);
      Fore(lit ? kWhite : m.enabled ? kBlack : kDimmed);
      if (m.menuTitle.size() == 1 && static_cast<unsigned char>(m.menuTitle[0]) == kAppMark)
        DrawAppMark(short(t.left + kTitlePad), short(t.bottom - t.top));
      else
        DrawAt(short(t.left + kTitlePad), CentredBaseline(t), m.menuTitle);
    }
  }
  QDFlushPortBuffer(port, nullptr);
}

short BarMenuAt(Point p) {
  for (MenuHandle h : sBar) {
    Rect t = QvMenuTitleRect((*h)->menuID);
    if (PtInRect(p, &t)) return (*h)->menuID;
  }
  // The rectangle is empty while all titles fit, so the extra menu cannot be hit then.
  Rect more = QvMenuTitleRect(kQvMenuOverflowID);
  return PtInRect(p, &more) ? kQvMenuOverflowID : 0;
}

void SetBarHilite(short id) {
  // Saves a redraw of the whole bar when nothing changes.
  if (id == sHilited) return;
  sHilited = id;
  DrawBar();
}

// ---------------------------------------------------------------- open menus

struct OpenMenu {
  MenuHandle menu = nullptr;
  Rect frame{};          // global
  short hilite = 0;      // highlighted item
  short parentItem = 0;  // the item of the menu before it that opened it
  GrafPort port;
  // Set once QvOpenPort has succeeded; CloseFrom closes the port only then.
  bool portOpen = false;
  // Stays null without a display; the menu then lives in its port alone.
  SDL_Window* sdl = nullptr;
};

// The position is the depth: element 0 is the pulled-down or popped-up menu, each later one a
// submenu of the one before. The records are held by pointer so that their ports keep their
// address when the list grows.
std::vector<std::unique_ptr<OpenMenu>> sOpen;

void DrawCheck(short left, short mid) {
  // Two strokes, one pixel apart, make the check mark two pixels thick.
  for (int d = 0; d < 2; ++d) {
    MoveTo(short(left + 2), short(mid - 1 + d));
    LineTo(short(left + 5), short(mid + 2 + d));
    LineTo(short(left + 11), short(mid - 5 + d));
  }
}

void DrawOpenMenu(OpenMenu& o) {
  if (!o.portOpen || !Info(o.menu)) return;
  const MenuInfo& m = **o.menu;
  {
    PortScope scope(&o.port);
    PenNormal();
    UseSystemFont();
    Rect all = o.port.portRect;
    short w = short(all.right - all.left), h = short(all.bottom - all.top);
    Rect inner{1, 1, short(h - 2), short(w - 2)};
    FillColour(all, kWhite);
    Fore(kBlack);
    Rect border{0, 0, short(h - 1), short(w - 1)};
    FrameRect(&border);
    Fore(kShadow);
    // The shadow begins two pixels in from the corner and takes the last column and row, which the
    // border leaves free.
    MoveTo(short(w - 1), 2);
    LineTo(short(w - 1), short(h - 1));
    LineTo(2, short(h - 1));
    Rect frameLocal{0, 0, short(h), short(w)};
    if (m.items.empty()) {
      // A menu with nothing in it says so, as one item that cannot be chosen.
      Rect r{1, 1, short(1 + MenuMetrics().itemHeight), short(w - 2)};
      Fore(kDimmed);
      DrawAt(short(r.left + kMarkColumn), CentredBaseline(r), kEmptyMenuText);
    }
    for (short i = 1; size_t(i) <= m.items.size(); ++i) {
      const QvMenuEntry& e = m.items[size_t(i) - 1];
      // The same routine finds items under the mouse with the global frame. Here the frame starts
      // at 0, 0, so what is drawn and what is hit agree.
      Rect r = QvMenuItemRect(o.menu, frameLocal, i);
      SectRect(&r, &inner, &r);
      short mid = short((r.top + r.bottom) / 2);
      if (e.separator) {
        Fore(kDimmed);
        MoveTo(r.left, mid);
        LineTo(short(r.right - 1), mid);
        continue;
      }
      bool lit = i == o.hilite;
      if (lit) FillColour(r, kBlack);
      // Dimmed wins over lit, so an unusable item is not drawn as a choice.
      Fore(!Usable(o.menu, i) ? kDimmed : lit ? kWhite : kBlack);
      if (e.checked) DrawCheck(short(r.left + 3), mid);
      short base = CentredBaseline(r);
      TextFace(e.style);
      DrawAt(short(r.left + kMarkColumn), base, e.text);
      TextFace(normal);
      if (e.submenuID) {
        short x = short(r.right - kRightPad);
        // Five upright strokes of 9, 7, 5, 3 and 1 pixels form an arrow pointing right.
        for (int k = 0; k < 5; ++k) {
          MoveTo(short(x - 5 + k), short(mid - 4 + k));
          LineTo(short(x - 5 + k), short(mid + 4 - k));
        }
      } else if (e.cmdChar) {
        std::string key = KeyText(e.cmdChar);
        DrawAt(short(r.right - kRightPad - WidthOf(key)), base, key);
      }
    }
  }
  if (o.sdl) QvShowPortInSDLWindow(&o.port, o.sdl);
}

// Closes the menu at this depth and all deeper ones, deepest first; 0 closes everything. The port
// is closed before pop_back, which frees the memory it lives in.
void CloseFrom(size_t depth) {
  bool closedWindow = false;
  while (sOpen.size() > depth) {
    std::unique_ptr<OpenMenu>& o = sOpen.back();
    if (o->sdl) {
      QvDestroySDLWindow(o->sdl);
      closedWindow = true;
    }
    if (o->portOpen) QvClosePort(&o->port);
    sOpen.pop_back();
  }
  // SDL let the keyboard go with the menu's window.
  if (closedWindow && sOpen.empty()) QvKeyboardToActiveWindow();
}

void Open(MenuHandle h, const Rect& frame, short parentItem) {
  auto o = std::make_unique<OpenMenu>();
  o->menu = h;
  o->frame = frame;
  o->parentItem = parentItem;
  short w = short(frame.right - frame.left), ht = short(frame.bottom - frame.top);
  o->portOpen = QvOpenPort(&o->port, Rect{0, 0, ht, w}, 32);
  // Nothing is added to the open list on failure, so the menus in it have a working port.
  if (!o->portOpen) return;
  if (QvHasDisplay()) {
    o->sdl = QvSdl().SDL_CreateWindow("", frame.left, frame.top, w, ht,
                              SDL_WINDOW_BORDERLESS | SDL_WINDOW_POPUP_MENU | SDL_WINDOW_ALWAYS_ON_TOP |
                                  SDL_WINDOW_SKIP_TASKBAR);
    if (o->sdl) QvSdl().SDL_ShowWindow(o->sdl);
  }
  sOpen.push_back(std::move(o));
  DrawOpenMenu(*sOpen.back());
}

// Keeps a menu that names itself or one of its parents as submenu from being opened a second time.
bool IsOpen(MenuHandle h) {
  return std::any_of(sOpen.begin(), sOpen.end(), [h](const auto& o) { return o->menu == h; });
}

// Returns 0 on the border and the shadow. Separators and disabled items are returned as well;
// callers filter them with Usable.
short ItemAt(const OpenMenu& o, Point p) {
  const MenuInfo* m = Info(o.menu);
  if (!m) return 0;
  for (short i = 1; size_t(i) <= m->items.size(); ++i) {
    Rect r = QvMenuItemRect(o.menu, o.frame, i);
    if (PtInRect(p, &r)) return i;
  }
  return 0;
}

// ---------------------------------------------------------------- tracking

struct Tracking {
  bool fromBar = false;
  Point last{};
  bool moved = false;
};

// False for pop-up menus, so tracking one ignores the bar even when the mouse crosses it.
bool InBar(const Tracking& t, Point p) {
  Rect bar = QvMenuBarRect();
  return t.fromBar && PtInRect(p, &bar);
}

int MenuUnder(Point p) {
  // Deepest first, because a submenu overlaps the edge of its parent and lies on top.
  for (int d = int(sOpen.size()) - 1; d >= 0; --d)
    if (PtInRect(p, &sOpen[size_t(d)]->frame)) return d;
  return -1;
}

void SetItemHilite(OpenMenu& o, short item) {
  if (o.hilite == item) return;
  o.hilite = item;
  DrawOpenMenu(o);
}

// Follows the mouse to p: opens and closes menus, highlights items.
void Step(Tracking& t, Point p) {
  if (InBar(t, p)) {
    short id = BarMenuAt(p);
    // Opens a menu only when the title differs from the one already open, so moving within a title
    // does not close and reopen it.
    if (id && (sOpen.empty() || (*sOpen[0]->menu)->menuID != id)) {
      CloseFrom(0);
      SetBarHilite(id);
      if (MenuHandle h = GetMenuHandle(id)) Open(h, QvPullDownFrame(id), 0);
    } else {
      // On the open menu's own title or between titles, the pulled-down menu stays but loses its
      // submenus and its highlight.
      CloseFrom(1);
      if (!sOpen.empty()) SetItemHilite(*sOpen[0], 0);
    }
  } else {
    int d = MenuUnder(p);
    if (d < 0) {
      // Outside every menu: the way to an open submenu stays open.
      if (!sOpen.empty()) {
        OpenMenu& deepest = *sOpen.back();
        QvMenuEntry* e = Entry(deepest.menu, deepest.hilite);
        if (!e || !e->submenuID) SetItemHilite(deepest, 0);
      }
    } else {
      OpenMenu& o = *sOpen[size_t(d)];
      short item = ItemAt(o, p);
      short lit = Usable(o.menu, item) ? item : 0;
      // Deeper menus survive only while the mouse is on the very item that opened the next one.
      if (size_t(d) + 1 < sOpen.size() && !(lit && sOpen[size_t(d) + 1]->parentItem == lit)) CloseFrom(size_t(d) + 1);
      SetItemHilite(o, lit);
      QvMenuEntry* e = Entry(o.menu, lit);
      // Opens a submenu only from the deepest menu. If the item's submenu is already showing, this
      // menu is not the deepest and nothing happens.
      if (e && e->submenuID && size_t(d) + 1 == sOpen.size()) {
        MenuHandle sub = GetMenuHandle(e->submenuID);
        if (sub && !IsOpen(sub)) Open(sub, QvSubmenuFrame(o.menu, o.frame, lit, sub), lit);
      }
    }
  }
  if (sObserver) sObserver();
}

// The choice at the point where the button was released.
long ChoiceAt(Point p) {
  int d = MenuUnder(p);
  if (d < 0) return 0;
  OpenMenu& o = *sOpen[size_t(d)];
  short item = ItemAt(o, p);
  QvMenuEntry* e = Entry(o.menu, item);
  // An item that opens a submenu is not a choice by itself.
  if (!e || !Usable(o.menu, item) || e->submenuID) return 0;
  // Menu id in the upper 16 bits, item in the lower: item 3 of menu 129 is 0x00810003. A result of
  // 0 means no choice.
  return (long((*o.menu)->menuID) << 16) | item;
}

// Follows the held button; returns the point of release (the start when
// there is no press to follow).
Point FollowPress(Tracking& t) {
  if (!Button()) return t.last;
  while (WaitMouseUp()) {
    Point p = QvMouseGlobal();
    if (p.h != t.last.h || p.v != t.last.v) {
      t.moved = true;
      t.last = p;
      Step(t, p);
    }
  }
  // One more step at the point of release, even without movement, so that highlights and open
  // menus match where the button came up.
  Point p = QvMouseGlobal();
  if (p.h != t.last.h || p.v != t.last.v) t.moved = true;
  t.last = p;
  Step(t, p);
  return p;
}

// A menu left open by a click: the next press chooses or closes it.
long StayOpen(Tracking& t) {
  for (;;) {
    EventRecord e;
    // Without a display no further input is waited for: an empty queue ends the tracking.
    if (!QvHasDisplay() && !EventAvail(mDownMask | keyDownMask | autoKeyMask, &e)) return 0;
    if (GetNextEvent(mDownMask | keyDownMask | autoKeyMask, &e)) {
      if (e.what != mouseDown) {
        // 27 is the Escape character and closes the menu. Other keys are taken from the queue and
        // ignored.
        if ((e.message & charCodeMask) == 27) return 0;
        continue;
      }
      // A press outside the menus and the bar closes them without a choice.
      if (MenuUnder(e.where) < 0 && !InBar(t, e.where)) return 0;
      t.last = e.where;
      Step(t, e.where);
      Point release = FollowPress(t);
      long choice = ChoiceAt(release);
      // A release on the bar without a choice leaves the menu open for the next press. Anywhere
      // else the tracking ends, with or without a choice.
      if (choice || !InBar(t, release)) return choice;
      continue;
    }
    // With no event waiting, the highlight still follows the mouse; the short sleep below keeps
    // the loop from spinning.
    Point p = QvMouseGlobal();
    if (p.h != t.last.h || p.v != t.last.v) {
      t.last = p;
      Step(t, p);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

long Finish(Tracking& t, long choice) {
  // Read before CloseFrom empties the list. After a choice the title of the bar menu stays lit,
  // even if the item came from a submenu, until HiliteMenu or the next tracking changes it.
  short barMenu = t.fromBar && !sOpen.empty() ? (*sOpen[0]->menu)->menuID : 0;
  CloseFrom(0);
  if (t.fromBar) SetBarHilite(choice ? barMenu : 0);
  return choice;
}

}  // namespace

// ---------------------------------------------------------------- records

MenuHandle NewMenu(short menuID, ConstStr255Param title) { return MakeMenu(menuID, PString(title)); }

MenuHandle GetMenu(short resID) {
  auto it = sLoaded.find(resID);
  // A second call gives the same menu with its current state, not a fresh copy. The handle is
  // checked in case its record is gone.
  if (it != sLoaded.end() && Info(it->second)) return it->second;
  const QvMenuResource* res = QvGetMenuResource(resID);
  if (!res) return nullptr;
  MenuHandle h = MakeMenu(res->id, res->title);
  MenuInfo* m = Info(h);
  for (const QvMenuItem& item : res->items) {
    if (m->items.size() >= size_t(kMaxItems)) break;
    QvMenuEntry e;
    e.text = item.text;
    e.cmdChar = static_cast<unsigned char>(item.commandKey);
    e.enabled = item.enabled && !item.IsSeparator();
    e.checked = item.checked;
    e.separator = item.IsSeparator();
    e.submenuID = item.submenuId;
    m->items.push_back(std::move(e));
  }
  // Stored under the resource id, which may differ from the menu id inside the resource.
  sLoaded[resID] = h;
  return h;
}

void DisposeMenu(MenuHandle h) {
  MenuInfo* m = Info(h);
  if (!m) return;
  for (size_t d = 0; d < sOpen.size(); ++d)
    if (sOpen[d]->menu == h) {
      // Closes its submenus with it, so the open list holds no handle to the removed record.
      CloseFrom(d);
      break;
    }
  std::erase(sBar, h);
  std::erase(sHier, h);
  std::erase_if(sLoaded, [h](const auto& kv) { return kv.second == h; });
  // Comes after the erasing, so that Known answers for the remaining menus only. The record goes
  // last, as its id is still needed here.
  if (sHilited == m->menuID && !Known(sHilited)) sHilited = 0;
  sMenus.Remove(h);
}

void AppendMenu(MenuHandle h, ConstStr255Param data) {
  if (MenuInfo* m = Info(h)) InsertItems(h, PString(data), m->items.size());
}

void AppendResMenu(MenuHandle h, ResType type) {
  MenuInfo* m = Info(h);
  if (!m || type != FOUR_CHAR_CODE("FONT")) return;
  for (const std::string& name : QvFontMenuNames()) {
    if (m->items.size() >= size_t(kMaxItems)) break;
    // The name is the item's text as it stands, whatever characters it holds.
    QvMenuEntry e;
    // Font names arrive as UTF-8, while item text is Mac Roman.
    e.text = Utf8ToMacRoman(name);
    m->items.push_back(e);
  }
}

void InsertMenuItem(MenuHandle h, ConstStr255Param itemString, short afterItem) {
  // The new items go after that one: 2 inserts at element 2, before the old item 3. Zero or less
  // means the front, a number past the end the back.
  InsertItems(h, PString(itemString), size_t(std::max<short>(afterItem, 0)));
}

void DeleteMenuItem(MenuHandle h, short item) {
  MenuInfo* m = Info(h);
  // Entry does the range check that erase relies on. Later items move down by one number.
  if (!m || !Entry(h, item)) return;
  m->items.erase(m->items.begin() + (item - 1));
}

// ---------------------------------------------------------------- the bar

void InsertMenu(MenuHandle h, short beforeID) {
  MenuInfo* m = Info(h);
  // Ids stay unique across the bar and the hierarchical list: a second menu with a known id is not
  // inserted.
  if (!m || Known(m->menuID)) return;
  if (beforeID == hierMenu) {
    sHier.push_back(h);
    return;
  }
  auto at = std::find_if(sBar.begin(), sBar.end(), [beforeID](MenuHandle x) { return (*x)->menuID == beforeID; });
  // An id that is not in the bar appends, just like 0. The bar is not redrawn here; DrawMenuBar
  // does that.
  sBar.insert(beforeID == 0 ? sBar.end() : at, h);
}

// Takes the menu out of the lists but keeps its record, so the handle can be inserted again.
// DisposeMenu is what frees it.
void DeleteMenu(short menuID) {
  std::erase_if(sBar, [menuID](MenuHandle x) { return (*x)->menuID == menuID; });
  std::erase_if(sHier, [menuID](MenuHandle x) { return (*x)->menuID == menuID; });
  if (sHilited == menuID) sHilited = 0;
}

MenuHandle GetMenuHandle(short menuID) {
  // This id is answered only while some titles do not fit, with the items brought up to date.
  if (menuID == kQvMenuOverflowID) return VisibleTitles() < sBar.size() ? OverflowMenu() : nullptr;
  for (MenuHandle h : sBar)
    if ((*h)->menuID == menuID) return h;
  for (MenuHandle h : sHier)
    if ((*h)->menuID == menuID) return h;
  return nullptr;
}

void DrawMenuBar() { DrawBar(); }

void HiliteMenu(short menuID) { SetBarHilite(menuID); }

// ---------------------------------------------------------------- choosing

long MenuSelect(Point startPt) {
  CloseFrom(0);
  Tracking t;
  t.fromBar = true;
  t.last = startPt;
  Step(t, startPt);
  Point release = FollowPress(t);
  long choice = ChoiceAt(release);
  // No choice and a release on the bar means the title was clicked, not dragged from, so the menu
  // stays open for another press.
  if (!choice && !sOpen.empty() && InBar(t, release)) choice = StayOpen(t);
  return Finish(t, choice);
}

long PopUpMenuSelect(MenuHandle h, short top, short left, short popUpItem) {
  if (!Info(h)) return 0;
  CloseFrom(0);
  Tracking t;
  Point start = QvMouseGlobal();
  t.last = start;
  Open(h, QvPopUpFrame(h, top, left, popUpItem), 0);
  Step(t, start);
  Point release = FollowPress(t);
  // A plain click keeps the menu open. Once the mouse has moved, the release decides, and outside
  // the menu it chooses nothing.
  long choice = t.moved ? ChoiceAt(release) : StayOpen(t);
  return Finish(t, choice);
}

long MenuKey(short ch) {
  // Only ASCII letters are folded; bytes from 128 up must match exactly.
  auto upper = [](int c) { return c < 128 ? std::toupper(c) : c; };
  int key = upper(ch & 0xFF);
  if (!key) return 0;
  for (const std::vector<MenuHandle>* list : {&sBar, &sHier}) {
    for (MenuHandle h : *list) {
      const MenuInfo& m = **h;
      for (short i = 1; size_t(i) <= m.items.size(); ++i) {
        const QvMenuEntry& e = m.items[size_t(i) - 1];
        // An unusable item does not end the search, so a later usable one with the same key is
        // still found. The bar is searched before the hierarchical menus.
        if (e.cmdChar && upper(e.cmdChar) == key && Usable(h, i)) {
          if (list == &sBar) SetBarHilite(m.menuID);
          return (long(m.menuID) << 16) | i;
        }
      }
    }
  }
  return 0;
}

// ---------------------------------------------------------------- items

void EnableMenuItem(MenuHandle h, short item) {
  // Item 0 stands for the whole menu. The items keep their own flags, which count again once the
  // menu is enabled.
  if (item == 0) {
    if (MenuInfo* m = Info(h)) m->enabled = true;
  } else if (QvMenuEntry* e = Entry(h, item)) {
    // A separator stays disabled whatever is asked.
    e->enabled = !e->separator;
  }
}

void DisableMenuItem(MenuHandle h, short item) {
  if (item == 0) {
    if (MenuInfo* m = Info(h)) m->enabled = false;
  } else if (QvMenuEntry* e = Entry(h, item)) {
    e->enabled = false;
  }
}

void CheckMenuItem(MenuHandle h, short item, Boolean checked) {
  if (QvMenuEntry* e = Entry(h, item)) e->checked = checked != 0;
}

void CheckItem(MenuHandle h, short item, Boolean checked) { CheckMenuItem(h, item, checked); }

void GetMenuItemText(MenuHandle h, short item, Str255 text) {
  if (!text) return;
  // Leaves an empty string when there is no such item.
  text[0] = 0;
  if (QvMenuEntry* e = Entry(h, item)) PutPString(e->text, text);
}

void SetMenuItemText(MenuHandle h, short item, ConstStr255Param text) {
  // The text is taken as it stands: metacharacters are not interpreted, and a leading dash does
  // not make a separator.
  if (QvMenuEntry* e = Entry(h, item)) e->text = PString(text);
}

short CountMenuItems(MenuHandle h) {
  MenuInfo* m = Info(h);
  return m ? short(m->items.size()) : 0;
}

// ---------------------------------------------------------------- placement

Rect QvMenuTitleRect(short menuID) {
  Rect bar = QvMenuBarRect();
  if (EmptyRect(&bar)) return Rect{};
  int x = bar.left + kTitleFirst;
  const size_t shown = VisibleTitles();
  for (size_t i = 0; i < shown; ++i) {
    short w = TitleWidth(**sBar[i]);
    if ((*sBar[i])->menuID == menuID) return Rect{bar.top, short(x), bar.bottom, short(std::min(x + w, 32767))};
    x += w;
  }
  // After the loop x is the right edge of the last title shown, which is where the extra title
  // begins.
  if (menuID == kQvMenuOverflowID && shown < sBar.size())
    return Rect{bar.top, short(x), bar.bottom, short(std::min(x + OverflowTitleWidth(), 32767))};
  return Rect{};
}

Rect QvPullDownFrame(short menuID) {
  MenuHandle h = GetMenuHandle(menuID);
  Rect title = QvMenuTitleRect(menuID);
  if (!h || EmptyRect(&title)) return Rect{};
  return OnDesktop(Frame(title.bottom, title.left, MenuSize(**h)));
}

Rect QvSubmenuFrame(MenuHandle parent, const Rect& parentFrame, short item, MenuHandle submenu) {
  MenuInfo* p = Info(parent);
  MenuInfo* s = Info(submenu);
  if (!p || !s) return Rect{};
  Point size = MenuSize(*s);
  // One pixel up for the submenu's border, so its first item is level with the parent item.
  int top = parentFrame.top + ItemTop(*p, item) - 1;
  int left = parentFrame.right - 3;
  // The submenu overlaps its parent by three pixels and flips to the left side when the right has
  // no room. With a parent from 100 to 200, a width of 80 and a desktop ending at 250, 197 + 80 is
  // too far, so it starts at 23 and ends at 103.
  if (left + size.h > QvDesktopBounds().right) left = parentFrame.left - size.h + 3;
  return OnDesktop(Frame(top, left, size));
}

Rect QvPopUpFrame(MenuHandle h, short top, short left, short popUpItem) {
  MenuInfo* m = Info(h);
  if (!m) return Rect{};
  // An empty menu still gives item 1, so the clamp has a valid range.
  short item = short(std::clamp<int>(popUpItem, 1, std::max<int>(1, int(m->items.size()))));
  // Raises the frame so that the chosen item lies at the given top. With items of 18 pixels, item
  // 2 starts 19 below the frame, so a top of 100 puts the frame at 81.
  return OnDesktop(Frame(top - ItemTop(*m, item), left, MenuSize(*m)));
}

Rect QvMenuItemRect(MenuHandle h, const Rect& frame, short item) {
  MenuInfo* m = Info(h);
  if (!m || item < 1 || size_t(item) > m->items.size()) return Rect{};
  int top = frame.top + ItemTop(*m, item);
  // Leaves out the border on the left, and the border and shadow on the right.
  return Rect{short(top), short(frame.left + 1), short(top + ItemHeight(m->items[size_t(item) - 1])),
              short(frame.right - 2)};
}

// ---------------------------------------------------------------- tests and the event layer

int QvOpenMenuCount() { return int(sOpen.size()); }

GrafPtr QvOpenMenuPort(int index) {
  if (index < 0 || size_t(index) >= sOpen.size() || !sOpen[size_t(index)]->portOpen) return nullptr;
  return &sOpen[size_t(index)]->port;
}

Rect QvOpenMenuFrame(int index) {
  if (index < 0 || size_t(index) >= sOpen.size()) return Rect{};
  return sOpen[size_t(index)]->frame;
}

void QvSetMenuTrackingObserver(void (*observer)()) { sObserver = observer; }

bool QvTransientToGlobal(uint32_t sdlWindowID, int x, int y, Point* global) {
  for (const auto& o : sOpen) {
    if (!o->sdl || QvSdl().SDL_GetWindowID(o->sdl) != sdlWindowID) continue;
    // Window coordinates become global by adding the frame's corner. For a window that belongs to
    // no open menu the point is left alone and the result is false.
    global->h = short(std::clamp(o->frame.left + x, -32768, 32767));
    global->v = short(std::clamp(o->frame.top + y, -32768, 32767));
    return true;
  }
  return false;
}

namespace {

// Clicks in the windows of open menus reach the events through this.
[[maybe_unused]] const bool kTransientHook = (QvSetTransientWindowHook(QvTransientToGlobal), true);

}  // namespace

void QvResetMenus() {
  CloseFrom(0);
  sBar.clear();
  sHier.clear();
  sLoaded.clear();
  // Removes every record, after the lists that held their handles have been emptied.
  sMenus.RemoveIf([](MenuInfo* const&, MenuInfo&) { return true; });
  sHilited = 0;
  sObserver = nullptr;
  // Its record went with the others; OverflowMenu makes a new one when it is next needed.
  sOverflow = nullptr;
}
