// Output files: names, type and creator, the picture resource, PICT and
// UTF-16 contents, folders that cannot be written, names a script gives,
// and the PostScript-to-PDF conversion.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <string>
#include <vector>

#include "BatchKit.h"
#include "toolbox/Launch.h"
#include "toolbox/Drawing.h"
#include "toolbox/Scrap.h"
#include "toolbox/Windows.h"

using namespace batchtest;

namespace {

std::string Hex(const std::string& bytes) {
  std::string out;
  char b[4];
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, "%02X ", c);
    out += b;
  }
  if (!out.empty()) out.pop_back();
  return out;
}

// An extended attribute of a file; "unsupported" where the file system keeps none.
std::string Attribute(const std::string& path, const char* name) {
  std::vector<char> value(1 << 16);
  const ssize_t n = getxattr(path.c_str(), name, value.data(), value.size());
  if (n < 0) return errno == ENOTSUP ? "unsupported" : "";
  return std::string(value.data(), static_cast<size_t>(n));
}

void SetElements(const std::string& bytes) {
  std::memcpy(chNum, bytes.data(), bytes.size());
  cu_len = static_cast<int>(bytes.size());
}

// A picture of a filled rectangle, recorded in a port of its own.
PicHandle RecordPicture(GrafPort* port) {
  const Rect frame = {0, 0, 40, 60};
  EXPECT_TRUE(QvOpenPort(port, frame));
  SetPort(port);
  PicHandle pic = OpenPicture(&frame);
  const Rect bar = {5, 10, 35, 20};
  PaintRect(&bar);
  ClosePicture();
  return pic;
}

}  // namespace

TEST_F(BatchTest, Utf16TextOutput) {
  ill = kIllUnicodeText;
  std::strcpy(title, "u");
  SetElements("A\r");
  ASSERT_EQ(SetUpFiles(0), 1);
  EXPECT_EQ(Hex(ReadFile(folder + "/u.TXT")), "FE FF 00 41 00 0D 00 0A");
  SetElements("\xA5\xDB\xF3\xF0");
  ASSERT_EQ(SetUpFiles(0), 1);
  EXPECT_EQ(Hex(ReadFile(folder + "/u.TXT")), "FE FF 20 22 20 AC 00 DB F8 FF");
  // A whole element string of carriage returns: four bytes each, written in
  // pieces.
  SetElements(std::string(kElementSize, '\r'));
  ASSERT_EQ(SetUpFiles(0), 1);
  const std::string big = ReadFile(folder + "/u.TXT");
  ASSERT_EQ(big.size(), 2 + 4 * size_t(kElementSize));
  EXPECT_EQ(Hex(big.substr(big.size() - 4)), "00 0D 00 0A");
  EXPECT_TRUE(qvtest::Messages().empty()) << MessageTexts();
}

// The element string converted in place: UTF-8 by Apple's Mac OS Roman
// table, the same as iconv's MACINTOSH for every byte but two where glibc
// keeps an older reading: 0xC6, the increment sign U+2206 (glibc: the Greek
// capital delta U+0394), and 0xF0, the Apple logo, which has no character
// (Apple's table: U+F8FF, glibc's: U+E01E); UTF-16 as the text output writes
// it; and what would not fit the element string left as it was.
TEST_F(BatchTest, ElementStringBecomesUnicodeInPlace) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += char(b);
  iconv_t cd = iconv_open("UTF-8", "MACINTOSH");
  ASSERT_NE(cd, iconv_t(-1));
  std::string in = all, out(4 * all.size(), '\0');
  char* inp = in.data();
  char* outp = out.data();
  size_t inLeft = in.size(), outLeft = out.size();
  ASSERT_NE(iconv(cd, &inp, &inLeft, &outp, &outLeft), size_t(-1));
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  for (const auto& [glibc, apple] : {std::pair<std::string, std::string>{"\xCE\x94", "\xE2\x88\x86"},
                                      {"\xEE\x80\x9E", "\xEF\xA3\xBF"}}) {
    ASSERT_NE(out.find(glibc), std::string::npos);
    out.replace(out.find(glibc), glibc.size(), apple);
  }
  SetElements(all);
  ASSERT_EQ(MACtoUTF8(), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(chNum), size_t(cu_len)), "\xEF\xBB\xBF" + out);

  struct Case {
    const char* name;
    std::string elements;
    int (*convert)();
    int done;
    std::string hex;  // the element string afterwards
  };
  const Case cases[] = {
      {"utf-8 keeps the return", "A\r", MACtoUTF8, 1, "EF BB BF 41 0D"},
      {"utf-16", "A\r", MACtoMacRomanUnicode, 1, "FE FF 00 41 00 0D 00 0A"},
      {"utf-16 too long", std::string(kElementSize / 4, '\r'), MACtoMacRomanUnicode, 0, ""},
      {"utf-8 too long", std::string(kElementSize / 2, '\xA5'), MACtoUTF8, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetElements(c.elements);
    EXPECT_EQ(c.convert(), c.done);
    const std::string now(reinterpret_cast<char*>(chNum), size_t(cu_len));
    if (c.done) {
      EXPECT_EQ(Hex(now), c.hex);
      EXPECT_EQ(chNum[cu_len], 0);
    } else {
      EXPECT_EQ(now, c.elements);
    }
  }
}

