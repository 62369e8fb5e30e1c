// The shared records return to their start values, so every test case starts
// from the state of a freshly started application.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "state/Shared.h"

namespace {

// Compares byte by byte and stops at the first nonzero one; a size of 0 gives true. Callers pass
// sizeof of the array itself, so a stray byte at the very end of a buffer is caught too.
bool AllZero(const void* p, size_t n) {
  const unsigned char* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i]) return false;
  return true;
}

// The first byte is the length and the text follows it, so bytes after that length are ignored.
// Setting only gHelvetica[0] to 3 therefore makes this return "Hel", which is enough to count as
// changed.
std::string Pascal(const unsigned char* s) { return std::string(reinterpret_cast<const char*>(s) + 1, s[0]); }

// One row of the table: change must move the records far enough that atStart turns false, and
// atStart must be true again after a reset.
struct ResetCase {
  const char* what;
  std::function<void()> change;
  std::function<bool()> atStart;
};

TEST(SharedRecords, ResetRestoresStartValues) {
  // Only its address is used, as a non-null handle or window value; nothing here reads through it.
  // The lambdas capture it by reference, so it has to outlive the loop below.
  int dummyWindow = 0;
  const ResetCase cases[] = {
      {"code and variant", [] { code = kCodeQRCode; variation1 = kVarQRGS1; },
       [] { return code == kCodeEAN13 && variation1 == 0; }},
      {"size and height", [] { Siz = 250.5; Hei = 12.34; },
       [] { return Siz == 0.0 && Hei == 0.0; }},
      {"whole code text buffer", [] { std::memset(chMainCode, 'x', sizeof chMainCode); len1 = 2048; },
       [] { return AllZero(chMainCode, sizeof chMainCode) && len1 == 0; }},
      {"text above the code", [] { std::memset(chHeadCode, 'y', sizeof chHeadCode); },
       [] { return AllZero(chHeadCode, sizeof chHeadCode); }},
      {"element string to its last byte", [] { std::memset(chNum, 0xBE, sizeof chNum); cu_len = 10240; },
       [] { return AllZero(chNum, sizeof chNum) && cu_len == 0; }},
      {"bar font name", [] { std::memset(barFont, 'z', sizeof(Str255)); },
       [] { return Pascal(barFont) == "Quorvel" && barFont[8] == 0; }},
      {"Helvetica name", [] { gHelvetica[0] = 3; },
       [] { return Pascal(gHelvetica) == "Helvetica"; }},
      {"sheet of the empty document",
       [] {
         // One differing field is enough to make atStart false, so the fields left alone here,
         // such as down and the margins, are checked for their start values only.
         labelBack.labelWidth = 5000;
         labelBack.topItem = 7;
         labelBack.across = 3 + 1280;
         labelBack.backRed = 0;
       },
       [] {
         // Several start values are not zero (topItem -1, across 2, down 8), so clearing the sheet
         // to zeros would fail this row.
         return labelBack.labelWidth == 0 && labelBack.topItem == -1 && labelBack.across == 2 &&
                labelBack.down == 8 && labelBack.labelHeight == 960 && labelBack.leftMargin == 162 &&
                labelBack.topMargin == 389 && labelBack.backRed == 0xFFFF;
       }},
      {"undo and clipboard sheets are empty", [] { labelBackUndo.topItem = 4; labelBackClip.topItem = 9; },
       [] { return labelBackUndo.topItem == -1 && labelBackClip.topItem == -1; }},
      {"view", [] { labelDesc.zoom = 400; labelDesc.originX = -100; },
       [] { return labelDesc.zoom == 100 && labelDesc.originX == 32 && labelDesc.originY == 32; }},
      {"item slots", [&] { labelParts[99] = reinterpret_cast<Handle>(&dummyWindow); labelClip[0] = labelParts[99]; },
       [] { return labelParts[99] == nullptr && labelClip[0] == nullptr; }},
      {"tool and unit", [] { pTool = kItemText; gMeasType = kMeasInch; },
       [] { return pTool == kItemSelect && gMeasType == kMeasMm; }},
      {"settings window panel and focus", [] { background = 2; curIteTyp = 4; c_TE5 = 3; },
       [] { return background == 0 && curIteTyp == 1 && c_TE5 == -1 && c_TE == 0; }},
      {"print scale", [] { thermScale = 4.1666; }, [] { return thermScale == 1.0; }},
      {"output selection", [] { tool = kOutEps; ill = kIllPdf; purePost = kPostPjl; outToFile = kToFile; },
       [] { return tool == kOutPict && ill == 0 && purePost == kPostEps && outToFile == kToClipboard; }},
      {"window reference", [&] { disp2 = reinterpret_cast<WindowPtr>(&dummyWindow); },
       [] { return disp2 == nullptr; }},
      {"last import field", [] { importItems[19][255] = 'q'; externalImport.recordCount = 5; },
       [] { return importItems[19][255] == 0 && externalImport.recordCount == 0; }},
      {"last document font", [] { fontName[29][99] = 'f'; }, [] { return fontName[29][99] == 0; }},
      {"error state", [] { inerror = 1; errFlag = 1; std::strcpy(gerrorstr, "EAN 13 needs 12 digits."); },
       [] { return inerror == 0 && errFlag == 0 && gerrorstr[0] == 0; }},
  };
  for (const ResetCase& c : cases) {
    // Resetting before each change keeps leftovers of an earlier test or row from deciding the
    // result.
    QvResetSharedRecords();
    c.change();
    // Without this check, a row whose change missed its target, or whose atStart is always true,
    // would pass while proving nothing.
    EXPECT_FALSE(c.atStart()) << c.what << ": the change did not take";
    QvResetSharedRecords();
    EXPECT_TRUE(c.atStart()) << c.what;
  }
}

