/*
 * Builds label files by filling the program's shared label state, and looks for the processes and
 * folders of Ghostscript runs. A label writer begins a sheet, which resets that state, adds items,
 * then writes the bytes out and releases the items, so one sheet has to be finished before another
 * is begun. Item rectangles are in points while label and sheet sizes are in 1/720 inch, ten to
 * the point. An item that cannot be added is left out and the file is still written.
 */
#include "common/PlacedEps.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/TestKit.h"
#include "label/LabelFile.h"
#include "label/LabelItems.h"
#include "label/Units.h"
#include "state/Shared.h"
#include "toolbox/Ghostscript.h"
#include "toolbox/Handles.h"

namespace qvtest {

namespace {

// A length-prefixed field of a label item.
void SetPascal(char* field, const std::string& text) {
  // The count is a single byte, so text may be at most 255 bytes, and the field must hold one byte
  // more than the text.
  field[0] = char(text.size());
  std::memcpy(field + 1, text.data(), text.size());
}

}  // namespace

void WritePlacedEps(const std::string& path, const std::string& body) {
  WriteFile(path, "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n" + body + "\n");
}

namespace {

// An empty sheet of across x down square labels of side (1/720 inch), no
// margins or gaps.
void BeginSheet(int side, int across, int down) {
  ResetAll();
  initLabelItems();
  labelBack.labelWidth = side;
  labelBack.labelHeight = side;
  labelBack.across = QvPackCount(across, 0);
  labelBack.down = QvPackCount(down, 0);
  // Multiplied in 64 bits and then capped: a side of 1440 with 2,000,000 labels across is
  // 2,880,000,000, more than an int32_t holds.
  labelBack.sheetWidth = int32_t(std::min<int64_t>(int64_t(side) * across, INT32_MAX));
  labelBack.sheetHeight = int32_t(std::min<int64_t>(int64_t(side) * down, INT32_MAX));
}

// A new picture item (or an item of the picture kind given) at r; null
// when the label holds no more.
LabelItem* AddPictureItem(const Rect& r, int16_t kind = kItemPicture) {
  if (addLabelItem() != 0) return nullptr;
  // The item just added is the one at topItem, which is how the callers below find theirs too.
  LabelItem* it = QvLabelItem(labelParts[labelBack.topItem]);
  it->iteTyp = kind;
  it->itRect = r;
  return it;
}

void AddPlacedItem(const std::string& placed, const Rect& r, int16_t kind = kItemPicture) {
  LabelItem* it = AddPictureItem(r, kind);
  if (!it) return;
  it->Hei = kPictRawBytes;
  // The path is stored in two length-prefixed fields: "/tmp/a/logo.eps" becomes the folder
  // "/tmp/a" and the name "logo.eps".
  SetPascal(it->chAddCode, std::filesystem::path(placed).parent_path().string());
  SetPascal(it->chMainCode, std::filesystem::path(placed).filename().string());
}

// A picture item at r linked to the picture file (a native path).
void AddLinkedItem(const std::string& file, const Rect& r) {
  LabelItem* it = AddPictureItem(r);
  if (!it) return;
  it->Hei = kPictLinkedFile;
  // Unlike a placed file, a linked one keeps its whole path in one zero-terminated field.
  std::snprintf(it->chMainCode, sizeof it->chMainCode, "%s", file.c_str());
}

// Writes the label as a label file and releases its items.
void WriteSheet(const std::string& path) {
  // The bytes have to be taken before killLabelItems, which lets go of the items they describe.
  const std::vector<uint8_t> bytes = QvLabelFileBytes();
  WriteFile(path, std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  killLabelItems();
}

}  // namespace

void WritePlacedEpsLabel(const std::string& path, const std::vector<std::string>& placed, int across, int down,
                         const std::string& qrData, int side) {
  BeginSheet(side, across, down);
  // Three files get 124 / 3 = 41 points each, with left edges at 10, 51 and 92. The lower bound of
  // 1 avoids dividing by zero when no file is given.
  const int width = 124 / std::max<int>(1, int(placed.size()));
  for (size_t k = 0; k < placed.size(); ++k) {
    const short left = short(10 + width * int(k));
    AddPlacedItem(placed[k], Rect{10, left, 134, short(left + width)});
  }
  if (!qrData.empty() && addLabelItem() == 0) {
    // The symbol's kind and text are shared globals, set before setItemData is called for the new
    // item.
    code = kCodeQRCode;
    SetCodeText(qrData);
    LabelItem* it = QvLabelItem(labelParts[labelBack.topItem]);
    it->iteTyp = kItemBarcode;
    it->itRect = Rect{10, 10, 134, 134};
    setItemData(labelBack.topItem, 4);
  }
  WriteSheet(path);
}

void WritePlacedEpsLabelAt(const std::string& path, const std::vector<PlacedAt>& placed, int width, int height) {
  BeginSheet(width * 10, 1, 1);
  // BeginSheet made a square from the width, so both heights are set again: 200 x 100 points
  // starts as 2000 x 2000 units and ends as 2000 x 1000.
  labelBack.labelHeight = height * 10;
  labelBack.sheetHeight = height * 10;
  labelBack.leftMargin = 0;
  labelBack.topMargin = 0;
  for (const PlacedAt& p : placed) AddPlacedItem(p.path, p.rect, p.kind);
  WriteSheet(path);
}

LabelLayout WritePlacedEpsPriceLabel(const std::string& path, const std::string& placed, int across, int down,
                                     bool linked) {
  BeginSheet(2160, across, down);
  labelBack.labelHeight = 1440;
  labelBack.sheetHeight = 1440 * down;
  if (linked) AddLinkedItem(placed, Rect{4, 4, 44, 44});
  else AddPlacedItem(placed, Rect{4, 4, 44, 44});
  if (addLabelItem() == 0) {
    LabelItem* it = QvLabelItem(labelParts[labelBack.topItem]);
    it->iteTyp = kItemText;
    it->itRect = Rect{48, 10, 66, 206};
    it->black2 = 100;
    it->transpar_ent = 1;
    SetPascal(it->fontBelow, "Helvetica");
    it->customTeSize = 14;
    const std::string text = "PRICE 10.00";
    // One byte more than the text, for its ending zero. The block is not disposed of here, as the
    // item refers to it from now on.
    Handle h = NewHandle(Size(text.size() + 1));
    std::memcpy(*h, text.c_str(), text.size() + 1);
    it->externalH = QvRefOfHandle(h);
  }
  if (addLabelItem() == 0) {
    code = kCodeEAN13;
    variation1 = 0;
    Siz = 100;
    Hei = 15;
    human = 1;
    black2 = 100;
    SetCodeText("590123412345");
    LabelItem* it = QvLabelItem(labelParts[labelBack.topItem]);
    it->iteTyp = kItemBarcode;
    it->itRect = Rect{70, 10, 140, 206};
    setItemData(labelBack.topItem, 4);
  }
  // Copied before WriteSheet releases the items, so the caller gets the layout as it was written.
  const LabelLayout sheet = labelBack;
  WriteSheet(path);
  return sheet;
}

void WritePictureFilesLabel(const std::string& path, const std::string& linked, const std::string& placed) {
  BeginSheet(1440, 1, 1);
  AddLinkedItem(linked, Rect{10, 10, 72, 72});
  AddPlacedItem(placed, Rect{10, 72, 72, 134});
  WriteSheet(path);
}

bool StoppedAtTimeBound(const std::string& text, const std::string& placed, int cpuSeconds) {
  const std::string stopped = placed + ": stopped after its bound of ";
  return text.find(stopped + std::to_string(cpuSeconds) + " s of processor time") != std::string::npos ||
         text.find(stopped + std::to_string(cpuSeconds * kGhostscriptWallFactor) + " s of wall-clock time") !=
             std::string::npos;
}

std::string FindGhostscriptFolder(const std::string& tmp) {
  // "job.ps" is 6 characters, so cutting 6 off the match leaves the folder with its slash. The
  // result is copied into a new string because filenameforall reuses its scratch string. If
  // several folders match, the last one found stays in qvFolder.
  return "/qvFolder () def (" + tmp +
         "/quorvel-gs-*/job.ps) { dup length 6 sub 0 exch getinterval dup length string copy /qvFolder exch def } "
         "1024 string filenameforall\n";
}

std::vector<int> GhostscriptsNaming(const std::string& text) {
  std::vector<int> pids;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = e.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    // A process can end between the listing and the read (the read then
    // fails with ESRCH, which libstdc++ throws): it names nothing any more.
    std::string cmd;
    try {
      std::ifstream in(e.path() / "cmdline", std::ios::binary);
      cmd.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
      continue;
    }
    // The arguments in cmdline are separated by zero bytes, which std::string keeps, so text is
    // found in any argument but not across two. The command line must begin with "gs", which
    // leaves out programs started by a full path.
    if (cmd.rfind("gs", 0) == 0 && cmd.find(text) != std::string::npos) pids.push_back(std::stoi(name));
  }
  return pids;
}

std::vector<std::string> GhostscriptFolders(const std::string& folder) {
  std::vector<std::string> found;
  for (const std::string& name : FolderFiles(folder))
    if (name.rfind("quorvel-gs-", 0) == 0) found.push_back(name);
  return found;
}

}  // namespace qvtest
