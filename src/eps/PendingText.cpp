// TEXT WRITERS NOT WRITTEN YET.
//
// The EPS writer calls these at the places where text, fonts, glyphs and
// stacked or matrix symbols belong. Until their writers land each entry
// point writes nothing: symbols come out without human-readable text, the
// font list stays empty and stacked and matrix symbols are left out. Each
// writer removes its function from this file when it lands.
#include "app/Shared.h"
#include "eps/EpsText.h"

void QvEpsTextAbove(QvBarsFrame&) {}
void QvEpsStackedAndMatrix(QvBarsFrame&) {}
void QvEpsHumanReadable(const QvBarsFrame&) {}

void MakeFontList() { fontName[0][0] = 0; }
int fontDefinitions() { return 0; }
void fontDefinitionsPDF(std::string*) {}

void SetDrawTxtSize(int) {}
int getCharacterOut(const char*, int, int) { return 0; }
int getCharacterOutPeacock(const char*, int, int) { return 2910; }
int drawHGauge(int, int, int) { return 0; }

void QvEpsBarcodeAsText(const Rect&) {}
void QvEpsTextItemText(const Rect&, int) {}
