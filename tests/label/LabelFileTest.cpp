// The label file: a label of every item kind saved and read back (records,
// EPS and picture unchanged), the most items a file holds, the unit a label
// was saved in, files of an older version and of the other byte order,
// damaged files refused without changing the open document, and the save
// that replaces a file only when every write succeeded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "common/Messages.h"
#include "common/TestKit.h"
#include "common/Xvfb.h"
#include "label/Batch.h"
#include "label/LabelFile.h"
#include "label/LabelItems.h"
#include "render/RenderKit.h"
#include "support/FileDialogs.h"
#include "support/Support.h"
#include "toolbox/Events.h"
#include "toolbox/Files.h"
#include "toolbox/Windows.h"

namespace {

using Bytes = std::vector<uint8_t>;

void SetPath(const std::string& path) {
  globFilS[0] = static_cast<unsigned char>(path.size());
  std::memcpy(globFilS + 1, path.data(), path.size());
  globFilS[path.size() + 1] = 0;
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes ReadBytes(const std::string& path) {
  const std::string s = qvtest::ReadFile(path);
  return Bytes(s.begin(), s.end());
}

// The current settings of a barcode.
void Barcode(int type, const std::string& data) {
  code = type;
  variation1 = 0;
  Siz = 100;
  Hei = 12;
  human = 1;
  black2 = 100;
  chAddCode[0] = chAddCode2[0] = 0;
  len2 = 0;
  qvtest::SetCodeText(data);
}

// Appends an item of the kind at r with the current settings.
int Add(int kind, Rect r) {
  EXPECT_EQ(addLabelItem(), 0);
  const int n = labelBack.topItem;
  LabelItem* item = QvLabelItem(labelParts[n]);
  item->iteTyp = int16_t(kind);
  item->itRect = r;
  iteTyp = kind;
  externalH = nullptr;
  setItemData(n, 4);
  return n;
}

LabelItem* Item(int n) { return QvLabelItem(labelParts[n]); }

// Keeps a text that differs in the test output folder; says where.
std::string Keep(const std::string& name, const std::string& text) {
  const std::string path = qvtest::OutDir() + "/labelfile-" + name;
  std::ofstream(path, std::ios::binary) << text;
  return " (" + path + ")";
}

void Attach(int n, Handle h) { Item(n)->externalH = QvRefOfHandle(h); }

Handle TextBlock(const std::string& text) {
  Handle h = NewHandleClear(Size(text.size() + 2));
  std::memcpy(*h, text.data(), text.size());
  return h;
}

Handle SmallPicture() {
  rtest::World scratch(0, 0, 20, 20);
  Rect frame{0, 0, 10, 10};
  PicHandle pic = OpenPicture(&frame);
  Rect inner{2, 2, 8, 8};
  PaintOval(&inner);
  ClosePicture();
  return reinterpret_cast<Handle>(pic);
}

// A label of 300 x 240 points with an item of every kind.
void MakeEveryKind() {
  labelBack.labelWidth = 3000;
  labelBack.labelHeight = 2400;
  labelBack.sheetWidth = 5953;
  labelBack.sheetHeight = 8419;
  const int background = Add(kItemBackground, {0, 0, 240, 300});
  Attach(background, SmallPicture());
  Barcode(kCodeEAN13, "590123412345");
  Add(kItemBarcode, {10, 10, 80, 130});
  Barcode(kCodeCode128, "QUORVEL-1");
  Add(kItemBarcode, {90, 10, 150, 160});
  Barcode(kCodeCode39, "LABEL39");
  Add(kItemBarcode, {160, 10, 230, 170});
  Barcode(kCodeEAN13, "590123412345");
  const int text = Add(kItemText, {10, 180, 40, 290});
  Attach(text, TextBlock("Label text"));
  line = 1;
  Add(kItemRect, {50, 180, 70, 290});
  Add(kItemRectFilled, {75, 180, 85, 200});
  Add(kItemOval, {90, 180, 120, 230});
  Add(kItemOvalFilled, {90, 240, 120, 290});
  Add(kItemRoundRect, {125, 180, 150, 230});
  Add(kItemRoundRectFilled, {125, 240, 150, 290});
  Add(kItemLine, {160, 180, 200, 290});
  const int picture = Add(kItemPicture, {205, 180, 235, 210});
  Attach(picture, SmallPicture());
  const int linked = Add(kItemPicture, {205, 220, 235, 250});
  Item(linked)->Hei = kPictLinkedFile;
  std::snprintf(Item(linked)->chMainCode, kItemTextSize, "/no/such/picture.png");
  line = 0;
  impoFile[0] = 8;
  std::memcpy(impoFile + 1, "data.csv", 8);
  impoFile[9] = 0;
}

// Every current setting back to its start value; the document stays, so
// that what is written depends on the document alone.
void FreshSettings() {
  Handle items[kMaxLabelItems];
  std::memcpy(items, labelParts, sizeof items);
  const LabelLayout layout = labelBack;
  const LabelView view = labelDesc;
  Str255 importFile;
  std::memcpy(importFile, impoFile, sizeof importFile);
  QvResetSharedRecords();
  std::memcpy(labelParts, items, sizeof items);
  labelBack = layout;
  labelDesc = view;
  std::memcpy(impoFile, importFile, sizeof importFile);
}

// The EPS of the document as a text (its creation date left out), and the
// picture the label renderer records.
std::string EpsOfDocument() {
  FreshSettings();
  tool = kOutEps;
  ill = kIllAi88;
  purePost = kPostEps;
  short ref = 0;
  std::string path;
  EXPECT_EQ(QvOpenTemporaryFile(qvtest::ScratchDir("labelfile-eps"), &ref, &path), noErr);
  QvWriteEps(ref);
  FSClose(ref);
  std::string eps = qvtest::ReadFile(path);
  QvDeleteFile(path);
  const size_t date = eps.find("%%CreationDate:");
  if (date != std::string::npos) eps.erase(date, eps.find('\r', date) - date);
  return eps;
}

Bytes PictOfDocument() {
  FreshSettings();
  QvRenderForOutput();
  Bytes bytes = QvPictBytes(Pict);
  if (Pict) KillPicture(Pict);
  Pict = nullptr;
  return bytes;
}

// Every item record with its handles left out.
std::vector<std::string> Records() {
  std::vector<std::string> records;
  for (int n = 0; n <= labelBack.topItem; ++n) {
    LabelItem copy = *Item(n);
    copy.externalH = copy.tagH = copy.spareH1 = copy.spareH2 = copy.spareH3 = 0;
    records.emplace_back(reinterpret_cast<const char*>(&copy), sizeof copy);
  }
  return records;
}

class LabelFile : public testing::Test {
 protected:
  void SetUp() override {
    qvtest::CaptureMessages();
    initLabelItems();
  }
};

// ---------------------------------------------------------------------------

TEST_F(LabelFile, EveryItemKindComesBackUnchanged) {
  MakeEveryKind();
  // The picture first, then the EPS, before and after: the EPS writer
  // measures text in the port that drawing left current.
  const Bytes pictBefore = PictOfDocument();
  const std::string epsBefore = EpsOfDocument();
  ASSERT_NE(epsBefore.find("%%EOF"), std::string::npos);
  ASSERT_FALSE(pictBefore.empty());
  const std::vector<std::string> records = Records();
  gMeasType = kMeasInch;
  const Bytes saved = QvLabelFileBytes();

  killLabelItems();
  gMeasType = kMeasMm;
  impoFile[0] = 0;
  std::string why;
  ASSERT_TRUE(QvLoadLabelFileBytes(saved, &why)) << why;
  EXPECT_EQ(Records(), records);
  EXPECT_EQ(gMeasType, kMeasInch);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(impoFile) + 1, impoFile[0]), "data.csv");
  EXPECT_EQ(labelBack.labelWidth, 3000);
  EXPECT_EQ(QvLabelFileBytes(), saved);
  // The attachments came back as their own blocks: a text with its two NULs, the picture.
  Handle text = QvHandleOfRef(Item(4)->externalH);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(*text, size_t(GetHandleSize(text))), std::string("Label text\0\0", 12));
  EXPECT_EQ(QvHandleOfRef(Item(13)->externalH), nullptr);  // the linked picture keeps no block
  EXPECT_TRUE(PictOfDocument() == pictBefore);
  const std::string epsAfter = EpsOfDocument();
  EXPECT_TRUE(epsAfter == epsBefore) << Keep("before.eps", epsBefore) << Keep("after.eps", epsAfter);
}

