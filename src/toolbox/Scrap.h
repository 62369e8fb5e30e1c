// The scrap (clipboard): one entry per type, 'TEXT' (Mac Roman, carriage
// returns), 'styl' (the style runs of that text) and 'PICT' (picture data)
// among them. While SDL's video runs, text put on the scrap also goes to the
// system clipboard (as UTF-8 with line feeds), and text another program put
// there since is what GetScrap gives. A picture goes to the X11 clipboard as
// image/png, and styled text (a 'styl' put after its 'TEXT') as UTF-8 text
// with text/html beside it naming the first run's font and size (where
// DISPLAY names a server), offered by our own owner of the clipboard until
// another program takes it or the scrap is emptied; with SDL on X11 that
// owner offers plain text as well. Other programs' pictures and styles are
// not read back.
#pragma once

#include <cstdint>

#include "toolbox/Handles.h"
#include "toolbox/MacTypes.h"

// A style run of the 'styl' entry: the style of the text from
// scrpStartChar on (line height and ascent in pixels, font number, face,
// size in points, colour).
struct ScrpSTElement {
  int32_t scrpStartChar;
  int16_t scrpHeight;
  int16_t scrpAscent;
  int16_t scrpFont;
  uint8_t scrpFace;
  uint8_t filler;
  int16_t scrpSize;
  RGBColor scrpColor;
};
// The 'styl' entry: the number of runs, then the runs.
struct StScrpRec {
  int16_t scrpNStyles;
  ScrpSTElement scrpStyleTab[1];
};

enum : OSErr { noScrapErr = -100, noTypeErr = -102 };

// Largest entry the scrap keeps.
constexpr long kQvMaxScrapBytes = 64L * 1024 * 1024;

// Empties the scrap. Returns noErr.
long ZeroScrap();
// Adds (or replaces) the entry of type with length bytes from source.
// paramErr for a negative length, a missing source or more than
// kQvMaxScrapBytes.
long PutScrap(long length, ResType type, const void* source);
// The length of the entry of type, its bytes copied into dest (resized to
// fit) when dest is not null; *offset (when given) gets 0. noTypeErr when
// there is no such entry, memFullErr when dest cannot hold it.
long GetScrap(Handle dest, ResType type, long* offset);
// Gives up the system clipboard and closes the connection that offers the
// picture (at shut-down).
void QvCloseSystemClipboard();
