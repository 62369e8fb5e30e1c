// The panel window: shows a QvFilePanel and runs it modally. Everything the
// user does becomes a call of the panel's logic; after each one the window
// brings its list, name field, buttons and texts in step with the panel.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "support/FileDialogs.h"
#include "support/Strings.h"
#include "support/Support.h"
#include "toolbox/Controls.h"
#include "toolbox/Cursors.h"
#include "toolbox/Drawing.h"
#include "toolbox/Events.h"
#include "toolbox/Fonts.h"
#include "toolbox/Lists.h"
#include "toolbox/Menus.h"
#include "toolbox/TextEdit.h"
#include "toolbox/Windows.h"

namespace {

constexpr short kWidth = 440;
constexpr short kMargin = 12;
constexpr short kRowHeight = 16;
constexpr short kRows = 12;
constexpr short kScrollBar = 16;  // the list's scroll bar, right of its view
constexpr short kButtonWidth = 80;
constexpr short kButtonHeight = 20;
constexpr short kNewFolderWidth = 90;
constexpr short kWheelRows = 3;  // rows a turn of the wheel scrolls
constexpr short kFilterMenuID = 32001;
// Two ticks are 1/30 second. When a wait ends without an event, the loops call TEIdle, which
// blinks the caret in the field.
constexpr UInt32 kSleepTicks = 2;
constexpr const char* kFont = "Geneva";
constexpr short kFontSize = 11;
constexpr short kProblemSize = 10;  // the reason a choice is refused

// Compared with the low byte of a key event's message. Enter and Return are kept apart here but
// answer alike in both windows.
enum : unsigned char {
  kEnterChar = 3,
  kReturnChar = 13,
  kEscapeChar = 27,
};

// Null means nobody is told. Otherwise Run calls it once before the first event and again after
// each event it has handled; waits that time out are not reported.
QvFilePanelWindowObserver gObserver = nullptr;

void PString(const char* text, Str255 out) { c2pstrcpy(out, text); }

// Copies the text by teLength, since a TextEdit handle carries no terminating zero. The result is
// a string of its own, so it outlives the field; a null field gives an empty string.
std::string FieldText(TEHandle field) {
  if (!field) return std::string();
  const Handle text = TEGetText(field);
  return text && *text ? std::string(*text, size_t((*field)->teLength)) : std::string();
}

// The editing keys of a one-line name field, as every field takes them.
void EditKey(TEHandle field, const EventRecord& e) {
  QvTEEditKey(static_cast<unsigned char>(e.message & charCodeMask), e.modifiers, field);
}

bool IsKey(const EventRecord& e) { return e.what == keyDown || e.what == autoKey; }
// Command-period is the Mac's second way to cancel. It has to be tested before the key goes to a
// field, or the period would be typed.
bool IsEscape(unsigned char c, const EventRecord& e) {
  return c == kEscapeChar || (c == '.' && (e.modifiers & cmdKey));
}

// Asks for the name of a new folder in a small modal window of its own;
// false when cancelled.
bool AskFolderName(std::string* name) {
  // The content rectangle is in desktop coordinates and the others are local to the window, which
  // is why they can go to NewControl and TENew as they are.
  const QvNewFolderLayout l = QvNewFolderWindowLayout();
  Str255 text;
  PString("New Folder", text);
  WindowPtr window = NewCWindow(nullptr, &l.content, text, true, movableDBoxProc, kQvInFront, false, 0);
  if (!window) return false;
  SelectWindowF(window);
  carbSetPort(window);
  setWhite();
  TextFont(QvFontNumber(kFont));
  TextSize(kFontSize);
  TextFace(normal);
  PString("Cancel", text);
  NewControl(window, &l.cancel, text, true, 0, 0, 1, pushButProc, 0);
  PString("Create", text);
  // This handle is kept because the click code compares with it: a control released that is not
  // this one counts as Cancel.
  ControlHandle ok = NewControl(window, &l.ok, text, true, 0, 0, 1, pushButProc, 0);
  const Boolean isDefault = true;
  SetControlData(ok, kControlEntireControl, kControlPushButtonDefaultTag, sizeof isDefault, &isDefault);
  TEHandle field = TENew(&l.name, &l.name);
  const std::string proposed = "untitled folder";
  if (field) {
    TESetText(proposed.data(), long(proposed.size()), field);
    TEActivate(field);
    // The whole proposal is selected, so the first character typed replaces it.
    TESetSelect(0, kQvTEMaxLength, field);
  }
  // Erasing covers the entire window, so it comes first and everything else is drawn over it. The
  // background goes back to white before the field is drawn, because TEUpdate erases in the port's
  // background colour.
  auto draw = [&] {
    carbSetPort(window);
    const Rect all{0, 0, short(l.content.bottom - l.content.top), short(l.content.right - l.content.left)};
    setGrey();
    EraseRect(&all);
    setWhite();
    BuildTextItem("Name of the new folder:", -1, l.prompt, kFont, kFontSize, normal, 0, kJustLeft, kAlignCentre);
    if (field) {
      ThreeDTE(field);
      TEUpdate(&(*field)->viewRect, field);
    }
    DrawControls(window);
    QvFlushWindow(window);
  };
  draw();
  int answer = -1;  // 0 cancelled, 1 created
  while (answer < 0) {
    EventRecord e;
    if (!WaitNextEvent(kQvModalEventMask, &e, kSleepTicks, nullptr)) {
      if (!QvHasDisplay()) answer = 0;  // nobody to answer
      else if (field) TEIdle(field);
      continue;
    }
    // This is a character just for key events; for others the message means something else, so
    // each use of it below is joined to IsKey.
    const unsigned char c = static_cast<unsigned char>(e.message & charCodeMask);
    if (e.what == mouseDown) {
      WindowPtr hit = nullptr;
      const short part = FindWindow(e.where, &hit);
      // Clicks outside this window are dropped, which is what makes it modal.
      if (hit != window) continue;
      if (part == inDrag) {
        DragWindow(window, e.where, nullptr);
        continue;
      }
      carbSetPort(window);
      // The mouse position arrives in desktop coordinates, while the field and the buttons are
      // placed in window coordinates.
      Point local = e.where;
      GlobalToLocal(&local);
      ControlHandle control = nullptr;
      // TrackControl follows the mouse until it is released. Letting go outside the button yields
      // kControlNoPart, so the answer stays -1 and the loop goes on.
      if (field && PtInRect(local, &l.name)) TEClick(local, (e.modifiers & shiftKey) != 0, field);
      else if (FindControl(local, window, &control) && TrackControl(control, local, nullptr) != kControlNoPart)
        answer = control == ok ? 1 : 0;
    } else if (IsKey(e) && IsEscape(c, e)) {
      answer = 0;
    } else if (IsKey(e) && (c == kReturnChar || c == kEnterChar)) {
      answer = 1;
    } else if (IsKey(e) && field) {
      carbSetPort(window);
      EditKey(field, e);
    } else if (e.what == updateEvt && reinterpret_cast<WindowPtr>(e.message) == window) {
      // BeginUpdate and EndUpdate clear the window's update region; without them the same update
      // event would keep coming back.
      BeginUpdate(window);
      draw();
      EndUpdate(window);
    }
  }
  *name = FieldText(field);
  // The text has been copied out before the field goes. It is stored after a cancel too, so the
  // caller must go by the result and not by the name.
  if (field) TEDispose(field);
  DisposeWindow(window);
  return answer == 1;
}

// The window's state while a panel runs.
struct PanelWindow {
  // Borrowed, not owned: it must be set before Open, and Close leaves it alone.
  QvFilePanel* panel = nullptr;
  // Local to the window except for content, which holds the window's place on the desktop and is
  // renewed after a drag.
  QvFilePanelLayout layout{};
  WindowPtr window = nullptr;
  ListHandle list = nullptr;
  TEHandle field = nullptr;
  // They belong to the window and go with it in DisposeWindow. The New Folder button stays null
  // when the layout gives it no room.
  ControlHandle up = nullptr, newFolder = nullptr, ok = nullptr, cancel = nullptr;
  std::string listedFolder;  // the folder whose entries the list holds
  bool listed = false;