// The stored forms: an empty document is the head and no import name; a
// text of three letters is B32 3 and the letters; an import name of eight
// characters is B32 9, its count byte and the name; a name tag of 100
// characters and 20 NULs is stored as 118 bytes and reads back with one NUL.
TEST_F(LabelFile, StoredForms) {
  labelBack.labelWidth = 1000;
  Bytes empty = QvLabelFileBytes();
  ASSERT_EQ(empty.size(), size_t(kLabelHeadSize + 4));
  EXPECT_EQ(Bytes(empty.end() - 4, empty.end()), Bytes(4, 0));
  LabelLayout sheet;
  std::memcpy(&sheet, empty.data(), sizeof sheet);
  EXPECT_EQ(sheet.shapeFlags & kLayoutItems2144, kLayoutItems2144);

  const int n = Add(kItemText, {0, 0, 10, 10});
  Attach(n, TextBlock("ABC"));
  Handle tag = QvHandleOfRef(Item(n)->tagH);
  ASSERT_NE(tag, nullptr);
  SetHandleSize(tag, 120);
  std::memset(*tag, 'n', 100);
  std::memset(*tag + 100, 0, 20);
  impoFile[0] = 8;
  std::memcpy(impoFile + 1, "list.txt", 8);
  const Bytes bytes = QvLabelFileBytes();
  size_t at = kLabelHeadSize + sizeof(LabelItem);
  EXPECT_EQ(Bytes(bytes.begin() + long(at), bytes.begin() + long(at) + 7), (Bytes{0, 0, 0, 3, 'A', 'B', 'C'}));
  at += 7;
  EXPECT_EQ(Bytes(bytes.begin() + long(at), bytes.begin() + long(at) + 5), (Bytes{0, 0, 0, 9, 8}));
  at += 4 + 9;
  EXPECT_EQ(Bytes(bytes.begin() + long(at), bytes.begin() + long(at) + 4), (Bytes{0, 0, 0, 118}));
  EXPECT_EQ(bytes.size(), at + 4 + 118 + 3 * 4);

  killLabelItems();
  ASSERT_TRUE(QvLoadLabelFileBytes(bytes, nullptr));
  tag = QvHandleOfRef(Item(0)->tagH);
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(GetHandleSize(tag), 101);
  EXPECT_EQ((*tag)[100], 0);
  Handle text = QvHandleOfRef(Item(0)->externalH);
  EXPECT_EQ(std::string(*text, size_t(GetHandleSize(text))), std::string("ABC\0\0", 5));

  // A shape word with its top bit set is no sheet in old units: the lengths
  // stay, and the file reads back the same after it is written again.
  Bytes flagged = bytes;
  flagged[offsetof(LabelLayout, shapeFlags) + 1] = 0x80;
  ASSERT_TRUE(QvLoadLabelFileBytes(flagged, nullptr));
  EXPECT_EQ(labelBack.labelWidth, 1000);
  const Bytes again = QvLabelFileBytes();
  ASSERT_TRUE(QvLoadLabelFileBytes(again, nullptr));
  EXPECT_TRUE(QvLabelFileBytes() == again);

  // An import file's whole path is read back, up to the longest one the
  // import file holds: 254 characters, stored as 255 bytes with the count
  // byte.
  for (const int length : {58, 59, 254}) {
    SCOPED_TRACE(length);
    impoFile[0] = static_cast<unsigned char>(length);
    std::memset(impoFile + 1, 'n', size_t(length));
    const Bytes named = QvLabelFileBytes();
    impoFile[0] = 0;
    ASSERT_TRUE(QvLoadLabelFileBytes(named, nullptr)) << QvLabelFileProblem();
    EXPECT_EQ(impoFile[0], length);
  }

  // A stored import name longer than that (256 bytes) leaves the import
  // file as it was.
  Bytes longName = bytes;
  const size_t name = kLabelHeadSize + sizeof(LabelItem) + 7;
  longName[name + 2] = 1;
  longName[name + 3] = 0;
  longName.insert(longName.begin() + long(name) + 4 + 9, 247, 'x');
  longName[name + 4] = 255;
  impoFile[0] = 0;
  ASSERT_TRUE(QvLoadLabelFileBytes(longName, nullptr)) << QvLabelFileProblem();
  EXPECT_EQ(impoFile[0], 0);
}

