// The picture chooser of picture items. Not yet: reading a picture file's
// natural size waits for the image reader of the toolbox; until it is in,
// the chooser places nothing and the picture tool creates no item.
#include "ui/Picture.h"

int doPictTool(int, int, Handle) { return 1; }
