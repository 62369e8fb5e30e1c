// PostScript that only an interpreter can draw (a placed EPS file) goes
// through Ghostscript, one job at a time, each job in a Ghostscript of its
// own that ends with it: nothing a job leaves in memory, in the glyph cache
// or in the process's size meets the next. Its PDF writer converts a placed
// file (or the user's own document), its raw PPM device draws a placed file
// as a picture. It works in a private folder of its own (its temporary files
// too): the only files it may read or write, with -dSAFER. What it prints,
// on its standard output or error, is read and dropped, never passed on;
// what it wrote is taken only as what was asked for. A job that draws a
// placed file is bounded in processor time, wall-clock time, memory and
// what it writes; one past a bound is ended with Ghostscript. Ghostscript
// dies with the program, and a signal noted while it works ends it
// (SIGTERM, then SIGKILL after a short grace) and removes that folder.
#pragma once

#include <string>

struct QvImage;

// The bounds of one placed file's drawing: processor time, memory (over what
// a Ghostscript just started holds) and what the job may write, into its
// folder (all files together) and onto its standard output and error. The environment's QUORVEL_GS_CPU_SECONDS,
// QUORVEL_GS_MEMORY_MB and QUORVEL_GS_WRITE_MB (whole numbers from 1) take
// their place. A job's wall-clock time is bounded at kGhostscriptWallFactor
// times its processor time (a job waiting for input uses none).
constexpr int kGhostscriptCpuSeconds = 30;
constexpr int kGhostscriptMemoryMB = 1024;
constexpr int kGhostscriptWriteMB = 1024;
constexpr int kGhostscriptWallFactor = 3;

// Whose fault a failed job was.
enum class QvGhostscriptFault {
  kNone,
  kInput,   // the PostScript's own: an error in it, past its memory or writing bound
  kTime,    // the PostScript's own: past its bound of processor or wall-clock time
  kStart,   // not the PostScript's: Ghostscript could not be started
  kFileSizeLimit,  // not the PostScript's: the system's file size limit stopped its output
  kSignal,  // a signal noted meanwhile ended it
};

// The file the caller writes the PostScript of the next job into (in the
// private folder, made at the first call, emptied of the last job's files);
// empty when no folder can be made.
std::string QvGhostscriptInput();
// Converts that file into a PDF 1.4 whose page is the EPS's box and puts the
// PDF's bytes into pdf, bounded as one placed file, or not at all (a
// document the user converts). False when Ghostscript could not be started,
// failed, passed a bound, was ended by a signal, or made no whole PDF
// (checked: header, cross-reference table and end).
bool QvGhostscriptPdf(std::string* pdf, bool bounded = true);
// Draws the EPS in that file, cropped to its bounding box, at dpiX by dpiY
// into an RGB picture of width x height pixels (Ghostscript's own, a pixel
// more or less a side as its box rounds, fitted to it), bounded as one
// placed file. False as QvGhostscriptPdf, and when what the job left is not
// that picture.
bool QvGhostscriptPicture(double dpiX, double dpiY, int width, int height, QvImage* image);
// Why the last job failed, for a message ("stopped after its bound of 30 s
// of processor time", "stopped after its bound of 90 s of wall-clock time",
// "Ghostscript's error /undefined in foo"); empty when it did not fail or a
// signal ended it.
const std::string& QvGhostscriptFailure();
// Whose fault the last job's failure was (kNone when it did not fail).
QvGhostscriptFault QvGhostscriptFailureFault();
// Whether why, a reason a placed file was refused for, is the last job's
// failure and the system's file size limit made it: no fault of the file,
// but a file that could not be written.
bool QvGhostscriptOutputLimited(const std::string& why);
// Ends a Ghostscript at work and removes its folder (at shut-down).
void QvEndGhostscript();
// Removes the private folders of this user that runs ended outright
// (SIGKILL) left behind: those whose owner no longer holds their lock
// (at start-up).
void QvRemoveLeftGhostscriptFolders();
// A PDF's bytes end as a whole document does: "%PDF-", a cross-reference
// table where startxref says, "%%EOF" at the end.
bool QvPdfBytesWhole(const std::string& pdf);
