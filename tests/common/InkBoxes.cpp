/*
 * Finds the connected dark parts of a bitmap and builds on their boxes the comparisons tests make
 * between two renderings. InkBoxes does the finding, TextInkBoxes filters its result down to text,
 * and the layout functions merge such boxes into larger ones. The comparing functions return a
 * description of the first difference, or an empty string for a match. The pixel comparison at the
 * end uses text boxes only to decide where it allows more deviation.
 */
#include "common/InkBoxes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <tuple>

#include "common/Ghostscript.h"

namespace qvtest {

// Runs of dark pixels row by row, joined (union-find) with the runs of the
// row above that touch them, corners included.
std::vector<InkBox> InkBoxes(const Bitmap& b) {
  struct Run {
    int x0, x1, y;  // x1 exclusive
  };
  std::vector<Run> runs;
  std::vector<int> parent;
  // Follows parents up to the root, the run that is its own parent, and points runs at their
  // grandparents on the way so that later searches are shorter.
  const auto find = [&parent](int i) {
    while (parent[size_t(i)] != i) i = parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
    return i;
  };
  size_t above = 0, aboveEnd = 0;  // the runs of the row above
  for (int y = 0; y < b.height; ++y) {
    const size_t rowStart = runs.size();
    const uint8_t* row = b.px.data() + size_t(y) * size_t(b.width);
    for (int x = 0; x < b.width;) {
      if (row[x] >= 128) {
        ++x;
        continue;
      }
      const int x0 = x;
      while (x < b.width && row[x] < 128) ++x;
      const int me = int(runs.size());
      runs.push_back({x0, x, y});
      parent.push_back(me);
      // x is one past the run, so the equalities let diagonal neighbours join: a run from 3 to 5
      // touches one above that starts at 5 or ends at 3. A run may meet several above, which
      // merges parts that were separate so far, as at the foot of a U.
      for (size_t k = above; k < aboveEnd; ++k)
        if (runs[k].x0 <= x && runs[k].x1 >= x0) parent[size_t(find(me))] = find(int(k));
    }
    // A row without ink leaves this range empty, so nothing joins across it.
    above = rowStart;
    aboveEnd = runs.size();
  }
  // The box number of each root, -1 until one of its runs is met. Roots are final only after the
  // last row, hence this second pass.
  std::vector<int> boxOf(runs.size(), -1);
  std::vector<InkBox> boxes;
  for (size_t i = 0; i < runs.size(); ++i) {
    const int root = find(int(i));
    const Run& r = runs[i];
    if (boxOf[size_t(root)] < 0) {
      boxOf[size_t(root)] = int(boxes.size());
      boxes.push_back({r.x0, r.y, r.x1, r.y + 1});
    }
    InkBox& k = boxes[size_t(boxOf[size_t(root)])];
    k.left = std::min(k.left, r.x0);
    k.right = std::max(k.right, r.x1);
    k.top = std::min(k.top, r.y);
    k.bottom = std::max(k.bottom, r.y + 1);
  }
  // Boxes arise in scan order, topmost first; InkBoxesDiffer pairs them by index and needs a fixed
  // order.
  std::sort(boxes.begin(), boxes.end(),
            [](const InkBox& a, const InkBox& c) { return std::tie(a.left, a.top) < std::tie(c.left, c.top); });
  return boxes;
}

// In a picture 90 pixels high, parts of 30 or more are tall and only lower ones can be text. With
// no tall part, top stays at the picture's height and bottom at 0, so every part passes as text.
std::vector<InkBox> TextInkBoxes(const Bitmap& b) {
  const std::vector<InkBox> all = InkBoxes(b);
  const int tall = b.height / 3;
  int top = b.height;
  std::vector<int> bottoms;
  for (const InkBox& k : all)
    if (k.Height() >= tall) {
      top = std::min(top, k.top);
      bottoms.push_back(k.bottom);
    }
  int bottom = 0;
  if (!bottoms.empty()) {
    // The median, not the lowest bottom, so that a few longer bars do not shut out text standing
    // between their ends: for bottoms 80, 80, 80, 90, 90 the limit is 80.
    std::nth_element(bottoms.begin(), bottoms.begin() + long(bottoms.size() / 2), bottoms.end());
    bottom = bottoms[bottoms.size() / 2];
  }
  std::vector<InkBox> text;
  for (const InkBox& k : all)
    if (k.Height() < tall && (k.bottom <= top || k.top >= bottom)) text.push_back(k);
  return text;
}

Bitmap Inked(const Bitmap& page) {
  const std::vector<InkBox> boxes = InkBoxes(page);
  if (boxes.empty()) return page;
  InkBox all = boxes[0];
  for (const InkBox& b : boxes) {
    all.left = std::min(all.left, b.left);
    all.top = std::min(all.top, b.top);
    all.right = std::max(all.right, b.right);
    all.bottom = std::max(all.bottom, b.bottom);
  }
  return Crop(page, all.left - 8, all.top - 8, all.Width() + 16, all.Height() + 16);
}

// Both lists must be in the same order. Without places only sizes count, so a text shifted as a
// whole still matches.
std::string InkBoxesDiffer(const std::vector<InkBox>& want, const std::vector<InkBox>& got, int tolerance,
                           bool places) {
  const auto text = [](const InkBox& k) {
    return "(" + std::to_string(k.left) + "," + std::to_string(k.top) + " " + std::to_string(k.Width()) + "x" +
           std::to_string(k.Height()) + ")";
  };
  if (want.size() != got.size())
    return std::to_string(got.size()) + " glyph parts where " + std::to_string(want.size()) + " were expected";
  for (size_t i = 0; i < want.size(); ++i) {
    const InkBox &a = want[i], &c = got[i];
    const bool size = std::abs(a.Width() - c.Width()) <= tolerance && std::abs(a.Height() - c.Height()) <= tolerance;
    const bool place = !places || (std::abs(a.left - c.left) <= tolerance && std::abs(a.top - c.top) <= tolerance &&
                                   std::abs(a.right - c.right) <= tolerance &&
                                   std::abs(a.bottom - c.bottom) <= tolerance);
    if (!size || !place) return "glyph part " + std::to_string(i + 1) + " is " + text(c) + " where " + text(a) + " was expected";
  }
  return std::string();
}

namespace {

// Before the first box into may hold zeros, which would pull left and top to 0, so that box
// replaces it.
void Join(InkBox* into, bool* has, const InkBox& box) {
  if (!*has) *into = box;
  into->left = std::min(into->left, box.left);
  into->top = std::min(into->top, box.top);
  into->right = std::max(into->right, box.right);
  into->bottom = std::max(into->bottom, box.bottom);
  *has = true;
}

}  // namespace

CodeLayout CodeLayoutOf(const Bitmap& b) {
  CodeLayout l;
  // Strictly taller, so among equals the leftmost stays. Without ink, bars stays all zero and both
  // flags false.
  for (const InkBox& box : InkBoxes(b))
    if (box.Height() > l.bars.Height()) l.bars = box;
  for (const InkBox& box : TextInkBoxes(b)) {
    if (box.bottom <= l.bars.top + 1) Join(&l.above, &l.hasAbove, box);
    else Join(&l.below, &l.hasBelow, box);
  }
  return l;
}

std::string DescribedLayout(const CodeLayout& l) {
  char text[160];
  std::snprintf(text, sizeof text, "bars %d high; above %d x %d; below %d x %d", l.bars.Height(),
                l.hasAbove ? l.above.Width() : 0, l.hasAbove ? l.above.Height() : 0, l.hasBelow ? l.below.Width() : 0,
                l.hasBelow ? l.below.Height() : 0);
  return text;
}

// Compares the outline of all ink first, then that of all text; a difference that moves neither
// outline is not reported. Messages give got's edges first, then want's.
std::string CodeLayoutsDiffer(const Bitmap& want, const Bitmap& got, int tolerance) {
  const auto differs = [tolerance](const char* what, const InkBox& a, const InkBox& b) -> std::string {
    if (std::abs(a.left - b.left) <= tolerance && std::abs(a.top - b.top) <= tolerance &&
        std::abs(a.right - b.right) <= tolerance && std::abs(a.bottom - b.bottom) <= tolerance)
      return "";
    char text[200];
    std::snprintf(text, sizeof text, "%s from %d,%d to %d,%d where from %d,%d to %d,%d was expected", what, b.left,
                  b.top, b.right, b.bottom, a.left, a.top, a.right, a.bottom);
    return text;
  };
  const auto joined = [](const std::vector<InkBox>& boxes) {
    InkBox u = boxes.empty() ? InkBox{} : boxes[0];
    for (const InkBox& k : boxes)
      u = {std::min(u.left, k.left), std::min(u.top, k.top), std::max(u.right, k.right), std::max(u.bottom, k.bottom)};
    return u;
  };
  const std::string d = differs("the ink", joined(InkBoxes(want)), joined(InkBoxes(got)));
  if (!d.empty()) return d;
  const std::vector<InkBox> wantText = TextInkBoxes(want), gotText = TextInkBoxes(got);
  if (wantText.empty() != gotText.empty()) return wantText.empty() ? "a line of text" : "no line of text";
  return differs("the text", joined(wantText), joined(gotText));
}

namespace {

bool Dark(const Bitmap& b, int x, int y) { return b.at(x, y) < 128; }

// Whether the bitmap has a pixel dark (or light) within reach of (x, y).
bool Near(const Bitmap& b, int x, int y, bool dark, int reach) {
  for (int v = std::max(0, y - reach); v <= std::min(b.height - 1, y + reach); ++v)
    for (int h = std::max(0, x - reach); h <= std::min(b.width - 1, x + reach); ++h)
      if (Dark(b, h, v) == dark) return true;
  return false;
}

}  // namespace

std::string DiffersFromDevice(const Bitmap& picture, const Bitmap& device) {
  constexpr int kEdgePixels = 1, kGlyphPixels = 3;
  if (picture.width != device.width || picture.height != device.height)
    return "the picture is " + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
           ", the device's " + std::to_string(device.width) + " x " + std::to_string(device.height);
  const std::vector<InkBox> text = TextInkBoxes(device);
  const auto atText = [&text](int x, int y) {
    for (const InkBox& k : text)
      if (x >= k.left - kGlyphPixels && x < k.right + kGlyphPixels && y >= k.top - kGlyphPixels &&
          y < k.bottom + kGlyphPixels)
        return true;
    return false;
  };
  for (int y = 0; y < device.height; ++y)
    for (int x = 0; x < device.width; ++x) {
      const bool dark = Dark(picture, x, y);
      if (dark == Dark(device, x, y)) continue;
      const bool text = atText(x, y);
      // Beside the text the device paints whatever the picture paints.
      if (dark && !text)
        return "the pixel " + std::to_string(x) + "," + std::to_string(y) + " is dark in the picture only";
      const int reach = text ? kGlyphPixels : kEdgePixels;
      // Both must hold: the device has the picture's shade within reach, and the picture has the
      // device's. Away from text, a pixel light in the picture but dark in the device thus needs a
      // light device pixel and a dark picture pixel among its neighbours.
      if (!Near(device, x, y, dark, reach) || !Near(picture, x, y, !dark, reach))
        return "the pixel " + std::to_string(x) + "," + std::to_string(y) + " is " + (dark ? "dark" : "light") +
               " in the picture only, more than " + std::to_string(reach) + " from where the device has it so";
    }
  return "";
}

}  // namespace qvtest
