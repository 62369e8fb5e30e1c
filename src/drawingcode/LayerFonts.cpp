/*
 * Makes fonts as plain pairs of name and size and asks the application's font table for their
 * metrics. No face is held here, so each metric call looks the name up again and follows the
 * current size.
 */
#include "drawingcode/LayerFonts.h"

#include <cstdio>

#include "toolbox/Fonts.h"

namespace Tyvra {

namespace {

platformFontSpecs Specs(const char* name, float size) {
  platformFontSpecs s{};
  // Cuts a longer name to fit and always ends it with a zero.
  std::snprintf(s.name, sizeof s.name, "%s", name);
  s.size = size;
  return s;
}

QvFontMetrics Metrics(const AOFont& font) {
  // Zeroed first, so a field the lookup leaves alone reads as 0.
  QvFontMetrics m{};
  QvGetFontMetrics(QvFontNumber(font.GetName().ToCharPtr()), 0, font.GetSize(), &m);
  return m;
}

}  // namespace

float AOFont::GetMetricAscent() const { return float(Metrics(*this).ascent); }
float AOFont::GetMetricDescent() const { return float(Metrics(*this).descent); }
float AOFont::GetMetricHeight() const {
  // One lookup serves both values, and they are added before the conversion to float.
  const QvFontMetrics m = Metrics(*this);
  return float(m.ascent + m.descent);
}

// The static object belongs to this function; callers must not delete it.
AOFontManager* AOFontManager::GetFontManager() {
  static AOFontManager manager;
  return &manager;
}

AOFont AOFontManager::GetSystemFont() const { return AOFont(Specs("Helvetica", 12.0f)); }

AOFont AOFontManager::GetNamedFont(const UtString& name, short size) const {
  return AOFont(Specs(name.ToCharPtr(), float(size)));
}

AOFont AOFontManager::GetApplicationFont() const { return AOFont(Specs("Geneva", 12.0f)); }

AOFont AOFontManager::GetProportionalFontAtSize(short size) const { return AOFont(Specs("Helvetica", float(size))); }

AOFont AOFontManager::GetLastChosenFont() const { return GetSystemFont(); }

UtString AOFontManager::GetNameOfFontAtIndex(unsigned int) const { return UtString(); }

}  // namespace Tyvra