TEST_F(BatchTest, MadeNames) {
  struct Case {
    const char* what;
    int type;
    int humanText;
    const char* typed;   // chMainCode2
    const char* itemData;  // item 0's data, for the matrix codes
    int withType;        // 0: appID set
    int extension;
    int kind;
    int flavour;
    std::string expected;
  } cases[] = {
      {"reserved characters", kCodeCode128, 0, "a:b/c#d e", "", 0, 0, kOutText, 0, "a-b-c-d-e"},
      {"escapes and control characters", kCodeCode128, 0, "ab\\Fcd\x01xe", "", 0, 0, kOutText, 0, "abcde"},
      {"a blank keeps the character after it", kCodeCode128, 0, "A B C D", "", 1, 0, kOutText, 0,
       "Code-128-A-B-C-D"},
      {"blanks beside an escape", kCodeCode128, 0, "a \\Fb \x1D c ", "", 0, 0, kOutText, 0, "a-b-c"},
      {"leading dot", kCodeCode128, 0, "..x", "", 0, 0, kOutText, 0, "-.x"},
      {"PDF extension", kCodeCode128, 0, "abc", "", 0, 1, kOutEps, kIllPdf, "abc.PDF"},
      {"EPS extension", kCodeCode128, 0, "abc", "", 0, 1, kOutEps, kIllAi88, "abc.EPS"},
      {"text file: none", kCodeCode128, 0, "abc", "", 0, 1, kOutTextFile, 0, "abc"},
      {"the whole code text kept", kCodeCode128, 0, "0123456789012345678901234567890123456789", "", 0, 1, kOutPict,
       0, "0123456789012345678901234567890123456789.PIC"},
      {"awkward characters", kCodeCode128, 0, "a?b*c", "", 0, 0, kOutText, 0, "a-b-c"},
      {"matrix text: item 0's data, blanks kept", kCodeQRCode, 1, "typed", "HELLO WORLD\v\v", 1, 0, kOutText, 0,
       "QRCode-HELLO WORLD"},
      {"matrix text: no separator to follow", kCodeDataMatrix, 1, "typed", "A#B C", 1, 0, kOutText, 0,
       "Datamatrix-A#B C"},
      {"matrix text: what a path would take", kCodeQRCode, 1, "typed", "https://example.com/q?id=42\vP\vS", 0, 0,
       kOutText, 0, "https---example.com-q-id=42"},
      {"matrix without text: named as with it", kCodeQRCode, 0, "HELLO WORLD", "HELLO WORLD\v\v", 1, 0, kOutText, 0,
       "QRCode-HELLO WORLD"},
      {"type name", kCodeCode128, 0, "abc", "", 1, 0, kOutText, 0, "Code-128-abc"},
      {"UPC-E: the number before expansion", kCodeUPCE, 0, "0123456", "", 0, 0, kOutText, 0, "01234565"},
  };
  fileDia = 3;  // a folder of the settings': the extension as fileTyp says
  for (const Case& c : cases) {
    code = c.type;
    variation1 = c.type == kCodeUPCE ? 1 : 0;
    std::strcpy(chMainCode4, c.type == kCodeUPCE ? "01234565" : "");
    human = c.humanText;
    GetCodeActualText();
    if (c.type == kCodeCode128) std::strcpy(TeF, "Code 128");
    std::snprintf(chMainCode2, kMainCodeSize, "%s", c.typed);
    std::snprintf(chMainCode, kMainCodeSize, "%s", c.typed);
    len1 = len11 = static_cast<int>(std::strlen(c.typed));
    std::snprintf(QvLabelItem(labelParts[0])->chMainCode, kItemTextSize, "%s", c.itemData);
    appID = c.withType ? 0 : 1;
    fileTyp = c.extension;
    tool = c.kind;
    ill = c.flavour;
    title[0] = 0;
    EXPECT_EQ(QvOutputBaseName(), c.expected) << c.what;
  }
  // A name the user places (naming mode 0) carries the kind's extension
  // whatever fileTyp says.
  fileDia = 0;
  fileTyp = 0;
  code = kCodeCode128;
  variation1 = 0;
  appID = 1;
  std::strcpy(chMainCode2, "a b");
  std::strcpy(chMainCode, "a b");
  len1 = len11 = 3;
  tool = kOutEps;
  ill = kIllAi5;
  EXPECT_EQ(QvOutputBaseName(), "a-b.EPS");
  // Placing: the fixed name in the current folder, and the script's path.
  fileDia = 2;
  std::string path;
  ASSERT_EQ(NewFile(&path), 1);
  EXPECT_EQ(path, QvCurrentFolder() + "/DefaultBarcode");
  fileDia = 4;
  std::snprintf(reinterpret_cast<char*>(globFolS), sizeof globFolS, "/tmp/exact name");
  ASSERT_EQ(NewFile(&path), 1);
  EXPECT_EQ(path, "/tmp/exact name");
}