  void UseFont() const {
    TextFont(QvFontNumber(kFont));
    TextSize(kFontSize);
    TextFace(normal);
  }

  // The leading :: is needed, since inside the struct this member hides the free function of the
  // same name.
  std::string FieldText() const { return ::FieldText(field); }

  // A row of the list: the entry's name, a folder's followed by "/".
  static std::string RowText(const QvPanelEntry& e) { return e.folder ? e.name + "/" : e.name; }

  // Row i of the list is entry i of the panel; Click and Sync rely on this when they pass row
  // numbers straight to the panel or take them from it. A fresh list has no row selected, so Sync
  // sets the selection afterwards.
  void BuildList() {
    if (list) LDispose(list);
    carbSetPort(window);
    UseFont();
    // Top and bottom are both 0 and right is 1: one column and no rows yet. LAddRow below supplies
    // the rows.
    const Rect noRows{0, 0, 0, 1};
    // A cell width of 0 lets the List Manager use the width of the view. The font is set
    // beforehand because the rows are drawn in the port's font.
    list = LNew(&layout.list, &noRows, Point{kRowHeight, 0}, 0, window, true, false, false, true);
    // The member is null from here on, and the code that uses the list tests for that.
    if (!list) return;
    (*list)->drawIt = false;  // drawn once, when every row is in
    const std::vector<QvPanelEntry>& entries = panel->entries();
    // Row numbers are shorts, so the list stops at 32767 rows; the loop below has the same bound
    // so that its index still fits a Cell.
    LAddRow(short(std::min<size_t>(entries.size(), 32767)), 0, list);
    for (size_t i = 0; i < entries.size() && i < 32767; ++i) {
      const std::string row = RowText(entries[i]);
      // The length is cut to 255 bytes: an entry of 300 bytes shows its first 255, while the
      // panel's own entry keeps its full name.
      LSetCell(row.data(), short(std::min<size_t>(row.size(), 255)), Cell{short(i), 0}, list);
    }
    (*list)->drawIt = true;
    LActivate(true, list);
    listedFolder = panel->folder();
    listed = true;
  }