// A file of exactly 100 items, the most a label holds, reads back whole; the
// same file with a 101st record (sound in every other way) is refused and
// changes nothing.
TEST_F(LabelFile, HundredItemsAreReadAndOneMoreIsRefused) {
  labelBack.labelWidth = labelBack.sheetWidth = 3000;
  labelBack.labelHeight = labelBack.sheetHeight = 2400;
  line = 1;
  for (int n = 0; n < kMaxLabelItems; ++n) Add(kItemRect, {short(n), short(n), short(n + 20), short(n + 30)});
  const Bytes hundred = QvLabelFileBytes();
  killLabelItems();
  std::string why;
  ASSERT_TRUE(QvLoadLabelFileBytes(hundred, &why)) << why;
  EXPECT_EQ(labelBack.topItem, kMaxLabelItems - 1);
  EXPECT_EQ(Item(kMaxLabelItems - 1)->itRect.left, kMaxLabelItems - 1);
  EXPECT_EQ(QvLabelFileBytes(), hundred);

  // A copy of the last record after it, its four empty name-tag blocks at
  // the end, and the count of items one more.
  Bytes more = hundred;
  const long records = long(kLabelHeadSize + kMaxLabelItems * sizeof(LabelItem));
  more.insert(more.begin() + records, hundred.begin() + records - long(sizeof(LabelItem)), hundred.begin() + records);
  more.insert(more.end(), 16, 0);
  const int16_t topItem = kMaxLabelItems;
  std::memcpy(more.data() + offsetof(LabelLayout, topItem), &topItem, sizeof topItem);
  EXPECT_FALSE(QvLoadLabelFileBytes(more, &why));
  EXPECT_NE(why.find("100"), std::string::npos) << why;
  EXPECT_EQ(QvLabelFileBytes(), hundred);
}

