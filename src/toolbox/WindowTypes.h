// Opaque window reference. The window layer defines QvWindow; code that only
// keeps or passes windows around needs nothing more than this.
#pragma once

struct QvWindow;
typedef QvWindow* WindowPtr;
