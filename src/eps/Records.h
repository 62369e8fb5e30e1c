// Page text written again as it stands. A writer that writes the same text
// from the same inputs over and over (a glyph's outline at one place, in
// every code of a batch) records it once and puts the record back after
// that: the same bytes, and the same for the bounding box read from the page,
// without formatting a number again.
#pragma once

#include <string>

#include "eps/PaintReader.h"

struct QvEpsRecord {
  std::string text;  // the bytes written
  bool read = false;  // what the text paints is known (the page was read as it was written)
  QvPaintReader::Repeat effect;
};

// Records everything written from now on into record, until QvEpsEndRecord
// (one record at a time).
void QvEpsBeginRecord(QvEpsRecord* record);
// Ends the record: true when it can be put back (its text reads on its own:
// it begins with a moveto and ends its paths with a fill, or the page was
// not being read).
bool QvEpsEndRecord();
// Writes a record again; false, writing nothing, when the stream cannot take
// it as it stands (the page is read now but was not then, or is read under
// another translation): the writer writes the text itself.
bool QvEpsPutRecord(const QvEpsRecord& record);
