/*
 * Holds the program state that the other code shares as plain global variables, and can reset it
 * or save and restore it in memory. One macro list drives all of this: it is expanded once to
 * define the variables, once to zero them and once to walk over those that are not pointers. Start
 * values are written over zeroed storage, first while the process starts and again after each
 * reset. A QvSharedRecords object copies the bytes of the non-pointer variables when it is built,
 * and putBack writes them back later. Both go through the same walk, so the position in the list
 * is what ties a saved entry to its variable.
 */
#include "state/Shared.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

// Every shared record once: type, name, array bounds. All start at zero except
// the few set in QvResetSharedRecords below. Resetting forgets the handles in
// the item arrays without releasing them, as a new document does.
#define QV_SHARED_RECORDS(X)              \
  X(int, code, )                          \
  X(int, variation1, )                    \
  X(int, variation, )                     \
  X(int, spec, )                          \
  X(double, Siz, )                        \
  X(double, Hei, )                        \
  X(int, BWidthRed, )                     \
  X(int, BW, )                            \
  X(int, ratio, )                         \
  X(int, human, )                         \
  X(int, nCheck, )                        \
  X(int, flushBars, )                     \
  X(int, non_light, )                     \
  X(double, line, )                       \
  X(double, gline, )                      \
  X(int, para, )                          \
  X(int, end_bars, )                      \
  X(int, transpar_ent, )                  \
  X(int, cutMarks, )                      \
  X(int, insetAmount, )                   \
  X(int, extraMargin, )                   \
  X(int, customTeSize, )                  \
  X(int, AboveHu, )                       \
  X(int, HaTex, )                         \
  X(int, Hgauge, )                        \
  X(int, textAsFont, )                    \
  X(double, gBaseAdjust, )                \
  X(int, lMode, )                         \
  X(int, cLength, )                       \
  X(double, cuHei, )                      \
  X(int, orient, )                        \
  X(Str255, fontBelow, )                  \
  X(Str255, fontAbove, )                  \
  X(Str255, defFont, )                    \
  X(Str255, barFont, )                    \
  X(Str255, gHelvetica, )                 \
  X(int, cyan2, )                         \
  X(int, magenta2, )                      \
  X(int, yellow2, )                       \
  X(int, black2, )                        \
  X(char, chMainCode, [kMainCodeSize])    \
  X(int, len1, )                          \
  X(char, chMainCode2, [kMainCodeSize])   \
  X(int, len11, )                         \
  X(char, chMainCode3, [kMainCodeSize])   \
  X(char, chMainCode4, [kMainCodeSize])   \
  X(char, chAddCode, [kAddCodeSize])      \
  X(int, len2, )                          \
  X(char, chAddCode2, [kAddCodeSize])     \
  X(int, len22, )                         \
  X(char, chHeadCode, [kHeadCodeSize])    \
  X(int, len3, )                          \
  X(char, chPrefix, [kAddCodeSize])       \
  X(char, chSuffix, [kAddCodeSize])       \
  X(unsigned char, chNum, [kElementSize]) \
  X(int, cu_len, )                        \
  X(int, glastbar, )                      \
  X(int, stackrows, )                     \
  X(int, multi_line, )                    \
  X(int, nu, )                            \
  X(int, ByteComp, )                      \
  X(int, preferredFormat, )               \
  X(int, inerror, )                       \
  X(int, errFlag, )                       \
  X(char, gerrorstr, [256])               \
  X(char, TeF, [256])                     \
  X(int, tool, )                          \
  X(int, ill, )                           \
  X(int, purePost, )                      \
  X(int, outToFile, )                     \
  X(int, fileTyp, )                       \
  X(int, showDia, )                       \
  X(char, title, [52])                    \
  X(int, fileDia, )                       \
  X(int, appID, )                         \
  X(int, features, )                      \
  X(Handle, labelParts, [kMaxLabelItems]) \
  X(LabelLayout, labelBack, )             \
  X(LabelView, labelDesc, )               \
  X(LabelLayout, labelBack2, )            \
  X(LabelLayout, labelBack3, )            \
  X(Handle, labelUndo, [kMaxLabelItems])  \
  X(LabelLayout, labelBackUndo, )         \
  X(Handle, labelClip, [kMaxLabelItems])  \
  X(LabelLayout, labelBackClip, )         \
  X(int, gMeasType, )                     \
  X(int, printsheet, )                    \
  X(int, pTool, )                         \
  X(int, iteTyp, )                        \
  X(Rect, itRect, )                       \
  X(Handle, externalH, )                  \
  X(Str255, gItName, )                    \
  X(int, selected, )                      \
  X(int, HgaugeJ, )                       \
  X(int, strip_extra, )                   \
  X(int, cyan22, )                        \
  X(int, magenta22, )                     \
  X(int, yellow22, )                      \
  X(int, black22, )                       \
  X(int, proMode, )                       \
  X(int, customColour, )                  \
  X(Str255, customCol, )                  \
  X(int, alpha, )                         \
  X(int, serialRunOver, )                 \
  X(int, attTop, )                        \
  X(int, notDrawn, )                      \
  X(int, numRepeat, )                     \
  X(int, tempNumRepeat, )                 \
  X(int, TEface, )                        \
  X(int, TEjust, )                        \
  X(char, textQuest, [128])               \
  X(char, serPos, [256])                  \
  X(char, incAmount, [256])               \
  X(char, serEnd, [256])                  \
  X(int, impoMode, )                      \
  X(Str255, impoFile, )                   \
  X(char, importItems, [20][256])         \
  X(int, sepImp, )                        \
  X(char, sepText, [256])                 \
  X(ExternalImport, externalImport, )     \
  X(int, greyInterface, )                 \
  X(int, hideIF, )                        \
  X(int, trans2, )                        \
  X(double, gCtexsize, )                  \
  X(double, gCtexsize2, )                 \
  X(double, gCtexsizeX, )                 \
  X(unsigned char, fontName, [30][100])   \
  X(double, globHeight, )                 \
  X(int, barco, )                         \
  X(int, lineHeight, )                    \
  X(double, thermScale, )                 \
  X(int, nLabels, )                       \
  X(int, nPages, )                        \
  X(int, iCopies, )                       \
  X(int, iRepeats, )                      \
  X(int, iRepeat2, )                      \
  X(int, startX, )                        \
  X(int, startY, )                        \
  X(int, currPage, )                      \
  X(int, iOrient, )                       \
  X(int, pCutMarks, )                     \
  X(int, nnLabels, )                      \
  X(int, formP, )                         \
  X(int, fourSheet, )                     \
  X(int, direction, )                     \
  X(int, printForever, )                  \
  X(int, laserWriter, )                   \
  X(int, startLabels, )                   \
  X(int, dlog, )                          \
  X(int, winLayer, )                      \
  X(int, prScale, )                       \
  X(int, prOffl, )                        \
  X(int, prOfft, )                        \
  X(int, pport, )                         \
  X(int, heat, )                          \
  X(int, striplen, )                      \
  X(int, DThermal, )                      \
  X(int, speed, )                         \
  X(int, gaplen, )                        \
  X(int, continuous, )                    \
  X(int, stripper, )                      \
  X(int, cutter, )                        \
  X(int, printScreen, )                   \
  X(int, thermalPrint, )                  \
  X(int, thermalIte, )                    \
  X(int, printLoop, )                     \
  X(int, askForRepeat, )                  \
  X(int, rnLabels, )                      \
  X(int, pressed, )                       \
  X(int, finish, )                        \
  X(WindowPtr, PopWin, )                  \
  X(Str255, globFolS, )                   \
  X(int, export2, )                       \
  X(int, globIte, )                       \
  X(Str255, tempstr, )                    \
  X(int, gRunning, )                      \
  X(int, gactive, )                       \
  X(int, changed, )                       \
  X(int, theChar, )                       \
  X(WindowPtr, activeWindow, )            \
  X(int, geditMode, )                     \
  X(int, mode, )                          \
  X(Str255, globFilS, )                   \
  X(Str255, gDefaultS, )                  \
  X(short, gVRef, )                       \
  X(long, gdirID, )                       \
  X(short, cVolRef, )                     \
  X(long, cDirID, )                       \
  X(int, non_drawn, )                     \
  X(int, smallFirstChar, )                \
  X(int, showSpecs, )                     \
  X(int, showTypes, )                     \
  X(int, iteNumbers, )                    \
  X(int, grip, )                          \
  X(int, drawExtraText, )                 \
  X(double, gTrackAdjust, )               \
  X(int, chStyle, [kStyleFields])         \
  X(int, HeiDec, )                        \
  X(int, iLock, )                         \
  X(int, iBrow, )                         \
  X(int, extrablocks, )                   \
  X(int, overPrint, )                     \
  X(int, background, )                    \
  X(int, opTab, )                         \
  X(int, colTab, )                        \
  X(int, curIteTyp, )                     \
  X(int, c_TE, )                          \
  X(int, c_TE1, )                         \
  X(int, c_TE2, )                         \
  X(int, c_TE3, )                         \
  X(int, c_TE5, )                         \
  X(int, local, )                         \
  X(int, hMode, )                         \
  X(int, chSpace, )                       \
  X(int, gglen, )                         \
  X(int, canEdit3, )                      \
  X(int, anumer, )                        \
  X(int, gcite, )                         \
  X(int, gemode, )                        \
  X(char, gstar, [256])                   \
  X(char, gfini, [256])                   \
  X(char, gincr, [256])                   \
  X(char, gcurr, [256])                   \
  X(int, galpha, )                        \
  X(int, gtlen, )                         \
  X(int, gelen, )                         \
  X(int, gaddn, )                         \
  X(int, importer, )                      \
  X(int, sepIm, )                         \
  X(double, gCodeWidthBox, )              \
  X(double, gCodeHeightBox, )             \
  X(WindowPtr, wp, )                      \
  X(WindowPtr, disp2, )                   \
  X(ControlHandle, dispcon, )             \
  X(WindowPtr, ToolWin, )                 \
  X(WindowPtr, TabWin, )                  \
  X(WindowPtr, RulerWin, )                \
  X(WindowPtr, ControlsWin, )             \
  X(WindowPtr, PrintWin, )                \
  X(WindowPtr, Gauge, )                   \
  X(WindowPtr, LabelWin, )                \
  X(WindowPtr, disp, )                    \
  X(WindowPtr, lastFloatingWindow, )      \
  X(MenuHandle, menu, )                   \
  X(MenuHandle, menu3, )                  \
  X(MenuHandle, menu11, )                 \
  X(MenuHandle, menu22, [2])              \
  X(MenuHandle, menu4, )                  \
  X(MenuHandle, menu5, )                  \
  X(MenuHandle, menu6, )                  \
  X(MenuHandle, menu7, )                  \
  X(MenuHandle, menu8, )                  \
  X(MenuHandle, menu9, )                  \
  X(MenuHandle, menu10, )                 \
  X(MenuHandle, menu12, )                 \
  X(MenuHandle, menu13, )                 \
  X(MenuHandle, menu15, )                 \
  X(MenuHandle, menu16, )                 \
  X(MenuHandle, menu17, )                 \
  X(MenuHandle, menu18, )                 \
  X(MenuHandle, menu19, )                 \
  X(MenuHandle, menu20, )                 \
  X(MenuHandle, menu21, )                 \
  X(short, menuID, )                      \
  X(PicHandle, Pict, )                    \
  X(int, pictTooLarge, )                  \
  X(int, globItem, )                      \
  X(double, gOffset, )                    \
  X(int, hWidth, )                        \
  X(int, bol, )                           \
  X(int, textAboPos, )                    \
  X(Point, ccpt, )                        \
  X(Rect, cpt, )                          \
  X(int, formsPrint, )                    \
  X(int, gridOn, )                        \
  X(int, guideLayer, )                    \
  X(short, LeGrid, [2])                   \
  X(int, offbar, )                        \
  X(short, vimportRef, )                  \
  X(int, globlen, )                       \
  X(short, vimpoRef2, )                   \
  X(short, iRefNum, )                     \
  X(long, iDirID, )                       \
  X(char, gfoldername, [1024])            \
  X(char, gfullpath, [1024])              \
  X(int, sameFile, )                      \
  X(char, theFileName2, [1024])           \
  X(short, theVRefNum2, )                 \
  X(int, dirty, )                         \
  X(int32_t, barWidths, [kVerifyEntries])  \
  X(short, current, )                      \
  X(int64_t, smlen2, )                     \
  X(int32_t, barCode, [kVerifyEntries])    \
  X(int32_t, barEdge, [kVerifyEntries])    \
  X(char, codeRecon, [256])                \
  X(char, codeSets, [256])                 \
  X(char, codetype, [50])                  \
  X(short, addOn, )                        \
  X(int32_t, barCorrects, [kVerifyEntries]) \
  X(int32_t, barDeviances, [kVerifyEntries]) \
  X(int32_t, tscale, )                     \
  X(int32_t, barTolerance, )               \
  X(int32_t, acc, )                        \
  X(int32_t, avbla, )                      \
  X(int32_t, avwhi, )                      \
  X(short, failed, )                       \
  X(short, repo, )                         \
  X(char, verifierLog, [1024])             \
  X(WindowPtr, disp3, )                    \
  X(int32_t, leftMargin, )                 \
  X(int32_t, rightMargin, )                \
  X(short, spaceMax, )                     \
  X(short, spaceMin, )                     \
  X(short, barMax, )                       \
  X(short, barMin, )                       \
  X(short, negImage, )

