// The layouts of a dialog: the automatic box layout, which measures every
// control in the system font and stacks them in nested boxes with the
// appearance's spacings, and the fixed layout, which takes the positions of
// the descriptions and only adds the frames of framed boxes.
#include <algorithm>

#include "dialogs/PortableViews.h"
#include "toolbox/Fonts.h"

namespace PortableViews {

// Ids for the frame controls that LayoutBox appends, counted up across all Layout objects. The
// dialog's own ids must stay clear of this range, because the lookup by id returns the last match
// and frames stand after the controls they enclose.
int16_t Layout::genCommandID = 20000;

namespace {

// One switch for the whole program, read while sizes and spacings are looked up. Changing it moves
// nothing already laid out, so set it before LayoutControls runs.
bool gAqua = true;

constexpr int16_t kFixedLayoutTitleRoom = 12;

bool IsBox(const LayoutNode& n) { return n.kind == kLayoutHorizontalBox || n.kind == kLayoutVerticalBox; }
bool IsSpace(const LayoutNode& n) { return n.kind == kLayoutFill || n.kind == kLayoutEmpty; }

// Pixel widths of the first k characters, k = 0..n, in the current port's font.
std::vector<int> PrefixWidths(const PortString& text) {
  // Entry 0 stays 0, so the width of the characters after position p up to q is w[q] - w[p], with
  // no special case at the start of the text.
  std::vector<int> w(size_t(text.Length()) + 1, 0);
  for (int k = 1; k <= text.Length(); ++k) w[size_t(k)] = TextWidth(text.CStr(), 0, short(k));
  return w;
}

}  // namespace

bool IsAquaAppearance() { return gAqua; }
void SetAquaAppearance(bool aqua) { gAqua = aqua; }

double GetMetricAscent(const FontInfo& info) { return info.ascent; }
double GetMetricDescent(const FontInfo& info) { return info.descent; }

// Changes the font of the current port, so the port that is to be measured or drawn in must be set
// first.
void UseDialogFont() {
  TextFont(systemFont);
  TextSize(12);
  TextFace(normal);
}

// Measuring must come first, because LayoutBox takes the size of a leaf from its control's bounds.
// LayoutBox also appends frame controls to the list, so a second run over the same list would add
// a second set of frames.
void Layout::LayoutControls(LayoutNode& root) {
  MeasureAllControls();
  LayoutBox(root);
}

void Layout::MeasureAllControls() {
  for (LayoutControl& c : controls_) {
    // A fixed width is passed in as the width to wrap the title at, while 0 asks for the title's
    // natural width. The result is stored only for the dimensions that are not fixed, so the
    // minimum width does not widen a fixed control.
    int16_t width = c.fixedWidth ? int16_t(c.bounds.right - c.bounds.left) : 0;
    int16_t height = 0;
    GetControlTypeSize(c.kind, c.title, height, width);
    if (!c.fixedWidth) c.bounds.right = int16_t(c.bounds.left + width);
    if (!c.fixedHeight) c.bounds.bottom = int16_t(c.bounds.top + height);
  }
}

void Layout::GetControlTypeMetrics(int16_t kind, AVControlMetrics& m) {
  const bool aqua = IsAquaAppearance();
  // The arguments are: measure the title, base height, minimum width, width added to the text,
  // least line height. An Aqua push button with a 50 pixel title becomes 28 + 50 + 1 = 79 wide;
  // with a 30 pixel title it would be 59 and is raised to 69.
  auto set = [&m](bool measure, int16_t base, int16_t minW, int16_t extra, int16_t line) {
    m = AVControlMetrics{measure, base, minW, extra, line};
  };
  switch (kind) {
    case kLayoutPushButton: aqua ? set(true, 20, 69, 28, 0) : set(true, 20, 58, 16, 12); break;
    case kLayoutCheckBox:
    case kLayoutRadioButton: aqua ? set(true, 18, 80, 26, 14) : set(true, 18, 80, 26, 12); break;
    // The title is not measured for these kinds, so without a fixed width the control gets its
    // minimum, 69 in Aqua and 58 otherwise.
    case kLayoutListBox: aqua ? set(false, 20, 69, 38, 0) : set(false, 20, 58, 20, 12); break;
    case kLayoutPopupMenu: aqua ? set(false, 16, 69, 38, 0) : set(false, 20, 58, 20, 12); break;
    case kLayoutStaticText: aqua ? set(true, 16, 0, 2, 14) : set(true, 14, 0, 2, 16); break;
    case kLayoutEditText: aqua ? set(true, 16, 100, 0, 14) : set(true, 16, 100, 0, 12); break;
    // Kinds without metrics of the appearance: a square of their own size,
    // meant to be given a fixed width and height.
    case kLayoutIcon:
    case kLayoutPicture: set(false, 32, 32, 0, 12); break;
    case kLayoutScrollBar: set(false, 16, 16, 0, 0); break;
    case kLayoutGroupBox: set(false, 20, 69, 0, 0); break;
    default: set(false, 0, 0, 0, 0); break;
  }
}

// width goes in as the wrapping width, or 0 for none, and comes out as the control's width.
void Layout::GetControlTypeSize(int16_t kind, PortString title, int16_t& height, int16_t& width) {
  AVControlMetrics m;
  GetControlTypeMetrics(kind, m);
  height = m.baseHeight;
  const int16_t given = width;
  // This width and the base height are what remain when the title is not measured or the offscreen
  // world cannot be made; the minimum width at the end still applies.
  width = m.extraWidth;
  if (m.measureText) {
    // The title is measured in a one-pixel offscreen world, so that setting the dialog font does
    // not disturb the caller's port, which is put back before the world is disposed of.
    GWorldPtr world = nullptr;
    const Rect one{0, 0, 1, 1};
    GrafPtr saved = nullptr;
    GetPort(&saved);
    if (NewGWorld(&world, 16, &one, nullptr, nullptr, 0) == 0 && world) {
      SetPort(world);
      UseDialogFont();
      if (given > 0) {
        std::vector<int> starts;
        GetTextLineBreaks(title, given, starts);
        FontInfo info{};
        GetFontInfo(&info);
        const int16_t line =
            std::max<int16_t>(int16_t(GetMetricAscent(info) + GetMetricDescent(info) + 2.0), m.lineHeight);
        // The base height already covers the first line. An Aqua static text wrapped to three
        // lines of 14 pixels is 16 + 2 * 14 = 44 high.
        height = int16_t(m.baseHeight + (int(starts.size()) - 1) * line);
        width = given;
      } else {
        width = int16_t(m.extraWidth + TextWidth(title.CStr(), 0, short(title.Length())) + 1);
      }
      SetPort(saved);
      DisposeGWorld(world);
    }
  }
  if (width < m.minWidth) width = m.minWidth;
}

// Gives at least one line start, also for an empty title, so the caller can subtract one from the
// count. pos is the number of characters already passed, and it grows by at least one in each
// round that does not end the loop, so the loop ends even when a single character is wider than
// the limit.
void Layout::GetTextLineBreaks(const PortString& title, int limit, std::vector<int>& lineStarts) {
  lineStarts.clear();
  const int n = title.Length();
  if (n == 0) {
    lineStarts.push_back(0);
    return;
  }
  const std::vector<int> W = PrefixWidths(title);
  auto c = [&title](int k) { return title[k]; };  // k-th character, from 1
  int pos = 0;
  for (;;) {
    while (pos < n && c(pos + 1) == ' ') ++pos;
    if (pos >= n) break;
    const int rest = W[size_t(n)] - W[size_t(pos)];
    lineStarts.push_back(pos);
    if (rest <= limit) break;
    int end = pos;
    while (end < n && W[size_t(end)] - W[size_t(pos)] < limit) ++end;
    // The scan reached the end though the rest is wider than the limit (only
    // the last character crosses it): that character starts a line of its own.
    if (end == n) end = n - 1;
    if (end > 0 && c(end) == ' ') {
      // end can equal pos when one last wide character follows a skipped space; the maximum then
      // still moves forward by one.
      pos = std::max(end, pos + 1);
    } else if (end <= pos + 1) {
      pos = pos + 1;
    } else {
      int b = end - 1;
      while (b > pos && c(b) != ' ') --b;
      pos = b == pos ? end : b + 1;
    }
  }
  // Reached with no line when the title consists of spaces alone.
  if (lineStarts.empty()) lineStarts.push_back(0);
}

// first is the horizontal and second the vertical distance. Types 3 to 8 are gaps between
// neighbours, type 2 is the left and top inset of a frame, and type 12 its right and bottom inset.
// An unknown type leaves both outputs untouched, so callers set them to 0 beforehand.
void Layout::GetDialogSpacing(int type, int16_t& first, int16_t& second) {
  static const int16_t kAqua[13][2] = {{0, 0},  {13, 13}, {16, 20}, {12, 16}, {20, 20}, {12, 12}, {3, 4},
                                       {3, 4},  {8, 8},   {4, 4},   {4, 4},   {8, 6},   {16, 10}};
  static const int16_t kClassic[13][2] = {{0, 0}, {12, 12}, {10, 20}, {12, 8}, {16, 12}, {12, 10}, {3, 0},
                                          {3, 0}, {6, 6},   {4, 4},   {4, 4},  {3, 6},   {10, 10}};
  if (type < 1 || type > 12) return;
  const auto& table = IsAquaAppearance() ? kAqua : kClassic;
  first = table[type][0];
  second = table[type][1];
}

int Layout::LeafIndex(const LayoutNode& node) const {
  // The test for an empty list keeps the lookup below from throwing; a layout without controls
  // simply has no leaves.
  if (node.kind < 0 || controls_.empty()) return -1;
  return GetControlListIndexFromCommand(node.kind);
}

int16_t Layout::GetSpacingBetweenLayoutNodes(const LayoutNode& node, const LayoutNode& next, bool vertical) {
  int type;
  // A fill or empty node takes the place of the gap on both its sides, so this test must come
  // before the one for boxes.
  if (IsSpace(node) || IsSpace(next)) return 0;
  if (IsBox(node) || IsBox(next)) {
    type = 4;
  } else {
    const int a = LeafIndex(node), b = LeafIndex(next);
    const int16_t ka = a >= 0 ? controls_[size_t(a)].kind : 0, kb = b >= 0 ? controls_[size_t(b)].kind : 0;
    if (ka != kb) type = 3;
    else if (ka == kLayoutPushButton) type = 5;
    else if (ka == kLayoutCheckBox) type = 7;
    else if (ka == kLayoutRadioButton) type = 6;
    else if (ka == kLayoutEditText) type = 8;
    else type = 3;
  }
  int16_t h = 0, v = 0;
  GetDialogSpacing(type, h, v);
  return vertical ? v : h;
}

// Works from the inside out: children are laid out at the origin, their sizes and gaps give the
// box its size, and then they are moved into place with all they contain. Two Aqua push buttons 69
// and 79 wide in a horizontal box give 69 + 12 + 79 = 160 by 20. With a frame it is 192 by 50, and
// the buttons stand at x 16 and 97, y 20.
void Layout::LayoutBox(LayoutNode& node) {
  if (node.children.empty()) {
    if (node.kind == kLayoutFill) {
      node.width = node.height = 0;
    } else if (node.kind >= 0) {
      const int i = LeafIndex(node);
      if (i < 0) {
        // A leaf whose control is not in the list occupies nothing.
        node.width = node.height = 0;
        node.x = node.y = 0;
        return;
      }
      Rect& r = controls_[size_t(i)].bounds;
      node.width = uint16_t(r.right - r.left);
      node.height = uint16_t(r.bottom - r.top);
      node.x = node.y = 0;
      // The control goes to the origin with its node, so that the later moves of the enclosing
      // boxes add up to its final position.
      r = Rect{0, 0, int16_t(node.height), int16_t(node.width)};
    } else if (IsBox(node)) {
      // A box without children occupies nothing.
      node.width = node.height = 0;
    }
    return;
  }
  const bool horizontal = node.kind == kLayoutHorizontalBox;
  for (LayoutNode& child : node.children) LayoutBox(child);
  int sum = horizontal ? node.children[0].width : node.children[0].height;
  int largest = horizontal ? node.children[0].height : node.children[0].width;
  std::vector<int16_t> spacing(node.children.size(), 0);
  for (size_t i = 1; i < node.children.size(); ++i) {
    const LayoutNode& child = node.children[i];
    spacing[i] = GetSpacingBetweenLayoutNodes(node.children[i - 1], child, !horizontal);
    sum += (horizontal ? child.width : child.height) + spacing[i];
    largest = std::max<int>(largest, horizontal ? child.height : child.width);
  }
  node.width = uint16_t(horizontal ? sum : largest);
  node.height = uint16_t(horizontal ? largest : sum);
  int16_t insetLeft = 0, insetTop = 0, insetRight = 0, insetBottom = 0;
  if (node.framed) {
    GetDialogSpacing(2, insetLeft, insetTop);
    GetDialogSpacing(12, insetRight, insetBottom);
    node.width = uint16_t(node.width + insetLeft + insetRight);
    node.height = uint16_t(node.height + insetTop + insetBottom);
    LayoutControl frame;
    frame.kind = kLayoutGroupBox;
    frame.id = genCommandID++;
    frame.title = node.title;
    frame.bounds = Rect{0, 0, int16_t(node.height), int16_t(node.width)};
    frame.fixedWidth = frame.fixedHeight = true;
    controls_.push_back(frame);
    // The index is kept, not a pointer, because the list may move its elements as more frames are
    // appended.
    node.frameControlIndex = uint16_t(controls_.size() - 1);
  }
  for (LayoutNode& child : node.children) {
    // Children are stretched only across the box's direction; along it they get their own size
    // back, so the running positions below still hold.
    if (horizontal) ExpandFills(child, child.width, uint16_t(largest));
    else ExpandFills(child, uint16_t(largest), child.height);
  }
  int running = 0;
  for (size_t i = 0; i < node.children.size(); ++i) {
    LayoutNode& child = node.children[i];
    int16_t x, y;
    if (i == 0) {
      x = insetLeft;
      y = insetTop;
      running = (horizontal ? child.width + insetLeft : child.height + insetTop);
    } else {
      const int at = running + spacing[i];
      x = horizontal ? int16_t(at) : insetLeft;
      y = horizontal ? insetTop : int16_t(at);
      running = at + (horizontal ? child.width : child.height);
    }
    // The difference may be negative; it survives the unsigned type because MoveChild turns it
    // back into a signed 16-bit value.
    MoveChild(child, uint16_t(x - child.x), uint16_t(y - child.y));
  }
}

// Shares the extra length equally among the box's direct fills by moving the children behind them.
// With 60 pixels extra, a button between two fills moves by 30 and ends up centred. A remainder of
// the division is dropped, and the node's own width and height keep their measured values.
void Layout::ExpandFills(LayoutNode& node, uint16_t newWidth, uint16_t newHeight) {
  if (node.children.empty()) return;
  const uint16_t dW = uint16_t(newWidth - node.width), dH = uint16_t(newHeight - node.height);
  const bool horizontal = node.kind == kLayoutHorizontalBox;
  const bool grows = horizontal ? newWidth != node.width : (node.kind == kLayoutVerticalBox && newHeight != node.height);
  if (grows) {
    int fills = 0;
    for (const LayoutNode& child : node.children)
      if (child.kind == kLayoutFill) ++fills;
    if (fills > 0) {
      const int share = (horizontal ? int16_t(dW) : int16_t(dH)) / fills;
      int before = 0;
      for (LayoutNode& child : node.children) {
        if (before > 0) {
          const int move = share * before;
          MoveChild(child, horizontal ? uint16_t(move) : 0, horizontal ? 0 : uint16_t(move));
        }
        // Counted after the move, so a fill shifts what follows it and not itself.
        if (child.kind == kLayoutFill) ++before;
      }
    }
  }
  if (node.framed && node.frameControlIndex < controls_.size()) {
    Rect& r = controls_[node.frameControlIndex].bounds;
    if (newWidth != node.width) r.right = int16_t(r.right + int16_t(dW));
    if (newHeight != node.height) r.bottom = int16_t(r.bottom + int16_t(dH));
  }
}

void Layout::MoveChild(LayoutNode& node, uint16_t dx, uint16_t dy) {
  const int16_t h = int16_t(dx), v = int16_t(dy);
  node.x = int16_t(node.x + h);
  node.y = int16_t(node.y + v);
  if (node.children.empty()) {
    const int i = LeafIndex(node);
    if (i >= 0) OffsetRect(&controls_[size_t(i)].bounds, h, v);
  }
  // The check of the kind keeps a framed node for which no frame was appended, such as a box
  // without children, from shifting an ordinary control.
  if (node.framed && node.frameControlIndex < controls_.size() &&
      controls_[node.frameControlIndex].kind == kLayoutGroupBox)
    OffsetRect(&controls_[node.frameControlIndex].bounds, h, v);
  for (LayoutNode& child : node.children) MoveChild(child, dx, dy);
}

// Leaves take their place from their controls' bounds, and boxes keep the place and size of their
// description. Positions inside a horizontal box are relative to it: children are handled first
// and then moved by the box's origin, so the origins of nested boxes add up.
void Layout::LayoutBoxSet(LayoutNode& node) {
  if (IsSpace(node)) return;
  if (node.children.empty()) {
    if (node.kind < 0) return;
    const int i = LeafIndex(node);
    if (i < 0) return;
    const Rect& r = controls_[size_t(i)].bounds;
    node.width = uint16_t(r.right - r.left);
    node.height = uint16_t(r.bottom - r.top);
    node.x = r.left;
    node.y = r.top;
    return;
  }
  for (LayoutNode& child : node.children) LayoutBoxSet(child);
  if (node.framed) {
    LayoutControl frame;
    frame.kind = kLayoutGroupBox;
    frame.id = node.panelId;
    frame.title = node.title;
    frame.bounds = Rect{node.y, node.x, int16_t(node.y + node.height), int16_t(node.x + node.width)};
    frame.fixedWidth = frame.fixedHeight = true;
    controls_.push_back(frame);
    node.frameControlIndex = uint16_t(controls_.size() - 1);
    // Done after the frame is placed, so the title room lowers the contents and not the frame. In
    // a framed horizontal box at x 20, y 30, a control at 5, 5 lands at 25, 47.
    node.y = int16_t(node.y + kFixedLayoutTitleRoom);
  }
  if (node.kind == kLayoutHorizontalBox)
    for (LayoutNode& child : node.children) MoveChild(child, uint16_t(node.x), uint16_t(node.y));
}

// Hides a panel by moving it 2000 pixels to the left and shows it by moving it back: x 40 becomes
// -1960 and then 40 again. No state is kept, so hide and show must alternate, starting from the
// shown position. Only horizontal boxes with children count as panels.
void Layout::ShowHidePanelByID(LayoutNode& node, int16_t panelId, bool show) {
  for (LayoutNode& child : node.children) ShowHidePanelByID(child, panelId, show);
  if (!node.children.empty() && node.kind == kLayoutHorizontalBox && node.panelId == panelId)
    MoveChild(node, uint16_t(show ? 2000 : -2000), 0);
}

// Searches to the end, so the last of several controls with the same id is found; -1 means none.
// An empty list throws, so callers that may have one must test first, as LeafIndex does.
int Layout::GetControlListIndexFromCommand(int16_t id) const {
  if (controls_.empty()) throw UtException(int32_t(0xFD000001u), "Command Lookup on non-CommandList dialog.", "LayoutAll", 583);
  int found = -1;
  for (size_t i = 0; i < controls_.size(); ++i)
    if (controls_[i].id == id) found = int(i);
  return found;
}

}  // namespace PortableViews
