// The picture chooser of picture items.
#pragma once

#include "state/Shared.h"
#include "toolbox/Handles.h"

// Lets the user choose a picture file for picture item n (its record in
// item): the item links the file and takes the picture's natural size,
// scaled down to the label's width when wider. Mode 1 also places the item
// at the mouse (canvas coordinates turned into label points). 0 when a
// picture was placed, 1 when the user cancelled or the file is no picture.
int doPictTool(int mode, int n, Handle item);