  // The port's background stays white for the list and the name field; the
  // window's face is erased in the interface grey.
  static void EraseGrey(const Rect& r) {
    setGrey();
    EraseRect(&r);
    setWhite();
  }

  // The path on one line, cut at the front to fit its box.
  void DrawPath() const {
    const Rect box = layout.path;
    EraseGrey(box);
    UseFont();
    TextFace(bold);
    std::string path = panel->folder();
    const short room = short(box.right - box.left);
    const std::string ellipsis = "\xC9";  // Mac Roman "..."
    // Measures in the port's current font and face, so bold has to be set before the first call,
    // or the path would be fitted to the wrong width.
    auto width = [](const std::string& s) { return TextWidth(s.data(), 0, short(std::min<size_t>(s.size(), 32767))); };
    // Bytes leave the front one at a time until the ellipsis and the rest fit, so
    // "/Volumes/Work/Labels" may end up as an ellipsis and "ork/Labels". At least one character is
    // kept, however narrow the box.
    if (width(path) > room) {
      while (path.size() > 1 && width(ellipsis + path) > room) path.erase(0, 1);
      path = ellipsis + path;
    }
    FontInfo fi;
    GetFontInfo(&fi);
    ForeColor(blackColor);
    // Gives the baseline that centres the text. With a box from 10 to 30, an ascent of 11 and a
    // descent of 3 it is (10 + 30 + 11 - 3) / 2 = 24, so the letters span 13 to 27, three pixels
    // from either edge.
    MoveTo(box.left, short((box.top + box.bottom + fi.ascent - fi.descent) / 2));
    DrawText(path.data(), 0, short(std::min<size_t>(path.size(), 32767)));
    TextFace(normal);
  }