// A whole file of more items than a label holds is told the limit (message
// 31), through every road that opens it; the same file cut short anywhere
// is damaged (message 130). Neither changes the open label.
TEST_F(LabelFile, AWholeFileOfMoreItemsIsToldTheLimit) {
  labelBack.labelWidth = labelBack.sheetWidth = 3000;
  labelBack.labelHeight = labelBack.sheetHeight = 2400;
  line = 1;
  const int more = kMaxLabelItems + 1;
  for (int n = 0; n < more - 1; ++n) Add(kItemRect, {short(n), short(n), short(n + 20), short(n + 30)});
  // An item past the hundredth carries its blocks too: a text and its name
  // tags.
  const Bytes hundred = QvLabelFileBytes();
  killLabelItems();
  labelBack.labelWidth = labelBack.sheetWidth = 3000;
  labelBack.labelHeight = labelBack.sheetHeight = 2400;
  Add(kItemText, {0, 0, 20, 30});
  Attach(0, TextBlock("beyond"));
  const Bytes one = QvLabelFileBytes();
  killLabelItems();
  // The hundred records and the text item's; its text (they have none); the
  // import name and their name tags; its name tags.
  const long head = kLabelHeadSize, record = long(sizeof(LabelItem)), text = 4 + 6;
  Bytes whole(hundred.begin(), hundred.begin() + head + 100 * record);
  whole.insert(whole.end(), one.begin() + head, one.begin() + head + record + text);
  whole.insert(whole.end(), hundred.begin() + head + 100 * record, hundred.end());
  whole.insert(whole.end(), one.begin() + head + record + text + 4, one.end());
  const int16_t topItem = int16_t(more - 1);
  std::memcpy(whole.data() + offsetof(LabelLayout, topItem), &topItem, sizeof topItem);

  std::string why;
  EXPECT_FALSE(QvLoadLabelFileBytes(whole, &why));
  EXPECT_TRUE(QvLabelFileOverLimit()) << why;
  EXPECT_EQ(labelBack.topItem, -1);  // the open label (none) stays

  const std::string dir = qvtest::ScratchDir("labelfile-over-the-limit");
  struct Case {
    std::string name;
    Bytes bytes;
    short message;
  } cases[] = {
      {"whole", whole, kMsgLabelItemsUsedUp},
      {"cut in the last item", Bytes(whole.begin(), whole.begin() + head + 100 * record + 50), kMsgLabelFileDamaged},
      {"cut in its text", Bytes(whole.begin(), whole.begin() + head + 101 * record + 6), kMsgLabelFileDamaged},
      {"cut in its name tags", Bytes(whole.begin(), whole.end() - 13), kMsgLabelFileDamaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes before = QvLabelFileBytes();
    for (const char* name : {"/more.lbl", "/more"}) {  // a plain name is looked into
      WriteBytes(dir + name, c.bytes);
      EXPECT_EQ(QvIsLabelFile(dir + name), c.message == kMsgLabelItemsUsedUp);
      qvtest::CaptureMessages();
      SetPath(dir + name);
      EXPECT_EQ(loadObjects(0), 0);
      ASSERT_EQ(qvtest::Messages().size(), 1u) << qvtest::MessagesAsWritten();
      EXPECT_EQ(qvtest::Messages()[0].number, c.message);
      if (c.message == kMsgLabelItemsUsedUp) {
        EXPECT_NE(qvtest::Messages()[0].text.find("101 items"), std::string::npos) << qvtest::Messages()[0].text;
      }
      EXPECT_EQ(QvLabelFileBytes(), before);
    }
  }
}

// A label saved in each measurement unit opens in that unit again.
TEST_F(LabelFile, EachUnitComesBackAsSaved) {
  const std::string dir = qvtest::ScratchDir("labelfile-units");
  labelBack.labelWidth = 2000;
  labelBack.labelHeight = 1000;
  for (const int unit : {kMeasInch, kMeasCm, kMeasMm, kMeasPoint, kMeas812}) {
    SCOPED_TRACE(unit);
    SetPath(dir + "/unit" + std::to_string(unit) + ".lbl");
    gMeasType = unit;
    ASSERT_EQ(saveObjects(0), 1);
    gMeasType = unit == kMeasMm ? kMeasInch : kMeasMm;
    ASSERT_EQ(loadObjects(0), 1);
    EXPECT_EQ(gMeasType, unit);
    EXPECT_EQ(labelDesc.measType, unit);
  }
  EXPECT_TRUE(qvtest::Messages().empty());
}

// Fixtures made by hand: an old file (sheet record of 52 bytes, lengths in
// 1/72 inch, an oval label 96 points wide, items of 2128 bytes and no name
// tags) and a file written on a big-endian machine.
TEST_F(LabelFile, OlderVersionAndOtherByteOrder) {
  const std::string dir = std::string(QV_FIXTURES) + "/label/";
  std::string why;

  ASSERT_TRUE(QvLoadLabelFileBytes(ReadBytes(dir + "old-version.lbl"), &why)) << why;
  EXPECT_EQ(labelBack.labelWidth, 9600);
  EXPECT_EQ(labelBack.labelHeight, 4800);
  EXPECT_EQ(labelBack.leftMargin, 1620);
  EXPECT_EQ(labelBack.hGap, 100);
  EXPECT_EQ(labelBack.across, 2);
  EXPECT_EQ(labelBack.shapeFlags, 0x0102);
  EXPECT_EQ(labelBack.sheetWidth, 9600);  // no sheet size: the label's
  EXPECT_EQ(labelBack.sheetHeight, 4800);
  EXPECT_EQ(labelDesc.zoom, 100);
  EXPECT_EQ(labelDesc.originX, 32);
  EXPECT_EQ(gMeasType, kMeasCm);
  ASSERT_EQ(labelBack.topItem, 1);
  EXPECT_EQ(Item(0)->iteTyp, kItemBarcode);
  EXPECT_STREQ(Item(0)->chMainCode, "590123412345");
  EXPECT_EQ(Item(0)->Siz, 100);
  EXPECT_EQ(Item(1)->iteTyp, kItemText);
  EXPECT_EQ(std::string(*QvHandleOfRef(Item(1)->externalH)), "Old");
  EXPECT_EQ(Item(1)->tagH, 0u);
  EXPECT_EQ(QvLabelFirstRecord(), 1);  // files of before hold none
  getItemData(0);
  EXPECT_EQ(Siz, 100);
  EXPECT_EQ(Hei, 20);

  ASSERT_TRUE(QvLoadLabelFileBytes(ReadBytes(dir + "big-endian.lbl"), &why)) << why;
  EXPECT_EQ(labelBack.across, 2 + 1280 * 1);  // an extra gutter after column 1
  EXPECT_EQ(labelBack.down, 3);
  EXPECT_EQ(labelBack.labelWidth, 2880);
  EXPECT_EQ(labelBack.labelHeight, 1440);
  EXPECT_EQ(labelBack.topMargin, 360);
  EXPECT_EQ(labelBack.sheetWidth, 5952);
  EXPECT_EQ(labelBack.sheetHeight, 8419);
  EXPECT_EQ(labelBack.backRed, 0xFFFF);
  EXPECT_EQ(labelDesc.zoom, 150);
  EXPECT_EQ(gMeasType, kMeasInch);
  ASSERT_EQ(labelBack.topItem, 1);
  EXPECT_EQ(Item(0)->iteTyp, kItemBarcode);
  EXPECT_EQ(Item(0)->itRect.left, 12);
  EXPECT_EQ(Item(0)->itRect.right, 200);
  EXPECT_EQ(Item(0)->code, kCodeCode128);
  EXPECT_EQ(Item(0)->Siz, 12550);
  EXPECT_EQ(Item(0)->len1, 6);
  EXPECT_STREQ(Item(0)->chMainCode, "ABC123");
  EXPECT_EQ(Item(1)->iteTyp, kItemPicture);
  Handle pic = QvHandleOfRef(Item(1)->externalH);
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(GetHandleSize(pic), 6);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(impoFile) + 1, impoFile[0]), "in.csv");
  Handle tag = QvHandleOfRef(Item(0)->tagH);
  ASSERT_NE(tag, nullptr);
  EXPECT_STREQ(*tag, "<<GTML>>\r<<Item>>\rBig<<\\Item>>\r");
  EXPECT_EQ(QvLabelFirstRecord(), 1);
}

