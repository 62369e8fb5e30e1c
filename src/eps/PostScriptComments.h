// PostScript for PostScript printing devices, sent into the current port as
// picture comments: such a device runs it, every other one (screen, bitmap,
// recorded picture played back) ignores it.
#pragma once

// Sends the length-prefixed line (at most 255 characters) and a carriage
// return as one PostScriptHandle comment; nothing when no block for it can
// be had.
void PostScriptLine(const unsigned char* line);

// Sends the placed EPS file of label item itemIndex (the current item, whose
// rectangle is in itRect and turn in orient) between PostScriptBegin and
// PostScriptEnd: a saved state, the item's placing and scaling, the file
// (PSFromFile) and the restore. path is the length-prefixed full path;
// volume and folder are 0 on this system (the path alone names the file).
void ProcessEPSJob(const unsigned char* path, short volume, int itemIndex, long folder);

// Sends the whole file, 8192 bytes to a comment, then a carriage return;
// nothing when the file cannot be read.
void PSFromFile(const unsigned char* path, short volume, long folder);