  // The reason as its box holds it: a name or path in quotes too long for
  // the lines there is cut at its front, as the path above the list is, so
  // that the end of the path and the rest of the reason stay in sight.
  static std::string FittedProblem(const std::string& problem, const Rect& box) {
    // Lays the text out without drawing it and returns its height. Font, size, face and alignment
    // have to match the BuildTextItem call in DrawProblem, or a text judged to fit could be cut
    // off on screen.
    const auto depth = [&box](const std::string& text) {
      cTextShape shape;
      cTextShapeInit(&shape, text.c_str(), -1, box, kFont, kProblemSize, normal, 0, kJustLeft, kAlignCentre);
      return cTextShapeGetActualTextDepth(&shape);
    };
    const long room = box.bottom - box.top;
    // The first and the last quotation mark bound the part that may shrink. A text that fits, has
    // fewer than two marks or has nothing between them is returned whole.
    const size_t open = problem.find('"'), close = problem.rfind('"');
    if (depth(problem) <= room || open == std::string::npos || close <= open + 1) return problem;
    const std::string ellipsis = "\xC9";  // Mac Roman "..."
    // Keeps the opening mark, puts the ellipsis after it and skips the given number of characters.
    // For "abcdef" in quotes, dropping 4 leaves the ellipsis and "ef" between the marks.
    const auto cut = [&](size_t dropped) {
      return problem.substr(0, open + 1) + ellipsis + problem.substr(open + 1 + dropped);
    };
    // The fewest characters dropped from the quoted text's front that fit.
    size_t fits = close - open - 1, fails = 0;
    // Even with the whole quoted part gone the text is too deep, so the shortest form is returned
    // and the clipping in DrawProblem deals with the rest.
    if (depth(cut(fits)) > room) return cut(fits);
    // Bisection: cutting fits characters has been measured to fit, cutting fails characters has
    // not. Zero starts as failing because the uncut text was already too deep. With 20 quoted
    // characters of which 7 must go, the pair runs 20/0, 10/0, 10/5, 7/5, 7/6 and stops at 7.
    while (fits - fails > 1) {
      const size_t middle = (fits + fails) / 2;
      (depth(cut(middle)) <= room ? fits : fails) = middle;
    }
    return cut(fits);
  }

  void DrawProblem() const {
    const Rect box = layout.problem;
    // Erased before the test for an empty text, so that an earlier reason disappears once the
    // panel has none.
    EraseGrey(box);
    if (panel->problem().empty()) return;
    static const RGBColor kRed{45000, 0, 0};
    RGBForeColor(&kRed);
    // Nothing of it lands outside its box.
    RgnHandle clip = NewRgn();
    // The port's clip region is saved and put back below; left at this box, it would cut off
    // whatever is drawn next.
    GetClip(clip);
    ClipRect(&box);
    BuildTextItem(FittedProblem(panel->problem(), box).c_str(), -1, box, kFont, kProblemSize, normal, 0, kJustLeft,
                  kAlignCentre);
    SetClip(clip);
    DisposeRgn(clip);
    // The colour belongs to the port, so it is set back to black or later drawing would come out
    // red.
    ForeColor(blackColor);
  }

  void DrawFrames() const {
    // One pixel outside the rows at the top, left and bottom. On the right it takes in the scroll
    // bar, so the frame ends at 412 + 16 = 428, in line with the OK button.
    Rect around{short(layout.list.top - 1), short(layout.list.left - 1), short(layout.list.bottom + 1),
                short(layout.list.right + kScrollBar)};
    ForeColor(blackColor);
    FrameRect(&around);
    if (field) {
      ThreeDTE(field);
      UseFont();
      BuildTextItem("Name:", -1, layout.nameLabel, kFont, kFontSize, normal, 0, kJustLeft, kAlignCentre);
    }
    DrawFilter();
  }

  // The kind of file shown, as a closed pop-up menu.
  void DrawFilter() const {
    // With no filters there is no entry to index below, and the layout has no box for one.
    if (panel->filters().empty()) return;
    UseFont();
    BuildTextItem("Show:", -1, layout.filterLabel, kFont, kFontSize, normal, 0, kJustLeft, kAlignCentre);
    Rect box = layout.filter;
    EraseGrey(box);
    unsigned char text[257];
    std::snprintf(reinterpret_cast<char*>(text) + 1, sizeof text - 1, "%.255s",
                  panel->filters()[size_t(panel->filterIndex())].name.c_str());
    Draw3dPopupMenu(&box, text);
  }

