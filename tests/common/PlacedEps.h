// Label files holding placed EPS files, the EPS files themselves, and the
// Ghostscript processes a run leaves, for the tests of the placed files'
// road through Ghostscript.
#pragma once

#include <string>
#include <vector>

#include "state/Shared.h"

namespace qvtest {

// Writes an EPS file of a 100 x 100 point box whose PostScript is body.
void WritePlacedEps(const std::string& path, const std::string& body);
// Writes a label file of a sheet of across x down square labels of side
// (1/720 inch; 144 points by default), no margins or gaps, each label
// holding the placed files given, side by side in its top left 124 points,
// and, when qrData is not empty, a QR Code of that data over them.
void WritePlacedEpsLabel(const std::string& path, const std::vector<std::string>& placed, int across = 1,
                         int down = 1, const std::string& qrData = "", int side = 1440);
// A placed file and its rectangle on the label (points from the label's top
// left corner), held by an item of the kind given (a picture item, or the
// label's background: kItemBackground).
struct PlacedAt {
  std::string path;
  Rect rect;
  int16_t kind = kItemPicture;
};
// Writes a label file of one label of width x height points, the sheet's
// page (no margins), holding each placed file at its rectangle.
void WritePlacedEpsLabelAt(const std::string& path, const std::vector<PlacedAt>& placed, int width, int height);
// Writes a label file of a sheet of across x down labels of 216 x 144
// points, each holding the placed file in a box of 40 points at its top left,
// the text "PRICE 10.00" (Helvetica, 14 points) under it and an EAN-13 of
// 590123412345 under that. With linked, the file is a picture the item
// links to (PNG, JPEG, SVG ...) rather than a placed EPS file. The sheet
// written.
LabelLayout WritePlacedEpsPriceLabel(const std::string& path, const std::string& placed, int across = 1,
                                     int down = 1, bool linked = false);
// Writes a label file of one 144-point label holding a picture item linked
// to the image file linked (a native path) and a placed EPS item of the file
// placed, side by side.
void WritePictureFilesLabel(const std::string& path, const std::string& linked, const std::string& placed);
// Whether text says that placed was stopped at its time bound: cpuSeconds of
// processor time, or the wall-clock bound of three times that, which a
// machine too busy to give a computing file its share in time meets first.
bool StoppedAtTimeBound(const std::string& text, const std::string& placed, int cpuSeconds);
// PostScript that sets qvFolder to the private folder (with its closing
// '/') of the Ghostscript that runs it, found in tmp, the run's temporary
// folder, as a placed file finds it.
std::string FindGhostscriptFolder(const std::string& tmp);
// The process ids of the Ghostscript processes whose command line names
// text (Ghostscript started by a run names its private folder there).
std::vector<int> GhostscriptsNaming(const std::string& text);
// The Ghostscript folders ("quorvel-gs-...") in folder.
std::vector<std::string> GhostscriptFolders(const std::string& folder);

}  // namespace qvtest
