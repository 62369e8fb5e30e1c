// Number entry: the filter of short decimal numbers typed into text fields,
// the split of a typed number into whole part and hundredths, and the
// conversion between RGB colours and CMYK percentages.
#pragma once

#include "toolbox/TextEdit.h"

// Lets key into the field or drops it: Backspace and '.' always (a second
// '.' never), other keys while the text is shorter than 3 characters (6
// with a point) or when the whole text is selected. Digits are the
// caller's to test.
void FilterFloatingNumbers(TEHandle te, int key);
// FilterFloatingNumbers, then the field's value (at most 254 characters
// read) as its whole part and hundredths, the fraction rounded to
// hundredths, a half away from zero (-1.5 gives -1 and -50; 12.999 gives 12
// and 100, not carried into the whole part).
void GetFilteredNumbers(TEHandle te, int key, int* whole, int* hundredths);
// The field's text read as a number into whole part and hundredths as
// GetFilteredNumbers does, without a key.
void QvFieldNumber(TEHandle te, int* whole, int* hundredths);
// The hundredths of a number's fraction, truncated, as the settings files
// keep a size or a height beside its whole part (12.7, whose binary value
// lies just below it, keeps 69; a negative number gives a negative count,
// NaN 0).
int QvKeptHundredths(double v);
// Whether a bar height (millimetres) is one the settings keep: the
// defaults file keeps a height as its whole millimetres and hundredths, each
// truncated and none below 0, and one kept as 0 there (below 0.01 mm, a
// negative one, NaN) would make every later code without bars. Every road a
// bar height enters by refuses one that is not kept.
bool QvBarHeightKept(double mm);
// 16-bit RGB to CMYK percentages (truncated, black 0; equal non-zero cyan,
// magenta and yellow become black).
void convertToCMYK(int* cyan, int* yellow, int* magenta, int* black, long red, long green, long blue);
// CMYK percentages to 16-bit RGB, each ink plus black kept within 100.
void convertFromCMYK(int cyan, int yellow, int magenta, int black, long* red, long* green, long* blue);