  // The kinds of file in a pop-up menu at the box; the one chosen is shown.
  void ChooseFilter() {
    // The menu is made anew for each click and removed again below, so it always carries the
    // panel's current filters.
    MenuHandle menu = NewMenu(kFilterMenuID, reinterpret_cast<const unsigned char*>("\0"));
    if (!menu) return;
    Str255 text;
    short item = 0;
    for (const QvFileFilter& f : panel->filters()) {
      // AppendMenu gives characters such as "/", ";" and "(" a special meaning. A dummy item is
      // added first and then renamed, since SetMenuItemText takes a filter name literally.
      AppendMenu(menu, reinterpret_cast<const unsigned char*>("\1x"));
      PString(f.name.c_str(), text);
      SetMenuItemText(menu, ++item, text);
    }
    // Menu items count from 1 and filters from 0, hence the + 1 here and the - 1 when the choice
    // is read.
    CheckMenuItem(menu, short(panel->filterIndex() + 1), true);
    // PopUpMenuSelect needs the menu in the menu list; hierMenu puts it there without showing it
    // in the menu bar.
    InsertMenu(menu, hierMenu);
    Point at{layout.filter.top, layout.filter.left};
    LocalToGlobal(&at);
    // The last argument is the item that appears at the given point, so the menu opens with the
    // current filter over the box.
    const long choice = PopUpMenuSelect(menu, at.v, at.h, short(panel->filterIndex() + 1));
    // DeleteMenu takes the menu out of the menu list by its ID and does not free it; DisposeMenu
    // does that, and must come second.
    DeleteMenu(kFilterMenuID);
    DisposeMenu(menu);
    // The low word is the item number, 0 when the menu was left without a choice. Item 3 becomes
    // filter 2.
    if ((choice & 0xFFFF) > 0) panel->ChooseFilter(int(choice & 0xFFFF) - 1);
    carbSetPort(window);
    DrawFilter();
  }

  void DrawAll() {
    carbSetPort(window);
    const Rect all{0, 0, short(layout.content.bottom - layout.content.top),
                   short(layout.content.right - layout.content.left)};
    // Wipes the whole face, so it has to precede all the other drawing. Nothing here flushes the
    // window; the Sync that follows does.
    EraseGrey(all);
    DrawFrames();
    DrawPath();
    DrawProblem();
    if (list) LUpdate(nullptr, list);
    if (field) TEUpdate(&(*field)->viewRect, field);
    DrawControls(window);
  }

  // Brings the window in step with the panel after a call of its logic.
  void Sync() {
    carbSetPort(window);
    if (!listed || listedFolder != panel->folder()) {
      BuildList();
      DrawPath();
    }
    if (list) {
      Cell cell{0, 0};
      // A row of -1 stands for no selection, as it does in the panel, so the two can be compared
      // directly.
      const short shown = LGetSelect(true, &cell, list) ? cell.v : short(-1);
      if (shown != panel->selection()) {
        if (shown >= 0) LSetSelect(false, Cell{shown, 0}, list);
        if (panel->selection() >= 0) LSetSelect(true, Cell{short(panel->selection()), 0}, list);
      }
    }
    // After typing, Key has already given the panel this same text, so the field is left alone and
    // the caret keeps its place. A name that came from the panel differs, replaces the text and is
    // selected whole.
    if (field && FieldText() != panel->name()) {
      TESetText(panel->name().data(), long(panel->name().size()), field);
      TESetSelect(0, kQvTEMaxLength, field);
      TEUpdate(&(*field)->viewRect, field);
    }
    // The root has no parent folder, so the button is greyed there.
    HiliteControl(up, panel->folder() == "/" ? kControlInactivePart : kControlNoPart);
    if (!panel->filters().empty()) DrawFilter();
    HiliteControl(ok, panel->CanConfirm() ? kControlNoPart : kControlInactivePart);
    DrawProblem();
    QvFlushWindow(window);
  }

