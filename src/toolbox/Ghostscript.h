// PostScript that only an interpreter can draw (a placed EPS file) becomes PDF
// through Ghostscript's PDF writer, started once and fed one job after
// another for as long as the program runs, not once per file. It works in a
// private folder of its own (its temporary files too): the only files it may
// read or write there, with -dSAFER. A signal noted while it works ends it
// (SIGTERM, then SIGKILL after a short grace) and removes that folder.
#pragma once

#include <string>

// The file the caller writes the PostScript of the next job into (in the
// private folder, made at the first call); empty when no folder can be made.
std::string QvGhostscriptInput();
// Converts that file into a PDF 1.4 whose page is the EPS's box and puts the
// PDF's bytes into pdf. False when Ghostscript could not be started, failed,
// was ended by a signal, or made no whole PDF (checked: header, cross-
// reference table and end).
bool QvGhostscriptPdf(std::string* pdf);
// Ends Ghostscript and removes its folder (at shut-down).
void QvEndGhostscript();
// A PDF's bytes end as a whole document does: "%PDF-", a cross-reference
// table where startxref says, "%%EOF" at the end.
bool QvPdfBytesWhole(const std::string& pdf);
