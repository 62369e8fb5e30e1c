// TextEdit: editable text fields in a port, with caret, selection, word
// wrap, alignment, scrolling and a private scrap tied to the scrap of
// Scrap.h. Text is Mac Roman, lines end with carriage returns.
//
// A field takes its font, size and face from the port that is current when
// it is made. Its text lies in destRect (lines are broken at destRect's
// width) and is shown through viewRect; scrolling moves destRect. A field
// whose destRect is less than two lines high is a single-line field: its
// text is not broken and scrolls sideways to keep the caret in view, and
// Return does not go into it. Every edit redraws the view at once.
#pragma once

#include <vector>

#include "toolbox/Events.h"
#include "toolbox/Handles.h"
#include "toolbox/MacTypes.h"
#include "toolbox/Drawing.h"

// Alignment (TESetAlignment, TERec::just).
enum : short { teFlushDefault = 0, teCenter = 1, teFlushRight = -1, teFlushLeft = -2 };
enum : short { teJustLeft = 0, teJustCenter = 1, teJustRight = -1, teForceLeft = -2 };

// The characters of the Home and End keys: TEKey moves the caret to the
// start or the end of its line.
constexpr unsigned char kHomeKey = 1, kEndKey = 4;

// Longest text a field holds.
constexpr short kQvTEMaxLength = 32767;

struct TERec {
  Rect destRect{};
  Rect viewRect{};
  short lineHeight = 0;   // ascent + descent + leading of the field's font
  short fontAscent = 0;
  short selStart = 0;     // the selection: selStart <= selEnd, a caret when equal
  short selEnd = 0;
  short active = 0;
  short just = teFlushDefault;
  short teLength = 0;
  Handle hText = nullptr;  // the text, teLength bytes
  short txFont = 0;
  Style txFace = 0;
  short txSize = 0;
  GrafPtr inPort = nullptr;
  short crOnly = 0;        // below 0: a single-line field (see above)
  short nLines = 0;        // lines of text; an empty line after a final return is not counted
  std::vector<short> lineStarts;  // nLines + 1 offsets, the last one teLength
  // The layer's own.
  bool autoView = false;   // scroll to keep the selection in view
  short hScroll = 0;       // single-line fields: pixels scrolled sideways
  short caretState = 0;    // the caret is drawn
  Rect caretRect{};        // where it was drawn last
  UInt32 caretTime = 0;    // tick of the last blink
  UInt32 idleTime = 0;     // tick of the last TEIdle: someone blinks this caret
  UInt32 clickTime = 0;    // tick of the last click, for double clicks
  Point clickLoc{};
  short anchorStart = 0;   // the part a drag or shift-click extends from
  short anchorEnd = 0;
  bool wordMode = false;   // the last click was a double click
};
typedef TERec* TEPtr;
typedef TEPtr* TEHandle;

// A new, empty, inactive field in the current port (null without one).
TEHandle TENew(const Rect* destRect, const Rect* viewRect);
// The same; styled fields take the port's font like plain ones.
TEHandle TEStyleNew(const Rect* destRect, const Rect* viewRect);
void TEDispose(TEHandle te);

// Replaces the text (at most kQvTEMaxLength bytes are taken) and puts the
// caret at its end. Nothing is drawn.
void TESetText(const void* text, long length, TEHandle te);
// The field's text handle (teLength bytes).
Handle TEGetText(TEHandle te);
// The number of characters in the field (0 without a field).
short TEGetLen(TEHandle te);
// The selection's start and end, equal when there is only a caret (both 0
// without a field).
void TEGetSelect(short* start, short* end, TEHandle te);

// A typed key: printable characters replace the selection; backspace (8)
// and delete (127) remove the selection or the character before / after the
// caret; the arrows (28 to 31) move the caret; return (13) breaks the line
// in a multi-line field. Other control characters are ignored, and so is a
// character that would make the text longer than kQvTEMaxLength.
void TEKey(short key, TEHandle te);
// The same keys held with Shift: left, right, Home and End move only the
// end of the selection that is not its anchor (where the caret was when
// the selection began), so the selection grows or shrinks from there.
// Other keys are ignored.
void QvTEExtendKey(short key, TEHandle te);
// The editing keys every text field answers, a key with its modifiers:
// Ctrl-A selects all; Ctrl-C, Ctrl-X and Ctrl-V copy, cut and paste through
// the clipboard; Shift with the arrows, Home or End extends the selection
// (QvTEExtendKey); other keys as TEKey takes them. Other Command keys are
// left alone. True when the key was one of these and went to the field.
bool QvTEEditKey(unsigned char key, EventModifiers modifiers, TEHandle te);
// A click at the local point: places the caret, or with extend (shift)
// extends the selection; a second click soon after at the same place
// selects a word. Follows the button until release, extending the selection.
void TEClick(Point point, Boolean extend, TEHandle te);
// Blinks the caret of an active field.
void TEIdle(TEHandle te);
// Ticks until the caret of an active field that TEIdle blinks is next due
// (0 when it is due now), or limit when none is due before: a wait for
// events need not wake sooner to let TEIdle blink it. A field TEIdle has
// not been asked about for two seconds is not counted.
UInt32 QvTicksToCaretBlink(UInt32 limit);
void TEActivate(TEHandle te);
void TEDeactivate(TEHandle te);
// Redraws the part of the view that lies in update (local coordinates):
// erased in the port's background colour, then the text, the selection and
// the caret.
void TEUpdate(const Rect* update, TEHandle te);
// Selects start..end (clamped to the text, in either order).
void TESetSelect(long start, long end, TEHandle te);

// The field's own scrap: cut and copy fill it, paste inserts it.
void TECut(TEHandle te);
void TECopy(TEHandle te);
void TEPaste(TEHandle te);
void TEDelete(TEHandle te);
// Inserts text before the selection, which keeps covering the same text.
void TEInsert(const void* text, long length, TEHandle te);
// Between the field's scrap and the scrap of Scrap.h ('TEXT').
OSErr TEToScrap();
OSErr TEFromScrap();
// The field's scrap (tests and the Edit menu).
long TEGetScrapLength();

void TESetAlignment(short just, TEHandle te);
// Moves the text by dh, dv pixels (destRect moves) and redraws the view.
void TEScroll(short dh, short dv, TEHandle te);
// Keeps the selection in view after edits and clicks (multi-line fields scroll
// up and down; single-line fields always scroll sideways).
void TEAutoView(Boolean autoView, TEHandle te);
// Breaks the text into lines again (after destRect or the font changed).
void TECalText(TEHandle te);
// Height in pixels of lines startLine to endLine (1-based, within the text's
// lines).
long TEGetHeight(long endLine, long startLine, TEHandle te);
// Empties the field's scrap (tests).
void QvResetTextEdit();