// A label's First record of its import file is kept in its file (the view
// record's two spare words, so past 65535 too) and comes back with it, shown
// in the import panel; it is a change of the label like any other.
TEST_F(LabelFile, TheFirstRecordIsKeptWithTheLabelAndIsAChangeOfIt) {
  for (const int first : {1, 2, 70000}) {
    SCOPED_TRACE(first);
    initLabelItems();
    labelBack.labelWidth = 2000;
    labelBack.labelHeight = 1000;
    QvSetLabelFirstRecord(first);
    const Bytes saved = QvLabelFileBytes();
    QvSetLabelFirstRecord(5);
    std::string why;
    ASSERT_TRUE(QvLoadLabelFileBytes(saved, &why)) << why;
    EXPECT_EQ(QvLabelFirstRecord(), first);
    EXPECT_EQ(QvImportFirstRecord(), first);
    EXPECT_EQ(std::string(QvPanelFieldText(kPanelImport, kImpFirst)), std::to_string(first));
    QvLabelKeptAsIs();
    QvSetLabelFirstRecord(first + 1);
    EXPECT_TRUE(QvLabelEdited());
    QvSetLabelFirstRecord(first);
    EXPECT_FALSE(QvLabelEdited());
  }
}

// Damaged files: cut at every boundary between records and blocks, counts
// beyond the store, lengths past the end, texts without an end. Each is
// refused with message 130 and the open document stays as it was.
TEST_F(LabelFile, DamagedFilesChangeNothing) {
  MakeEveryKind();
  const Bytes good = QvLabelFileBytes();
  // Boundaries: the sheet record's parts, the head, each item, each
  // attachment block, the import name, each name-tag block.
  std::vector<size_t> cuts = {0, 20, 52, 60, 80, 200, kLabelHeadSize};
  const int items = labelBack.topItem + 1;
  size_t at = kLabelHeadSize;
  for (int n = 0; n < items; ++n) cuts.push_back(at += sizeof(LabelItem));
  for (int n = 0; n < items; ++n) {
    const int kind = Item(n)->iteTyp;
    if (kind == kItemText) cuts.push_back(at += 4 + 10);
    if ((kind == kItemPicture && Item(n)->Hei != kPictLinkedFile) || kind == kItemBackground) {
      cuts.push_back(at + 2);
      cuts.push_back(at += 4 + size_t(GetHandleSize(QvHandleOfRef(Item(n)->externalH))));
    }
  }
  cuts.push_back(at += 4 + 9);  // the import name
  for (size_t i = 0; i < size_t(items) * 4; ++i) {
    int32_t n;
    std::memcpy(&n, good.data() + at, 4);
    cuts.push_back(at += 4 + size_t(__builtin_bswap32(uint32_t(n))));
  }
  ASSERT_EQ(at, good.size());
  cuts.pop_back();

  struct Damage {
    std::string name;
    Bytes bytes;
  };
  std::vector<Damage> damages;
  for (size_t cut : cuts) damages.push_back({"cut at " + std::to_string(cut), Bytes(good.begin(), good.begin() + long(cut))});
  auto patched = [&](const std::string& name, size_t offset, Bytes with) {
    Bytes b = good;
    std::copy(with.begin(), with.end(), b.begin() + long(offset));
    damages.push_back({name, b});
  };
  const size_t topItem = offsetof(LabelLayout, topItem);
  patched("101 items", topItem, {100, 0});
  patched("32767 items", topItem, {0xFF, 0x7F});
  patched("-5 items", topItem, {0xFB, 0xFF});
  const size_t backgroundPicture = kLabelHeadSize + size_t(items) * sizeof(LabelItem);
  const size_t firstText = backgroundPicture + 4 + size_t(GetHandleSize(QvHandleOfRef(Item(0)->externalH)));
  patched("background picture past the end", backgroundPicture, {0xFF, 0xFF, 0, 0});
  patched("text block past the end", firstText, {0x7F, 0, 0, 0});
  patched("text block just past the end", firstText, {0, 0, 0, 15});
  const size_t picture = firstText + 14;
  patched("picture past the end", picture, {0xFF, 0xFF, 0xFF, 0x7F});
  patched("picture of 4 GB", picture, {0xFF, 0xFF, 0xFF, 0xFF});
  const size_t name = picture + 4 + size_t(GetHandleSize(QvHandleOfRef(Item(12)->externalH)));
  patched("import name past the end", name, {0x10, 0, 0, 0});
  patched("import name's count beyond its bytes", name + 4, {40});
  patched("import name's count one more than its bytes", name + 4, {9});
  patched("name tag past the end", name + 13, {0, 0x10, 0, 0});
  patched("negative name tag", name + 13, {0xFF, 0xFF, 0xFF, 0xF0});
  patched("text without an end", kLabelHeadSize + offsetof(LabelItem, chAddCode), Bytes(kItemTextSize, 'x'));
  patched("code type 99", kLabelHeadSize + offsetof(LabelItem, code), {99, 0});
  Bytes otherOrder = good;  // labels across as a big-endian machine writes 2, and 101 items
  std::copy_n(Bytes{0, 0, 0, 2}.begin(), 4, otherOrder.begin() + offsetof(LabelLayout, across));
  std::copy_n(Bytes{0, 100}.begin(), 2, otherOrder.begin() + long(topItem));
  damages.push_back({"other byte order, 101 items", otherOrder});

  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    std::string why;
    EXPECT_FALSE(QvLoadLabelFileBytes(d.bytes, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(QvLabelFileBytes(), good);
  }

  // Through the file: message 130, and nothing changed, the path included.
  const std::string dir = qvtest::ScratchDir("labelfile-damaged");
  WriteBytes(dir + "/cut.lbl", Bytes(good.begin(), good.begin() + 300));
  SetPath(dir + "/cut.lbl");
  EXPECT_EQ(loadObjects(0), 0);
  ASSERT_EQ(qvtest::Messages().size(), 1u);
  EXPECT_EQ(qvtest::Messages()[0].number, kMsgLabelFileDamaged);
  EXPECT_EQ(QvLabelFileBytes(), good);
}

// A save goes to a temporary file that replaces the old one only when every
// write succeeded; a failed save leaves the old file and says so.
TEST_F(LabelFile, SaveReplacesOnlyWhenWhollyWritten) {
  const std::string dir = qvtest::ScratchDir("labelfile-save");
  const std::string path = dir + "/sheet.lbl";
  MakeEveryKind();
  SetPath(path);
  ASSERT_EQ(saveObjects(0), 1);
  const Bytes first = ReadBytes(path);
  EXPECT_EQ(first, QvLabelFileBytes());

  Barcode(kCodeEAN13, "400638133393");
  Add(kItemBarcode, {10, 200, 60, 290});
  int result = 0;
  qvtest::WithFileSizeLimit(long(first.size()), [&] { result = saveObjects(0); });
  EXPECT_EQ(result, -1);
  ASSERT_EQ(qvtest::Messages().size(), 1u);
  EXPECT_EQ(qvtest::Messages()[0].number, kMsgLabelFileNotSaved);
  EXPECT_EQ(ReadBytes(path), first);
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);  // no temporary file left behind

  // Saved again and read back through the path: the new document.
  ASSERT_EQ(saveObjects(0), 1);
  const Bytes second = QvLabelFileBytes();
  killLabelItems();
  EXPECT_EQ(loadObjects(0), 1);
  const Bytes loaded = QvLabelFileBytes();
  EXPECT_TRUE(loaded == second) << Keep("second.lbl", std::string(second.begin(), second.end()))
                                << Keep("loaded.lbl", std::string(loaded.begin(), loaded.end()));
  EXPECT_EQ(labelBack.topItem, 14);
}