TEST_F(BatchTest, TypeCreatorAndPictureResource) {
  struct Case {
    int kind;
    int flavour;
    int post;
    const char* info;
  } cases[] = {
      {kOutPict, 0, 0, "PICTQVLT"},         {kOutText, 0, 0, "TEXTQVLT"},        {kOutEps, kIllPdf, 0, "PDF     "},
      {kOutEps, kIllAi88, kPostPlainPs, "TEXTQVLT"}, {kOutEps, kIllType3, 0, "TEXTQVLT"}, {kOutEps, kIllAi88, 0, "EPSFART5"},
      {kOutEpsPcPreview, 0, 0, "EPSPART5"}, {kOutTiff, 0, 0, "TIFFQVLT"},        {kOutBmp72, 0, 0, " BMPQVLT"},
      {kOutTextFile, 0, 0, "TEXTQVLT"},
  };
  for (const Case& c : cases) {
    tool = c.kind;
    ill = c.flavour;
    purePost = c.post;
    OSType type, creator;
    QvOutputFileType(&type, &creator);
    char info[9];
    for (int i = 0; i < 4; ++i) {
      info[i] = static_cast<char>(type >> (24 - 8 * i));
      info[4 + i] = static_cast<char>(creator >> (24 - 8 * i));
    }
    info[8] = 0;
    EXPECT_STREQ(info, c.info) << c.kind << " " << c.flavour;
  }

  // A written file carries its type and creator; an EPS file the picture as
  // resource 'PICT' 256.
  tool = kOutText;
  ill = 0;
  std::strcpy(title, "t");
  SetElements("xyz");
  ASSERT_EQ(SetUpFiles(0), 1);
  const std::string info = Attribute(folder + "/t.TXT", "user.com.apple.FinderInfo");
  ASSERT_NE(info, "unsupported") << "the file system of " << folder << " keeps no extended attributes";
  EXPECT_EQ(info.substr(0, 8), "TEXTQVLT");
  EXPECT_EQ(info.size(), 32u);
  struct stat st;
  ASSERT_EQ(stat((folder + "/t.TXT").c_str(), &st), 0);
  EXPECT_NE(st.st_mode & 0044, 0u) << "an ordinary file's permissions";

  GrafPort port;
  Pict = RecordPicture(&port);
  const std::vector<uint8_t> picture = QvPictBytes(Pict);
  tool = kOutEps;
  short file = 0;
  ASSERT_EQ(CreateFile(folder + "/r.EPS", &file), 1);
  EXPECT_EQ(Pict, nullptr);  // handed over to the resource
  ASSERT_TRUE(QvFinishOutputFile(file));
  const std::string fork = Attribute(folder + "/r.EPS", "user.com.apple.ResourceFork");
  ASSERT_GT(fork.size(), 256u + 4u + picture.size());
  auto be32 = [&](size_t at) {
    return uint32_t(uint8_t(fork[at])) << 24 | uint32_t(uint8_t(fork[at + 1])) << 16 |
           uint32_t(uint8_t(fork[at + 2])) << 8 | uint32_t(uint8_t(fork[at + 3]));
  };
  const uint32_t dataAt = be32(0), mapAt = be32(4);
  EXPECT_EQ(be32(dataAt), picture.size());
  EXPECT_EQ(fork.compare(dataAt + 4, picture.size(), std::string(picture.begin(), picture.end())), 0);
  EXPECT_EQ(fork.substr(mapAt + 30, 4), "PICT");
  EXPECT_EQ(be32(mapAt + 38) >> 16, 256u);
  QvClosePort(&port);
}

