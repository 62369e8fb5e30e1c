// The picture chooser of picture items.
#pragma once

#include "state/Shared.h"
#include "toolbox/Drawing.h"
#include "toolbox/Handles.h"
#include "toolbox/MacTypes.h"

// Messages of the picture chooser.
enum : short {
  kMsgPictureUnreadable = 124,  // the chosen file is missing or no picture
  kMsgPicturePathTooLong = 125, // its path does not fit the item
};

// The path buffer of the chooser. The path goes with its ending zero into
// an item's chMainCode, so it has at most kItemTextSize - 1 bytes.
constexpr int kPictPathSize = 256;
static_assert(kPictPathSize > kItemTextSize, "the buffer holds every path an item holds");

// Lets the user choose a picture file: true with the file's native path in
// path (kPictPathSize bytes) and its natural bounds in points. False, with
// both left as they were, when the user cancelled or the choice failed (a
// file no decoder reads, a path longer than an item holds: the message says
// which).
bool GetGraphicLocation(char* path, Rect* naturalBounds);

// The largest side of a picture recorded from a file.
constexpr int kPictRecordSide = 1024;
// A recorded picture of the picture file at a native path, at its natural
// size scaled down to at most kPictRecordSide pixels a side (proportions
// kept): what an item holding its picture rather than a link (the
// personal-data logo) takes. Null when the file cannot be read.
PicHandle QvPictureOfFile(const char* path);

// Lets the user choose a picture file for picture item n (its record in
// item): the item links the file and takes the picture's natural size,
// scaled down to the label's width when wider. Mode 1 also places the item
// at the mouse (canvas coordinates turned into label points). Items 99 and
// above are left alone. 0 when a picture was placed, 1 when nothing was
// chosen.
int doPictTool(int mode, int n, Handle item);

// The label's background picture: a new item of kind kItemBackground takes
// the chosen picture, the whole label's size and the back of the drawing
// order (index 0), replacing a background picture already there. Nothing
// changes when no picture was chosen.
void setBgGraphic();