// The panel's answer for the tests below: what it shows is the folder
// given, and the name or path typed in its name field, then OK.
std::string gPanelFolder, gTyped;
void TypeAndOk(QvFilePanel* panel) {
  panel->GoTo(gPanelFolder);
  panel->SetName(gTyped);
  panel->Confirm();
}

// A name typed in the save panel without an extension is saved with ".lbl",
// in a folder whose name holds a dot too, whichever form the path typed has
// (a name in the folder shown, a path below it, a whole path, one from the
// home folder); a name with an extension keeps it, and the layout text
// (Option held) takes the name as typed.
TEST_F(LabelFile, APlainNameTypedInTheSavePanelGetsTheLabelExtension) {
  QvSetFilePanelHooks(TypeAndOk, [] { return false; });
  const std::string home = qvtest::ScratchDir("labelfile-plain-name");
  const std::string dir = home + "/my.labels";
  std::filesystem::create_directories(dir);
  qvtest::EnvironmentGuard environment({"HOME"});
  setenv("HOME", home.c_str(), 1);
  MakeEveryKind();
  const Bytes document = QvLabelFileBytes();
  const struct {
    const char* shown;  // the folder the panel shows, below home
    const char* typed;
    EventModifiers held;
    const char* written;  // below home
    bool label;
  } cases[] = {
      {"/my.labels", "shelf", 0, "/my.labels/shelf.lbl", true},
      {"", "my.labels/box", 0, "/my.labels/box.lbl", true},
      {"", "~/my.labels/tray", 0, "/my.labels/tray.lbl", true},
      {"/my.labels", "../my.labels/bin", 0, "/my.labels/bin.lbl", true},
      {"/my.labels", "shelf.v2", 0, "/my.labels/shelf.v2", true},
      {"/my.labels", "layout", optionKey, "/my.labels/layout", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    gPanelFolder = home + c.shown;
    gTyped = c.typed[0] == '~' || c.shown[0] ? c.typed : home + "/" + c.typed;
    QvHoldModifiers(c.held);
    EXPECT_EQ(saveObjects(1), 1);
    QvHoldModifiers(0);
    const std::string written = home + c.written;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(globFilS) + 1, globFilS[0]), written);
    EXPECT_EQ(QvIsLabelFile(written), c.label);
    if (c.label) {
      EXPECT_EQ(ReadBytes(written), document);
    }
  }
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"bin.lbl", "box.lbl", "layout", "shelf.lbl", "shelf.v2", "tray.lbl"}));
  EXPECT_TRUE(qvtest::Messages().empty());
}

