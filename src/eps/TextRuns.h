// Small text routines of the EPS writer that automation shares: reading a run
// of a script value up to a stop character, and cleaning the code text for
// the header comments.
#pragma once

#include "toolbox/MacTypes.h"

// Copies the character at start, then each following one as long as the
// character after the one just copied is neither stop, a carriage return, a
// zero byte nor '>'. out gets the run length-prefixed and zero-terminated; a
// run longer than 254 characters keeps its first 254 (the caller can tell by
// comparing out[0] with the result - start). The result is the index of the
// first character not copied. A zero byte at start copies nothing.
int GetToChar(Str255 out, const char* source, int start, char stop);

// Cuts text (a code-text buffer of kMainCodeSize bytes) at len1 characters
// and replaces every byte from 1 to 31 by '-', in place. Returns text.
char* trim32(char* text);