// The bounds come after the name because C++ writes arrays that way: char with [256] becomes "char
// TeF [256]{}". A type that is an array already, such as Str255, leaves the third argument empty,
// as a plain int does. The empty braces zero the whole variable or array.
#define QV_DEFINE(type, name, bounds) type name bounds{};
// These definitions must stay above gStarted. Within one source file, dynamic initialisation runs
// in order of definition, so the start values are written only once the variables have had their
// own initialisation and cannot be wiped by it.
QV_SHARED_RECORDS(QV_DEFINE)
#undef QV_DEFINE

namespace {

// Builds a length-prefixed string: the count goes into byte 0 and the characters follow from byte
// 1. "Quorvel" gives dst[0] = 7, the letters in bytes 1 to 7 and zeros from byte 8 on. The text
// must be a terminated C string, since its length is measured with strlen.
void SetPascal(Str255 dst, const char* text) {
  size_t n = std::strlen(text);
  // A Str255 has 256 bytes. With one for the length and at most 254 for the text, byte 255 stays
  // zero, so the name can also be read as a C string from dst + 1. Longer text is cut without
  // notice.
  if (n > 254) n = 254;
  // The size is taken from the type because dst, as a parameter, is only a pointer and sizeof(dst)
  // would give the size of that pointer. Clearing first removes the tail of a longer earlier name,
  // which also keeps the byte comparisons of saved records exact.
  std::memset(dst, 0, sizeof(Str255));
  dst[0] = static_cast<unsigned char>(n);
  std::memcpy(dst + 1, text, n);  // zero-terminated after the name as well
}

// The records' start values that are not zero.
void SetStartValues() {
  SetPascal(barFont, "Quorvel");
  // The default font of the human-readable text is the bar font, whose
  // digits the writers draw as outlines.
  SetPascal(defFont, "Quorvel");
  SetPascal(gHelvetica, "Helvetica");
  // DrawRotatedText adds this to the top and bottom of an item's rectangle when it draws on the
  // canvas (dest 0): a rectangle from 100 to 150 is drawn from 120 to 170. Other destinations are
  // not shifted.
  offbar = 20;
  LeGrid[0] = LeGrid[1] = 10;
  // The empty document: no label defined, no items.
  labelBack.leftMargin = 162;
  labelBack.topMargin = 389;
  labelBack.across = 2;
  labelBack.down = 8;
  // The height is set but labelWidth stays at zero. That zero is what tells code such as
  // PaletteColours that there is a single code and no label, so giving the width a start value
  // here would switch the palette to the label's way of gathering colours.
  labelBack.labelHeight = 960;
  // The largest 16-bit value in all three parts makes the background white; left at zero they
  // would make it black.
  labelBack.backRed = labelBack.backGreen = labelBack.backBlue = 0xFFFF;
  // Item numbers begin at 0, as itemAt shows by accepting it, so a zeroed topItem would point at
  // the first item. An empty layout therefore needs -1. A further LabelLayout added to the list
  // needs the same line here, because zeroing alone does not leave it empty.
  labelBack.topItem = labelBack2.topItem = labelBack3.topItem = -1;
  labelBackUndo.topItem = labelBackClip.topItem = -1;
  labelDesc.zoom = 100;
  labelDesc.originX = labelDesc.originY = 32;
  gMeasType = kMeasMm;
  pTool = kItemSelect;
  thermScale = 1.0;
  // Print options and thermal settings in force until "Print.def" and
  // "Therm.def" are read.
  thermalIte = 4;
  pport = 1;
  heat = 10;
  striplen = 10;
  DThermal = 1;
  speed = 5;
  gaplen = 2;
  formP = 1;
  fourSheet = 4;
  prScale = 50;
  currPage = 1;
  iRepeats = 1;
  barco = 2;
  curIteTyp = 1;  // single-code mode: the one barcode
  c_TE5 = -1;
  // The verifier writes its element listings; it allows the 1 micrometre its
  // reading of the coordinates can be off.
  repo = 1;
  acc = 200;
}

// The records hold their start values from the beginning of the process.
// They are zero already: only the others are set, so that a start touches
// none of the pages of the records it does not use.
const bool gStarted = (SetStartValues(), true);

}  // namespace

