// Text cut to the room it has.
#pragma once

#include <string>

// Mac Roman text as it fits room pixels in the current port's font: as it
// is when it fits, else cut at its end and closed with an ellipsis (an
// ellipsis alone when nothing more fits).
std::string QvTextEndingToFit(const std::string& text, short room);
// The same, cut in its middle instead: its start and its end show on both
// sides of the ellipsis (more of the end than of the start, as the end of a
// path names the file), so a path keeps the name it ends in.
std::string QvTextMiddleToFit(const std::string& text, short room);
