// Text cut to the room it has.
#pragma once

#include <string>

// Mac Roman text as it fits room pixels in the current port's font: as it
// is when it fits, else cut at its end and closed with an ellipsis (an
// ellipsis alone when nothing more fits).
std::string QvTextEndingToFit(const std::string& text, short room);