TEST_F(BatchTest, PictOutputPlaysBack) {
  GrafPort port;
  Pict = RecordPicture(&port);
  const std::vector<uint8_t> picture = QvPictBytes(Pict);
  tool = kOutPict;
  std::strcpy(title, "p");
  const int written = QvOutputFilesWritten();
  ASSERT_EQ(SetUpFiles(0), 1);
  EXPECT_EQ(QvOutputFilesWritten(), written + 1);
  EXPECT_EQ(Pict, nullptr);
  const std::string bytes = ReadFile(folder + "/p.PIC");
  ASSERT_EQ(bytes.size(), 512 + picture.size());
  EXPECT_EQ(bytes.substr(0, 512), std::string(512, '\0'));
  PicHandle back = QvReadPictFile((folder + "/p.PIC").c_str());
  ASSERT_NE(back, nullptr);
  Rect frame;
  QDGetPictureBounds(back, &frame);
  EXPECT_EQ(frame.right - frame.left, 60);
  EXPECT_EQ(frame.bottom - frame.top, 40);
  // Played into a clean port, the bar is where it was drawn.
  const Rect all = {0, 0, 40, 60};
  EraseRect(&all);
  DrawPicture(back, &all);
  RGBColor c;
  GetCPixel(15, 20, &c);
  EXPECT_EQ(c.red, 0);
  GetCPixel(40, 20, &c);
  EXPECT_EQ(c.red, 0xFFFF);
  KillPicture(back);
  QvClosePort(&port);

  // Without a recorded picture nothing is written, and the message says
  // so (the output kind itself exists).
  qvtest::CaptureMessages();
  std::strcpy(title, "q");
  EXPECT_EQ(SetUpFiles(0), 0);
  EXPECT_EQ(MessageNumbers(), std::vector<int>{kMsgNoPicture});
  EXPECT_EQ(QvOutputFilesWritten(), written + 1);
}

TEST_F(BatchTest, BmpKindsWriteAnEmptyFile) {
  // The BMP writer writes nothing: with or without a recorded picture the
  // file is there, empty, with its type and creator.
  for (int kind : {kOutBmp72, kOutBmp300}) {
    for (bool recorded : {true, false}) {
      SCOPED_TRACE(testing::Message() << kind << (recorded ? " with a picture" : " without"));
      GrafPort port;
      if (recorded) Pict = RecordPicture(&port);
      tool = kind;
      std::snprintf(title, sizeof title, "b%d%d", kind, int(recorded));
      const std::string path = folder + "/" + title + ".BMP";
      ASSERT_EQ(SetUpFiles(0), 1);
      EXPECT_EQ(Pict, nullptr);
      struct stat st;
      ASSERT_EQ(stat(path.c_str(), &st), 0);
      EXPECT_EQ(st.st_size, 0);
      EXPECT_EQ(Attribute(path, "user.com.apple.FinderInfo").substr(0, 8), " BMPQVLT");
      if (recorded) QvClosePort(&port);
    }
  }
  const Rect bounds{0, 0, 40, 60};
  BMPToFile(folder + "/none.BMP", nullptr, &bounds, 300);
  struct stat st;
  EXPECT_NE(stat((folder + "/none.BMP").c_str(), &st), 0) << "BMPToFile makes no file of its own";
  EXPECT_TRUE(MessageNumbers().empty());
}

