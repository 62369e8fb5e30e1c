// Fonts of the PNG renderer's drawing layer: a font is a name and a size,
// which the drawing context (DrawingContext.h) turns into a face through the
// application's font table (toolbox/Fonts.h: fontconfig and FreeType).
// Bold, italic and underline are accepted and have no effect.
#pragma once

#include <vector>

#include "drawingcode/LayerString.h"

namespace Tyvra {

struct platformFontSpecs {
  char name[260];  // at most 259 characters
  float size;      // points (pixels of the bitmap)
};

class AOFont {
 public:
  explicit AOFont(platformFontSpecs specs) : specs_(specs) {}
  AOFont(const AOFont& other) = default;
  AOFont& operator=(const AOFont& other) = default;
  virtual ~AOFont() = default;

  UtString GetName() const { return UtString(specs_.name); }
  float GetSize() const { return specs_.size; }
  void SetSize(short points) { specs_.size = float(points); }
  void SetBold(bool) {}
  void SetItalic(bool) {}
  void SetUnderline(bool) {}
  // The font's ascent, descent and their sum at its size, in pixels.
  float GetMetricHeight() const;
  float GetMetricAscent() const;
  float GetMetricDescent() const;

 private:
  platformFontSpecs specs_;
};

class AOFontManager {
 public:
  // The one manager, made on the first call.
  static AOFontManager* GetFontManager();
  AOFont GetSystemFont() const;  // Helvetica 12
  // A name longer than 259 characters is cut.
  AOFont GetNamedFont(const UtString& name, short size) const;
  AOFont GetApplicationFont() const;  // Geneva 12
  AOFont GetProportionalFontAtSize(short size) const;  // Helvetica at size
  AOFont GetLastChosenFont() const;  // the system font: there is no chooser
  UtString GetNameOfFontAtIndex(unsigned int index) const;  // "": no list is kept
  void DisplayFontChooser() {}

 private:
  AOFontManager() = default;
  std::vector<platformFontSpecs> fonts_;  // never filled
};

}  // namespace Tyvra