  bool Open() {
    layout = QvFilePanelWindowLayout(panel->kind(), !panel->filters().empty());
    Str255 title;
    PString(panel->title().c_str(), title);
    // On failure the caller gets false and lets the panel answer without a window.
    window = NewCWindow(nullptr, &layout.content, title, true, movableDBoxProc, kQvInFront, false, 0);
    if (!window) return false;
    SelectWindowF(window);
    // Brings back a visible arrow, whatever cursor was showing when the panel was called.
    InitCursor();
    carbSetPort(window);
    setWhite();
    UseFont();
    Str255 text;
    PString("Up", text);
    up = NewControl(window, &layout.up, text, true, 0, 0, 1, pushButProc, 0);
    // An empty rectangle is how the layout says that this kind of panel has no such button.
    if (!EmptyRect(&layout.newFolder)) {
      PString("New Folder", text);
      newFolder = NewControl(window, &layout.newFolder, text, true, 0, 0, 1, pushButProc, 0);
    }
    PString("Cancel", text);
    cancel = NewControl(window, &layout.cancel, text, true, 0, 0, 1, pushButProc, 0);
    PString("OK", text);
    ok = NewControl(window, &layout.ok, text, true, 0, 0, 1, pushButProc, 0);
    const Boolean isDefault = true;
    SetControlData(ok, kControlEntireControl, kControlPushButtonDefaultTag, sizeof isDefault, &isDefault);
    if (!EmptyRect(&layout.name)) {
      field = TENew(&layout.name, &layout.name);
      if (field) TEActivate(field);
    }
    // The list must exist before DrawAll can draw it. Sync comes last and adds what depends on the
    // panel's state: the selected row, the name and which buttons are active.
    BuildList();
    DrawAll();
    Sync();
    return true;
  }

  // Runs after a failed Open as well, hence the null tests. List and field go before the window,
  // because the list's scroll bar is one of the window's controls.
  void Close() {
    if (list) LDispose(list);
    if (field) TEDispose(field);
    if (window) DisposeWindow(window);
    list = nullptr;
    field = nullptr;
    window = nullptr;
  }

  // Follows a press on a button; true when it was released on the button.
  bool Pressed(ControlHandle button, Point local) { return TrackControl(button, local, nullptr) != kControlNoPart; }

  void Click(const EventRecord& e) {
    WindowPtr hit = nullptr;
    const short part = FindWindow(e.where, &hit);
    if (hit != window) return;  // the panel is modal: other windows wait
    if (part == inDrag) {
      DragWindow(window, e.where, nullptr);
      // The drag changed the window's place on the desktop; the other rectangles are local and
      // stay valid.
      layout.content = QvContentRect(window);
      return;
    }
    if (part != inContent) return;
    carbSetPort(window);
    Point local = e.where;
    GlobalToLocal(&local);
    // The scroll bar lies to the right of the list's rectangle, so it needs a test of its own;
    // LClick serves both.
    if (list && (PtInRect(local, &layout.list) ||
                 ((*list)->vScroll && TestControl((*list)->vScroll, local) != kControlNoPart))) {
      // A press on the scroll bar just scrolls. Returning early keeps it from being passed to the
      // panel as a choice of a row.
      const bool inRows = PtInRect(local, &layout.list);
      // True for the second click of a double click, which opens the row instead of selecting it.
      // Without a selected row, -1 goes to Select even then.
      const bool twice = LClick(local, e.modifiers, list);
      if (!inRows) return;
      Cell cell{0, 0};
      const short row = LGetSelect(true, &cell, list) ? cell.v : short(-1);
      if (twice && row >= 0)
        panel->Open(row);
      else
        panel->Select(row);
      return;
    }
    if (field && PtInRect(local, &layout.name)) {
      TEClick(local, (e.modifiers & shiftKey) != 0, field);
      return;
    }
    if (!panel->filters().empty() && PtInRect(local, &layout.filter)) {
      ChooseFilter();
      return;
    }
    ControlHandle control = nullptr;
    if (!FindControl(local, window, &control) || !Pressed(control, local)) return;
    if (control == up) {
      panel->GoUp();
    } else if (control == newFolder) {
      std::string name;
      if (AskFolderName(&name)) panel->NewFolder(name);
      // The name window was in front and had the port, so the panel is brought forward again and
      // redrawn completely, after a cancel too.
      SelectWindowF(window);
      DrawAll();
    } else if (control == ok)
      panel->Confirm();
    else if (control == cancel)
      panel->Cancel();
  }