// A save asks before it replaces a file, about the file it writes: a plain
// name whose label file is there asks (Return, Enter and Escape keep the file
// as it was and write nothing; Replace, Ctrl-R or Alt-R write it), and so
// does the full name; a plain name whose own file is there (its label file
// is not) asks nothing and writes the label file beside it; the layout
// text (Option held) asks about the name as typed. The question is asked
// from the panel (Save As, and Save of an untitled label) in a folder with a
// dot as anywhere.
TEST_F(LabelFile, ASaveAsksBeforeReplacingTheFileItWrites) {
  QvSetFilePanelHooks(TypeAndOk, [] { return false; });
  const std::string dir = qvtest::ScratchDir("labelfile-replace") + "/my.labels";
  std::filesystem::create_directories(dir);
  gPanelFolder = dir;
  MakeEveryKind();
  const Bytes document = QvLabelFileBytes();
  const Bytes old = {'o', 'l', 'd'};
  // A key that keeps the file is followed by Ctrl-R, which a question the
  // key did not answer would take.
  const auto key = [](unsigned char c, unsigned char code, EventModifiers m) {
    return [=] {
      QvPostKey(c, code, m);
      if (c != 'r') QvPostKey('r', 0x0F, cmdKey);
    };
  };
  const std::function<void()> none = [] {}, ret = key('\r', 0x24, 0), enter = key(3, 0x4C, 0),
                              escape = key(27, 0x35, 0), ctrlR = key('r', 0x0F, cmdKey),
                              altR = key('r', 0x0F, optionKey);
  const struct {
    const char* name;
    const char* there;  // the file there before, holding "old"
    const char* typed;
    EventModifiers held;
    std::function<void()> answer;  // posted before the save
    bool asked;
    const char* written;  // the file written; "" for none
  } cases[] = {
      {"plain name, Return keeps", "shelf.lbl", "shelf", 0, ret, true, ""},
      {"plain name, Enter keeps", "shelf.lbl", "shelf", 0, enter, true, ""},
      {"plain name, Escape keeps", "shelf.lbl", "shelf", 0, escape, true, ""},
      {"plain name, nobody answers: kept", "shelf.lbl", "shelf", 0, none, true, ""},
      {"plain name, Ctrl-R replaces", "shelf.lbl", "shelf", 0, ctrlR, true, "shelf.lbl"},
      {"full name, Return keeps", "shelf.lbl", "shelf.lbl", 0, ret, true, ""},
      {"full name, Alt-R replaces", "shelf.lbl", "shelf.lbl", 0, altR, true, "shelf.lbl"},
      {"the plain name's own file", "shelf", "shelf", 0, ret, false, "shelf.lbl"},
      {"layout text, Return keeps", "layout", "layout", optionKey, ret, true, ""},
      {"layout text, Ctrl-R replaces", "layout", "layout", optionKey, ctrlR, true, "layout"},
      {"layout text beside a label file", "layout.lbl", "layout", optionKey, ret, false, "layout"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const int mode : {1, 0}) {  // Save As; Save of an untitled label
      SCOPED_TRACE(mode == 1 ? "Save As" : "Save, untitled");
      for (const auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove(e.path());
      WriteBytes(dir + "/" + c.there, old);
      SetPath(mode == 1 ? dir + "/document.lbl" : "Untitled");
      QvResetEvents();
      c.answer();
      gTyped = c.typed;
      QvHoldModifiers(c.held);
      EXPECT_EQ(saveObjects(mode), *c.written ? 1 : 0);
      QvHoldModifiers(0);
      EventRecord left;
      EXPECT_EQ(!EventAvail(keyDownMask, &left), c.asked) << "the key posted was taken by a question, or left";
      if (std::string(c.written) != c.there) {
        EXPECT_EQ(ReadBytes(dir + "/" + c.there), old) << c.there << " changed";
      }
      if (*c.written) {
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(globFilS) + 1, globFilS[0]), dir + "/" + c.written);
        if (c.held == 0) {
          EXPECT_EQ(ReadBytes(dir + "/" + c.written), document);
        } else {
          EXPECT_NE(ReadBytes(dir + "/" + c.written), old);
        }
      } else {
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(globFilS) + 1, globFilS[0]),
                  mode == 1 ? dir + "/document.lbl" : "Untitled")
            << "the label is still the document it was";
      }
    }
  }
  QvResetEvents();
  EXPECT_TRUE(qvtest::Messages().empty());
}