// Zeroes the whole list, pointers included, and then writes the start values. The order matters:
// SetStartValues sets only what is not zero and relies on the rest being cleared, and clearing
// afterwards would wipe what it wrote. Window, menu and picture pointers become null as well, so a
// caller that still needs one must keep its own copy first.
void QvResetSharedRecords() {
// Here sizeof sees the variable itself, so arrays are cleared whole: importItems is 20 * 256 =
// 5120 bytes. No constructor or member initialiser runs again, so a record type must be one that
// may be overwritten bytewise, and a default other than zero belongs in SetStartValues.
#define QV_ZERO(type, name, bounds) std::memset(static_cast<void*>(&name), 0, sizeof(name));
  QV_SHARED_RECORDS(QV_ZERO)
#undef QV_ZERO
  SetStartValues();
}

namespace {

// Calls f(address, size) for every shared record that holds no pointer.
template <typename F>
void ForEachValueRecord(F f) {
// The test looks at the element type: labelParts is listed as Handle and is skipped, while Str255
// comes down to unsigned char and is visited. A struct is visited whatever its members are, so a
// pointer inside one would be saved and put back as plain bytes. Skipped records keep their
// present value through putBack, which matters for pairs such as labelBack, which is restored, and
// labelParts, which is not.
#define QV_VISIT(type, name, bounds) \
  if (!std::is_pointer_v<std::remove_all_extents_t<type>>) f(static_cast<void*>(&name), sizeof(name));
  // The visits follow the list from top to bottom, the same way on each call. The saved entries
  // carry no names and depend on this order.
  QV_SHARED_RECORDS(QV_VISIT)
#undef QV_VISIT
}

}  // namespace

