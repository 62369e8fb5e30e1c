// The turned-rectangle geometry of label items, shared by the renderers, the
// canvas and the press job files.
#pragma once

#include "state/Shared.h"
#include "toolbox/Drawing.h"

// Turns p about c by the angle whose cosine is cosA and whose negated sine is sinB.
void RotatePt(Point* p, Point c, double cosA, double sinB);
// r becomes the bounding rectangle of r turned about c by angle degrees;
// with makeRegion 1 the turned outline is also recorded into region.
void QDRotatedRect(Rect* r, Point c, double angle, RgnHandle region, short makeRegion);
// Turns r about its centre by item n's own orientation; orient is left as
// it is (an empty slot leaves r as it is). Result 0.
int RotIte(Rect* r, int n);