// A run nobody can answer writes the name it proposes, as it always did,
// over a file of that name (the document's own file, Save As of it), but
// never a file only the label files' extension leads to: a label opened
// under a plain name and saved as by such a run keeps the label file of
// that name as it was and writes nothing.
TEST_F(LabelFile, ARunNobodyAnswersReplacesOnlyTheNameItProposes) {
  QvSetFilePanelHooks(TypeAndOk, [] { return true; });
  const std::string dir = qvtest::ScratchDir("labelfile-nobody") + "/my.labels";
  std::filesystem::create_directories(dir);
  MakeEveryKind();
  const Bytes document = QvLabelFileBytes();
  const Bytes old = {'o', 'l', 'd'};
  WriteBytes(dir + "/shelf", old);
  WriteBytes(dir + "/shelf.lbl", old);
  SetPath(dir + "/shelf");
  EXPECT_EQ(saveObjects(1), 0);
  EXPECT_EQ(ReadBytes(dir + "/shelf.lbl"), old);
  EXPECT_EQ(ReadBytes(dir + "/shelf"), old);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(globFilS) + 1, globFilS[0]), dir + "/shelf");

  SetPath(dir + "/shelf.lbl");
  EXPECT_EQ(saveObjects(1), 1);
  EXPECT_EQ(ReadBytes(dir + "/shelf.lbl"), document);
  EXPECT_TRUE(qvtest::Messages().empty());
}

// Saving and loading show the gauge with its title, advance it item by item
// and close it at the end, also when the save or the load fails.
TEST_F(LabelFile, GaugeShownWhileSavingAndLoadingAndClosedAfterwards) {
  const std::string dir = qvtest::ScratchDir("labelfile-gauge");
  MakeEveryKind();
  const Bytes document = QvLabelFileBytes();
  WriteBytes(dir + "/cut.lbl", Bytes(document.begin(), document.begin() + 300));
  struct Case {
    const char* name;
    std::function<int()> run;
    int result;
    const char* title;
    short barEnd;  // where the bar stopped: 228 is full
  };
  const Case cases[] = {
      {"save", [&] { SetPath(dir + "/sheet.lbl"); return saveObjects(0); }, 1, "Saving Objects to File", 228},
      {"failed save",
       [&] {
         int result = 0;
         SetPath(dir + "/sheet.lbl");
         qvtest::WithFileSizeLimit(300, [&] { result = saveObjects(0); });
         return result;
       },
       -1, "Saving Objects to File", 228},
      {"load", [&] { SetPath(dir + "/sheet.lbl"); return loadObjects(0); }, 1, "Loading Objects from File", 228},
      {"missing file", [&] { SetPath(dir + "/none.lbl"); return loadObjects(0); }, 0, "Loading Objects from File", 0},
      {"damaged file", [&] { SetPath(dir + "/cut.lbl"); return loadObjects(0); }, 0, "Loading Objects from File", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const long shown = QvGaugeHistory().shown;
    const int windows = QvWindowCount();
    EXPECT_EQ(c.run(), c.result);
    EXPECT_EQ(QvGaugeHistory().shown, shown + 1);
    const unsigned char* title = QvGaugeHistory().title;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(title + 1), title[0]), c.title);
    EXPECT_EQ(QvGaugeHistory().barEnd, c.barEnd);
    EXPECT_EQ(Gauge, nullptr);
    EXPECT_EQ(QvWindowCount(), windows);
  }
  EXPECT_EQ(QvLabelFileBytes(), document);
}

// The text helpers of the label file: trailing blanks and tabs go, and
// only they; the count says how many.
TEST(LabelFileText, TrimRemovesTrailingBlanksAndTabs) {
  const struct {
    const char* text;
    const char* left;
    int removed;
  } kCases[] = {{"Item 1 \t \t", "Item 1", 4}, {"a b", "a b", 0}, {" \t ", "", 3}, {"", "", 0}, {"\tx", "\tx", 0}};
  for (const auto& c : kCases) {
    char text[32];
    std::snprintf(text, sizeof text, "%s", c.text);
    EXPECT_EQ(trim(text), c.removed) << c.text;
    EXPECT_STREQ(text, c.left) << c.text;
  }
}

}  // namespace