namespace {

// Tests raw bytes, not values: a double holding -0.0 counts as not zero because its sign bit is
// set, and so does a struct with stray bytes in its padding. Such a record is merely stored in
// full, so the result stays exact.
bool AllZero(const void* at, size_t size) {
  static const unsigned char kZeros[1024] = {};
  const auto* bytes = static_cast<const unsigned char*>(at);
  // Compares in blocks of up to 1024 bytes, the last one shortened to what is left: 2500 bytes are
  // checked as 1024, 1024 and 452. It stops at the first block that differs, and a size of zero
  // counts as all zero.
  for (size_t done = 0; done < size; done += sizeof kZeros)
    if (std::memcmp(bytes + done, kZeros, std::min(sizeof kZeros, size - done)) != 0) return false;
  return true;
}

}  // namespace

// Takes the snapshot. at_ gets one entry for each visited record, in list order, and bytes_ holds
// the contents of those that are not zero, one after another.
QvSharedRecords::QvSharedRecords() {
  ForEachValueRecord([this](void* at, size_t size) {
    if (AllZero(at, size)) {
      // A zero record costs only this marker and no bytes, which keeps a snapshot small when much
      // of the state is unused. The marker must differ from any real offset into bytes_.
      at_.push_back(kZero);
      return;
    }
    // The offset is taken before the bytes are appended, so it is where this record begins. Right
    // after a reset the first record that is not zero is defFont, at offset 0; barFont follows at
    // 256, gHelvetica at 512 and labelBack at 768. Offsets stay valid when bytes_ grows and moves,
    // which addresses into it would not.
    at_.push_back(uint32_t(bytes_.size()));
    const auto* bytes = static_cast<const unsigned char*>(at);
    bytes_.insert(bytes_.end(), bytes, bytes + size);
  });
}

// Writes the snapshot back into the shared variables. The snapshot itself is not changed, so it
// can be put back more than once.
void QvSharedRecords::putBack() const {
  size_t n = 0;
  ForEachValueRecord([this, &n](void* at, size_t size) {
    // The counter must move on for each visited record, even when nothing is written; otherwise
    // all later records would be given the contents of their neighbours.
    const uint32_t kept = at_[n++];
    if (kept == kZero) {
      // Compares before writing, here and in the other branch, so memory that already holds the
      // right bytes is read but not written.
      if (!AllZero(at, size)) std::memset(at, 0, size);
    } else if (std::memcmp(at, bytes_.data() + kept, size) != 0) {
      // The length is not stored with the snapshot: it is the record's own size, the same as when
      // the bytes were saved.
      std::memcpy(at, bytes_.data() + kept, size);
    }
  });
}