  // The wheel scrolls the list under the mouse.
  void Wheel(const EventRecord& e) {
    if (!list) return;
    carbSetPort(window);
    Point local = e.where;
    GlobalToLocal(&local);
    // Widened by the scroll bar, so the wheel works there as well as over the rows.
    Rect area = layout.list;
    area.right = short(area.right + kScrollBar);
    // LScroll moves towards the end for positive counts, so the sign is turned: a wheel value of 1
    // gives -3, three rows towards the top.
    if (PtInRect(local, &area)) LScroll(0, short(-QvWheelRows(e) * kWheelRows), list);
  }

  void Key(const EventRecord& e) {
    const unsigned char c = static_cast<unsigned char>(e.message & charCodeMask);
    if (IsEscape(c, e)) {
      panel->Cancel();
      return;
    }
    if (c == kReturnChar || c == kEnterChar) {
      // The press is shown just when OK is active, but Confirm is called either way, leaving it to
      // the panel to accept or refuse.
      if (panel->CanConfirm()) {
        // The default button shows the press.
        HiliteControl(ok, inButton);
        // Puts the pressed button on the screen before the pause of 4 ticks, 1/15 second;
        // otherwise it might not be seen.
        QvFlushWindow(window);
        Delay(4, nullptr);
        HiliteControl(ok, kControlNoPart);
      }
      panel->Confirm();
      return;
    }
    if (!field) return;
    EditKey(field, e);
    const std::string typed = FieldText();
    // Arrow keys and the like move the caret without changing the text, and then the panel's
    // selection and name stay untouched.
    if (typed != panel->name()) {
      // A typed name is saved or opened here, not in a folder picked in the list.
      if (panel->selection() >= 0 && panel->entries()[size_t(panel->selection())].folder) panel->Select(-1);
      // Comes after Select, so that the typed text is what the panel ends up with.
      panel->SetName(typed);
    }
  }

  void Run() {
    if (gObserver) gObserver(window, *panel);
    while (!panel->done()) {
      EventRecord e;
      if (!WaitNextEvent(kQvModalEventMask, &e, kSleepTicks, nullptr)) {
        // Without a screen and with nothing left to come, nobody can answer.
        if (!QvHasDisplay()) {
          // Leaves the loop at once, past Sync and the observer.
          panel->AnswerByItself();
          break;
        }
        if (field) TEIdle(field);
        continue;
      }
      switch (e.what) {
        case mouseDown: Click(e); break;
        case keyDown:
        case autoKey: Key(e); break;
        case kQvWheelEvent: Wheel(e); break;
        case updateEvt:
          if (reinterpret_cast<WindowPtr>(e.message) == window) {
            BeginUpdate(window);
            DrawAll();
            EndUpdate(window);
          }
          break;
        default: break;  // taken and dropped while the panel is up
      }
      // Once the panel is done the window is about to close and needs no refresh, but the observer
      // still hears of the final state.
      if (!panel->done()) Sync();
      if (gObserver) gObserver(window, *panel);
    }
  }
};

}  // namespace