// A copy of the records' values is put back to the last byte of the last
// record, and leaves the references (handles, windows) as they stand, so
// that a block made or let go meanwhile is neither lost nor brought back
// after it went.
TEST(SharedRecords, ACopyPutsTheValuesBack) {
  int block = 0;
  QvResetSharedRecords();
  code = kCodeCode128;
  std::strcpy(chMainCode, "BEFORE");
  // The last element is used because a copy that stops short of the buffer's end would lose
  // exactly this one.
  chNum[kElementSize - 1] = 7;
  cu_len = kElementSize;
  labelBack.labelWidth = 500;
  negImage = 1;  // the last record
  // The values are taken at construction, so this line must stay after the assignments above and
  // before the ones below.
  const QvSharedRecords copy;
  // Each value checked later is overwritten with a different one, so the checks cannot pass unless
  // putBack really wrote.
  code = kCodeEAN13;
  std::strcpy(chMainCode, "AFTER");
  chNum[kElementSize - 1] = 9;
  cu_len = 0;
  labelBack.labelWidth = 0;
  negImage = 0;
  // Assigned after the copy was made: if putBack also restored handles, this address would be
  // replaced by the older value.
  externalH = reinterpret_cast<Handle>(&block);
  copy.putBack();
  EXPECT_EQ(code, kCodeCode128);
  EXPECT_STREQ(chMainCode, "BEFORE");
  EXPECT_EQ(chNum[kElementSize - 1], 7);
  EXPECT_EQ(cu_len, kElementSize);
  EXPECT_EQ(labelBack.labelWidth, 500);
  EXPECT_EQ(negImage, 1);
  EXPECT_EQ(externalH, reinterpret_cast<Handle>(&block));
  QvResetSharedRecords();
}

// A record whose bytes were all zero when copied (most records, most of the
// time) comes back to zero.
TEST(SharedRecords, RecordsOfZerosComeBackToZero) {
  QvResetSharedRecords();
  // These are preconditions: a record that was not zero when copied would leave the zero case
  // untested, so the test stops here.
  ASSERT_EQ(cu_len, 0);
  ASSERT_EQ(chAddCode[0], 0);
  ASSERT_EQ(negImage, 0);
  const QvSharedRecords copy;
  cu_len = 12;
  std::strcpy(chAddCode, "12");
  negImage = 1;
  // cu_len says 12, yet the last element is dirtied as well: putBack has to clear the whole
  // buffer, not just the length in use.
  chNum[kElementSize - 1] = 3;
  // Skipping a record because its copy holds only zeros would leave 12, "12", 1 and 3 standing.
  copy.putBack();
  EXPECT_EQ(cu_len, 0);
  EXPECT_STREQ(chAddCode, "");
  EXPECT_EQ(negImage, 0);
  EXPECT_EQ(chNum[kElementSize - 1], 0);
  QvResetSharedRecords();
}

}  // namespace
