// What controls, menus and text fields share: the blocks their handles point
// into, a scope that makes a port current and gives back its drawing state,
// the colours of the plain classic look, and a port for measuring text when
// no port is at hand. Nothing outside src/toolbox/ includes this.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "toolbox/MacTypes.h"
#include "toolbox/Drawing.h"

namespace widget {

// Records handed out as handles: each record lives in a block beside its
// master pointer, and the handle is the master pointer's address, which never
// moves. Handles are checked against the list, so a stale one finds nothing.
template <typename Record>
class Blocks {
 public:
  struct Block {
    Record* master = nullptr;
    Record rec;
  };
  Record** Add() {
    auto* b = new Block;
    b->master = &b->rec;
    list_.push_back(b);
    return &b->master;
  }
  Record* Find(Record** h) const {
    if (!h) return nullptr;
    // The record looked up last is usually the one asked for again (a
    // field's caret blinks on every idle pass).
    if (last_ && &last_->master == h) return &last_->rec;
    for (Block* b : list_)
      if (&b->master == h) {
        last_ = b;
        return &b->rec;
      }
    return nullptr;
  }
  // Removes the blocks whose record the predicate accepts (it may clean up first).
  template <typename Pred>
  void RemoveIf(Pred pred) {
    std::erase_if(list_, [this, &pred](Block* b) {
      if (!pred(b->master, b->rec)) return false;
      if (b == last_) last_ = nullptr;
      delete b;
      return true;
    });
  }
  void Remove(Record** h) {
    RemoveIf([h](Record* const& master, Record&) { return &master == h; });
  }
  // The blocks in the order they were added.
  const std::vector<Block*>& All() const { return list_; }

 private:
  std::vector<Block*> list_;
  mutable Block* last_ = nullptr;
};

// Colours of the look: light grey faces, a darker grey for pressed faces and
// shadow edges, the grey of dimmed text, the highlight of selected text.
constexpr RGBColor kBlack{0, 0, 0};
constexpr RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kFace{0xDDDD, 0xDDDD, 0xDDDD};
constexpr RGBColor kTrack{0xC8C8, 0xC8C8, 0xC8C8};
constexpr RGBColor kPressedFace{0x9999, 0x9999, 0x9999};
constexpr RGBColor kShadow{33000, 33000, 33000};
constexpr RGBColor kDimmed{0x9000, 0x9000, 0x9000};
constexpr RGBColor kHighlight{0xB3B3, 0xD7D7, 0xFFFF};

// Makes port current (when not null) and saves its pen, colours, text
// settings and clip; the destructor restores them and the port that was
// current before.
class PortScope {
 public:
  explicit PortScope(GrafPtr port);
  ~PortScope();
  PortScope(const PortScope&) = delete;
  PortScope& operator=(const PortScope&) = delete;
  GrafPtr port() const { return port_; }
  bool ok() const { return port_ != nullptr; }
  // The clip region the port had (null without a port).
  RgnHandle clip() const { return clip_; }

 private:
  GrafPtr previous_ = nullptr;
  GrafPtr port_ = nullptr;
  PenState pen_{};
  double penFrac_ = 0;
  Pattern bkPat_{};
  RGBColor fg_{}, bg_{};
  short font_ = 0, size_ = 0, mode_ = 0;
  Style face_ = 0;
  RgnHandle clip_ = nullptr;
};

// Narrows the current port's clip to r (within the clip it has).
void ClipToRect(const Rect& r);

// Foreground or background colour of the current port.
void Fore(const RGBColor& c);
void Back(const RGBColor& c);
// Fills r with a colour, leaving the foreground colour as it was.
void FillColour(const Rect& r, const RGBColor& c);

// The system font at 12 points, plain, drawn in srcOr.
void UseSystemFont();
// Baseline that centres the current font's line box vertically in r.
short CentredBaseline(const Rect& r);
// Draws Mac Roman text with its baseline at v, starting at h.
void DrawAt(short h, short v, const std::string& text);
short WidthOf(const std::string& text);

// A one-pixel port kept for measuring text (its font settings are free to
// change); always available unless Cairo cannot make a surface.
GrafPtr MeasurePort();

}  // namespace widget