// Builds the window from top to bottom, with y as the top of the next row. Parts that a panel
// lacks keep the zero rectangle they start with, which the window code recognises by EmptyRect or
// by the empty filter list.
QvFilePanelLayout QvFilePanelWindowLayout(QvPanelKind kind, bool withFilters) {
  QvFilePanelLayout l{};
  l.rowHeight = kRowHeight;
  const short right = short(kWidth - kMargin);
  l.up = Rect{10, short(right - 60), short(10 + kButtonHeight), right};
  short pathRight = short(l.up.left - 8);
  if (kind != QvPanelKind::kOpenFile) {
    // New Folder takes its width from the path: the path ends at 262 with the button and at 360
    // without it.
    l.newFolder = Rect{10, short(pathRight - kNewFolderWidth), short(10 + kButtonHeight), pathRight};
    pathRight = short(l.newFolder.left - 8);
  }
  l.path = Rect{10, kMargin, short(10 + kButtonHeight), pathRight};
  const short listTop = 40;
  // Twelve rows of 16 pixels run from 40 to 232, so the next row starts at 244. The right edge
  // leaves 16 pixels for the scroll bar.
  l.list = Rect{listTop, kMargin, short(listTop + kRows * kRowHeight), short(right - kScrollBar)};
  short y = short(l.list.bottom + 12);
  if (withFilters) {
    l.filterLabel = Rect{y, kMargin, short(y + kButtonHeight), short(kMargin + 44)};
    l.filter = Rect{y, short(kMargin + 48), short(y + kButtonHeight), short(kMargin + 48 + 200)};
    y = short(y + kButtonHeight + 12);
  }
  // A name or path is typed to save, to open or to choose a folder.
  l.nameLabel = Rect{y, kMargin, short(y + kRowHeight), short(kMargin + 44)};
  l.name = Rect{y, short(kMargin + 48), short(y + kRowHeight), right};
  y = short(y + kRowHeight + 12);
  l.ok = Rect{y, short(right - kButtonWidth), short(y + kButtonHeight), right};
  l.cancel = Rect{y, short(l.ok.left - 12 - kButtonWidth), short(y + kButtonHeight), short(l.ok.left - 12)};
  // The reason gets what is left of Cancel, from 12 to 244, and is 32 pixels high, 6 more than the
  // buttons above and below.
  l.problem = Rect{short(y - 6), kMargin, short(y + kButtonHeight + 6), short(l.cancel.left - 12)};
  const short height = short(y + kButtonHeight + 14);
  // Centred across the desktop, a little above the middle.
  const Rect desk = QvDesktopBounds();
  // On a desktop of 1440 by 900 with filters, the height is 338, left is 500 and top is 562 / 3 =
  // 187. The lower limits keep the window off the left edge and at least 40 below the top when the
  // desktop is small.
  const short left = short(desk.left + std::max(0, (desk.right - desk.left - kWidth) / 2));
  const short top = short(desk.top + std::max(40, (desk.bottom - desk.top - height) / 3));
  l.content = Rect{top, left, short(top + height), short(left + kWidth)};
  return l;
}

QvNewFolderLayout QvNewFolderWindowLayout() {
  QvNewFolderLayout l{};
  constexpr short kPromptWidth = 320;
  l.prompt = Rect{12, kMargin, short(12 + kRowHeight), short(kPromptWidth - kMargin)};
  l.name = Rect{short(l.prompt.bottom + 8), kMargin, short(l.prompt.bottom + 8 + kRowHeight), short(kPromptWidth - kMargin)};
  const short y = short(l.name.bottom + 16);
  l.ok = Rect{y, short(kPromptWidth - kMargin - kButtonWidth), short(y + kButtonHeight), short(kPromptWidth - kMargin)};
  l.cancel = Rect{y, short(l.ok.left - 12 - kButtonWidth), short(y + kButtonHeight), short(l.ok.left - 12)};
  const short height = short(y + kButtonHeight + 14);
  const Rect desk = QvDesktopBounds();
  const short left = short(desk.left + std::max(0, (desk.right - desk.left - kPromptWidth) / 2));
  // The extra 40 sets it lower than the panel: on a desktop 900 high, (900 - 102) / 3 + 40 = 306.
  const short top = short(desk.top + std::max(60, (desk.bottom - desk.top - height) / 3 + 40));
  l.content = Rect{top, left, short(top + height), short(left + kPromptWidth)};
  return l;
}

// Replaces the observer set before; null switches it off. It stays set from one panel to the next.
void QvSetFilePanelWindowObserver(QvFilePanelWindowObserver observer) { gObserver = observer; }

void QvRunFilePanelWindow(QvFilePanel* panel) {
  if (!panel || panel->done()) return;
  GrafPtr saved;
  // Close disposes of the window whose port is current, so the caller's port is saved here and set
  // again at the very end.
  GetPort(&saved);
  PanelWindow w;
  w.panel = panel;
  if (w.Open())
    w.Run();
  else
    panel->AnswerByItself();
  w.Close();
  SetPort(saved);
}