TEST_F(BatchTest, UnwritableFolderIsReportedAndFailsAnUnattendedRun) {
  SetPrefixed(gfoldername, "/nonexistent-quorvel-folder/");
  std::strcpy(title, "t");
  SetElements("xyz");
  // The message box as an unattended run has it: standard error and a failure.
  QvDefaultMessageHooks();
  QvResetFailures();
  QvSetLaunchedWithArguments(true);
  const bool unattended = QvIsUnattended();
  testing::internal::CaptureStderr();
  EXPECT_EQ(SetUpFiles(0), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  QvSetLaunchedWithArguments(false);
  const int failures = QvFailureCount();
  QvResetFailures();
  EXPECT_NE(err.find("message 33"), std::string::npos) << err;
  if (!unattended) GTEST_SKIP() << "a display is present: the run is not unattended";
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(QvWindowCount(), 0);
}

// Save Output Without Asking writes into the folder Barcodes of the folder
// the program runs in, made at its first use; where its file cannot be made
// (a file named Barcodes stands in the way), message 33 names the file it
// tried, folder and all.
TEST_F(BatchTest, WithoutAskingIntoBarcodesOfTheCurrentFolder) {
  const std::filesystem::path kept = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  fileDia = 1;
  std::strcpy(title, "w");
  SetElements("xyz");
  ASSERT_FALSE(std::filesystem::exists(folder + "/Barcodes"));
  EXPECT_EQ(SetUpFiles(0), 1);
  EXPECT_EQ(ReadFile(folder + "/Barcodes/w.TXT"), "xyz");
  EXPECT_TRUE(MessageNumbers().empty());
  std::filesystem::remove_all(folder + "/Barcodes");
  ASSERT_TRUE(qvtest::WriteFile(folder + "/Barcodes", "in the way"));
  EXPECT_EQ(SetUpFiles(0), 0);
  ASSERT_EQ(MessageNumbers(), std::vector<int>{33});
  EXPECT_NE(qvtest::Messages()[0].text.find(folder + "/Barcodes/w.TXT"), std::string::npos)
      << qvtest::Messages()[0].text;
  EXPECT_EQ(ReadFile(folder + "/Barcodes"), "in the way");
  std::filesystem::current_path(kept);
}

TEST_F(BatchTest, ScriptNamesReplaceOnlyRegularFiles) {
  fileDia = 4;
  auto setPath = [](const std::string& p) {
    std::snprintf(reinterpret_cast<char*>(globFolS), sizeof globFolS, "%s", p.c_str());
  };
  SetElements("new");
  // A regular file is replaced once the new content is written.
  WriteFile(folder + "/old.txt", "old content");
  setPath(folder + "/old.txt");
  ASSERT_EQ(SetUpFiles(0), 1);
  EXPECT_EQ(ReadFile(folder + "/old.txt"), "new");
  // A folder, and a link, are left alone.
  std::filesystem::create_directories(folder + "/keep/inner");
  setPath(folder + "/keep");
  EXPECT_EQ(SetUpFiles(0), 0);
  EXPECT_TRUE(std::filesystem::is_directory(folder + "/keep/inner"));
  ASSERT_EQ(symlink("old.txt", (folder + "/link").c_str()), 0);
  setPath(folder + "/link");
  EXPECT_EQ(SetUpFiles(0), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(folder + "/link"));
  EXPECT_EQ(MessageNumbers(), (std::vector<int>{33, 33}));
  // A TIFF without a recorded picture touches nothing.
  tool = kOutTiff;
  setPath(folder + "/old.txt");
  EXPECT_EQ(SetUpFiles(0), 0);
  EXPECT_EQ(ReadFile(folder + "/old.txt"), "new");
  EXPECT_EQ(MessageNumbers(), (std::vector<int>{33, 33, kMsgNoPicture}));
  // No temporary files are left behind.
  for (const std::string& name : FilesIn(folder)) EXPECT_NE(name.rfind(".quorvel-", 0), 0u) << name;
}

TEST_F(BatchTest, OneRowOfTheElementString) {
  human = 4;
  std::strcpy(title, "r");
  SetElements("ab\rcd\rtext");
  outer2();
  EXPECT_EQ(ReadFile(folder + "/r.TXT"), "ab\r");
}

TEST_F(BatchTest, OutputCommandKeepsTheLabelLayout) {
  labelBack.labelWidth = 7200;
  labelBack.labelHeight = 3600;
  std::strcpy(title, "k");
  SetElements("abc");
  outer2();
  EXPECT_EQ(labelBack.labelWidth, 7200);
  EXPECT_EQ(ReadFile(folder + "/k.TXT"), "abc");
  EXPECT_EQ(cu_len, 0);
}

// A label of a code and a text after it, written as an EPS with the text's
// settings not the current ones: the document's settings comment tells the
// label's code, and the writer, which loads every item, leaves the current
// settings as they were.
TEST_F(BatchTest, ALabelsEpsTellsItsCodeAndLeavesTheSettings) {
  deleteAllItems(labelParts, &labelBack);
  labelBack.labelWidth = 2400;
  labelBack.labelHeight = 1000;
  qvtest::SetCodeText("590123412345");
  for (const int kind : {kItemBarcode, kItemText}) {
    ASSERT_EQ(addLabelItem(), 0);
    LabelItem* it = QvLabelItem(labelParts[labelBack.topItem]);
    it->iteTyp = int16_t(kind);
    setItemData(labelBack.topItem, 4);
    it->itRect = Rect{10, 10, 60, 120};
  }
  LabelItem* text = QvLabelItem(labelParts[1]);
  text->customTeSize = 12;
  text->line = 2;
  std::snprintf(text->fontBelow, sizeof text->fontBelow, "%cHelvetica", 9);
  // The settings as another code left them.
  code = kCodeCode128;
  GetCodeActualText();
  qvtest::SetCodeText("other");
  Siz = 150;
  customTeSize = 0;
  line = 0;
  const std::string name = TeF;
  Str255 font;
  std::memcpy(font, fontBelow, sizeof font);
  tool = kOutEps;
  ill = kIllAi88;
  std::strcpy(title, "l");
  outer2();
  EXPECT_EQ(MessageTexts(), "");
  const std::string eps = ReadFile(folder + "/l.EPS");
  const size_t at = eps.find("%%Options: "), end = eps.find('\r', at);
  ASSERT_NE(end, std::string::npos) << eps.substr(0, 400);
  EXPECT_EQ(eps.substr(at, end - at),
            "%%Options: {type:\"EAN-UCC 13\",size:\"100.000000\",height:\"8.000000\",bwr:\"0\","
            "data:\"590123412345\",colour:\"0 0 0 100\",spotname:\"\"}");
  EXPECT_NE(eps.find("%%Title: 590123412345\r"), std::string::npos);
  EXPECT_EQ(code, kCodeCode128);
  EXPECT_STREQ(TeF, name.c_str());
  EXPECT_STREQ(chMainCode2, "other");
  EXPECT_EQ(Siz, 150);
  EXPECT_EQ(customTeSize, 0);
  EXPECT_EQ(line, 0);
  EXPECT_EQ(std::memcmp(fontBelow, font, sizeof font), 0);
}

TEST_F(BatchTest, PostScriptToPdfWithAnArgumentVector) {
  // A folder whose name a shell would take apart, with a "%d" that
  // Ghostscript would take for a page number.
  const std::string odd = folder + "/a;b $(touch pwned) 'q' %d";
  std::filesystem::create_directories(odd);
  const std::string eps = odd + "/c.EPS";
  WriteFile(eps,
            "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 20 20\n0 0 moveto 20 0 lineto 20 20 lineto closepath fill\n"
            "showpage\n");
  ASSERT_EQ(access("/usr/bin/gs", X_OK), 0) << "Ghostscript (the Debian package ghostscript) is not installed";
  ASSERT_TRUE(QvConvertToPdf(eps, odd + "/c.pdf"));
  EXPECT_EQ(FilesIn(odd), (std::vector<std::string>{"c.EPS", "c.pdf"}));
  EXPECT_EQ(ReadFile(odd + "/c.pdf").substr(0, 5), "%PDF-");
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/pwned"));
  // A file that is no PostScript: the conversion fails.
  WriteFile(eps, "not postscript");
  EXPECT_FALSE(QvConvertToPdf(eps, odd + "/d.pdf"));
}

TEST_F(BatchTest, FailedWriteKeepsTheEarlierFile) {
  std::strcpy(title, "w");
  SetElements("first");
  ASSERT_EQ(SetUpFiles(0), 1);
  // Files may not grow past 100 bytes: the next, longer content fails.
  SetElements(std::string(1000, 'x'));
  int result = -1;
  qvtest::WithFileSizeLimit(100, [&] { result = SetUpFiles(0); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(MessageNumbers(), std::vector<int>{93});
  EXPECT_EQ(ReadFile(folder + "/w.TXT"), "first");
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"w.TXT"});
}

// Text to the clipboard: the element string, after the text above the code
// for the types that show one; one row only with human 4; message 41 when the
// output check box is off.
TEST_F(BatchTest, TextToClipboard) {
  tool = kOutText;
  outToFile = kToClipboard;
  auto clip = [] {
    Handle h = NewHandle(0);
    const long n = GetScrap(h, FOUR_CHAR_CODE("TEXT"), nullptr);
    std::string s = n > 0 ? std::string(*h, size_t(n)) : std::string();
    DisposeHandle(h);
    return s;
  };
  struct Case {
    const char* what;
    int type;
    int humanMode;
    int dialog;
    std::string expected;
    int message;
  } cases[] = {
      {"whole element string", kCodeCode128, 1, 1, "ab\rab\r12", 0},
      {"one row", kCodeCode128, 4, 1, "ab\r", 0},
      {"text above first", kCodeISBN, 1, 1, "HEAD\rab\rab\r12", 0},
      {"check box off", kCodeCode128, 1, 0, "ab\rab\r12", 41},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qvtest::CaptureMessages();
    ZeroScrap();
    code = c.type;
    human = c.humanMode;
    showDia = c.dialog;
    std::strcpy(chHeadCode, "HEAD");
    len3 = 4;
    SetElements("ab\rab\r12");
    outer2();
    EXPECT_EQ(clip(), c.expected);
    if (c.message) {
      ASSERT_EQ(qvtest::Messages().size(), 1u);
      EXPECT_EQ(qvtest::Messages()[0].number, c.message);
    } else {
      EXPECT_TRUE(qvtest::Messages().empty()) << MessageTexts();
    }
    // Nothing is written to a file.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
  }
}

// The PDF of a made name takes the place of a PostScript extension only:
// names that differ after a dot keep their own PDF.
TEST(OutputNames, PdfNameKeepsOtherDots) {
  const std::pair<const char*, const char*> cases[] = {
      {"LOT.1", "LOT.1.pdf"},   {"LOT.2", "LOT.2.pdf"}, {"plain.EPS", "plain.pdf"},
      {"x.pdf", "x.pdf"},       {"r.Epsf", "r.pdf"},     {"p.ps", "p.pdf"},
      {"report.txt", "report.txt.pdf"}, {"a.b/c", "a.b/c.pdf"},
  };
  for (const auto& [eps, pdf] : cases) EXPECT_EQ(QvPdfName(eps), pdf) << eps;
}

// The text file of a run is appended to where it stands: a link put in its
// place is not written through, and a line that cannot be written whole is
// taken back, so the lines before it stay.
TEST_F(BatchTest, RunTextFileAppendsOnlyToItself) {
  tool = kOutTextFile;
  background = 1;
  std::strcpy(title, "run");
  Hei = 10;
  SetElements("first");
  ASSERT_EQ(SaveTextToFile(0), 1);
  ASSERT_EQ(sameFile, 1);
  const std::string run = folder + "/run";
  ASSERT_EQ(ReadFile(run), "first\r");

  // A line of 1000 bytes where files may not grow past 100.
  SetElements(std::string(1000, 'x'));
  qvtest::WithFileSizeLimit(100, [] { SaveTextToFile(0); });
  EXPECT_EQ(ReadFile(run), "first\r");
  EXPECT_EQ(MessageNumbers(), std::vector<int>{93});

  // The file replaced by a link to a file elsewhere.
  WriteFile(folder + "/elsewhere", "elsewhere");
  std::filesystem::remove(run);
  ASSERT_EQ(symlink("elsewhere", run.c_str()), 0);
  SetElements("second");
  SaveTextToFile(0);
  EXPECT_EQ(ReadFile(folder + "/elsewhere"), "elsewhere");
  EXPECT_EQ(MessageNumbers(), (std::vector<int>{93, 93}));
  sameFile = 0;
  background = 0;
}
