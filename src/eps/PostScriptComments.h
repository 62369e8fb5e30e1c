// PostScript for PostScript printing devices, sent into the current port as
// picture comments: such a device runs it, every other one (screen, bitmap,
// recorded picture played back) ignores it.
#pragma once

// Sends the length-prefixed line (at most 255 characters) and a carriage
// return as one PostScriptHandle comment; nothing when no block for it can
// be had.
void PostScriptLine(const unsigned char* line);
