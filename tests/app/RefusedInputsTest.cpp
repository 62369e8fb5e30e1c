// Inputs that cannot be used as written: each fails with its message, leaves
// the settings as they were and writes nothing; and a few encoder results
// checked against the symbologies (Code 39 check characters read back by a
// decoder, numeric Telepen against zint, PDF417's box against what Ghostscript
// finds painted). The script road and the readers run in-process; a process
// is started only for what is its own: the exit status and the arguments
// passed over after a failed one.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Defaults.h"
#include "app/EventHandlers.h"
#include "app/Scanner.h"
#include "app/ScriptStrings.h"
#include "codes/Codes.h"
#include "common/AppRun.h"
#include "common/Cups.h"
#include "common/Decode.h"
#include "common/Elements.h"
#include "common/Ghostscript.h"
#include "common/Messages.h"
#include "common/SheetFixture.h"
#include "common/TestKit.h"
#include "eps/Eps.h"
#include "label/ImportData.h"
#include "label/LabelFile.h"
#include "label/LabelItems.h"
#include "label/Units.h"
#include "render/Render.h"
#include "state/Shared.h"
#include "toolbox/Events.h"
#include "toolbox/Files.h"
#include "toolbox/HighLevelEvents.h"

using namespace qvtest;

namespace {

std::vector<int> MessageNumbers() {
  std::vector<int> numbers;
  for (const RaisedMessage& m : Messages()) numbers.push_back(m.number);
  return numbers;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

// An EPS header whose settings comment (the third "%%" comment) is the text.
std::string EpsWithComment(const std::string& comment) {
  return "%!PS-Adobe-3.0 EPSF-3.0\r%%BoundingBox: 0 0 100 50\r%%Creator: Quorvel\r%%Options: " + comment +
         "\r%%EndComments\r";
}

class RefusedInputs : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir_ = ScratchDir("refused-" + name);
    QvResetAppleEvents();
    InstallHandlers();
    // A test that would hang on a FIFO ends the binary instead.
    alarm(240);
  }
  void TearDown() override { alarm(0); }
  short Open(const std::string& path) {
    AppleEvent reply;
    return QvDispatchAppleEvent(TextEvent(kCoreEventClass, kAEOpenDocuments, path), &reply);
  }
  // A picture item (linked picture or placed EPS) whose file is no regular
  // file.
  struct NotRegular {
    const char* what;
    int source;
    std::string folder, name;
  };
  // A FIFO, a device and a folder.
  std::vector<NotRegular> NotRegularFiles() {
    const std::string fifo = dir_ + "/picture.png";
    EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    return {{"linked picture that is a FIFO", kPictLinkedFile, "", fifo},
            {"placed EPS that is /dev/zero", kPictRawBytes, "/dev", "zero"},
            {"placed EPS that is a folder", kPictRawBytes, dir_, ""}};
  }
  // Adds it to the label as a picture item in r.
  static void AddPictureItem(const NotRegular& c, Rect r) {
    ASSERT_EQ(addLabelItem(), 0);
    LabelItem* item = QvLabelItem(labelParts[labelBack.topItem]);
    item->iteTyp = kItemPicture;
    item->itRect = r;
    item->Hei = int16_t(c.source);
    std::memset(item->chMainCode, 0, sizeof item->chMainCode);
    std::memset(item->chAddCode, 0, sizeof item->chAddCode);
    if (c.source == kPictLinkedFile) {
      std::snprintf(item->chMainCode, sizeof item->chMainCode, "%s", c.name.c_str());
    } else {
      item->chAddCode[0] = char(c.folder.size());
      std::memcpy(item->chAddCode + 1, c.folder.data(), c.folder.size());
      item->chMainCode[0] = char(c.name.size());
      std::memcpy(item->chMainCode + 1, c.name.data(), c.name.size());
    }
  }
  std::string dir_;
};

// ---------------------------------------------------------------------------
// A reopened EPS: a settings comment that cannot be read, and values of a
// readable one that are refused.

TEST_F(RefusedInputs, ReopenedEpsWithAnUnreadableOrRefusedCommentFails) {
  struct Case {
    const char* what;
    std::string comment;
    int message;
  } cases[] = {
      {"garbage", "garbage", 87},
      {"empty", "", 87},
      {"a lone brace", "{", 87},
      {"100,000 braces", std::string(100000, '{'), 87},
      {"cut off", "{type:\"EAN 13\",size:\"100\",data:\"5901234", 87},
      {"text after the brace", "{type:\"EAN 13\",data:\"5901234\"} more", 87},
      {"a pair without a value", "{type:\"EAN 13\",size,data:\"1\"}", 87},
      {"size 1e300", "{type:\"EAN 13\",size:\"1e300\",data:\"590123412345\"}", 79},
      {"size nan", "{type:\"EAN 13\",size:\"nan\",data:\"590123412345\"}", 79},
      {"size inf", "{type:\"EAN 13\",size:\"inf\",data:\"590123412345\"}", 79},
      {"size -100", "{type:\"EAN 13\",size:\"-100\",data:\"590123412345\"}", 79},
      // Longer than the part of the header that is read: cut short.
      {"a 5,000-character colour", "{type:\"EAN 13\",data:\"590123412345\",spotname:\"" + std::string(5000, 'c') + "\"}",
       87},
      {"a 300-character colour", "{type:\"EAN 13\",data:\"590123412345\",spotname:\"" + std::string(300, 'c') + "\"}",
       81},
  };
  parseCodeType("Code 128");
  SetCodeText("KEPT");
  const std::string before = QvSettingsComment();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CaptureMessages();
    const std::string path = dir_ + "/reopened.eps";
    WriteBytes(path, EpsWithComment(c.comment));
    EXPECT_NE(Open(path), noErr);
    EXPECT_EQ(MessageNumbers(), std::vector<int>{c.message});
    // A comment that cannot be read changes nothing; one with a refused
    // value leaves that setting as it was, as a script does.
    if (c.message == 87) {
      EXPECT_EQ(QvSettingsComment(), before);
    }
    parseCodeType("Code 128");
    SetCodeText("KEPT");
  }
  // The comment as the writer writes it is read.
  CaptureMessages();
  WriteBytes(dir_ + "/good.eps", EpsWithComment("{type:\"EAN 13\",size:\"80.000000\",height:\"20.000000\",bwr:\"0\","
                                                "data:\"590123412345\",colour:\"0 0 0 100\",spotname:\"\"}"));
  EXPECT_EQ(Open(dir_ + "/good.eps"), noErr);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(code, kCodeEAN13);
  EXPECT_STREQ(chMainCode2, "590123412345");
  EXPECT_EQ(Siz, 80);
  // "" is an empty value wherever it stands, as '' is.
  for (const char* comment : {"{type:\"EAN 13\",spotname:\"\",data:\"590123412345\"}",
                              "{data:\"\",type:\"EAN 13\",size:\"80\"}"}) {
    SCOPED_TRACE(comment);
    CaptureMessages();
    WriteBytes(dir_ + "/empty.eps", EpsWithComment(comment));
    EXPECT_EQ(Open(dir_ + "/empty.eps"), noErr);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(code, kCodeEAN13);
    EXPECT_EQ(customColour, 0);
  }
  EXPECT_STREQ(chMainCode2, "");
}

// The process: once an argument failed, the ones after it are passed over,
// whatever the failure was, and the status is 1.
// Data a code type refuses is told with a number, as every message is, and
// with the text that says what is at fault (the character, the length, the
// prefix, the GS1 field).
TEST_F(RefusedInputs, RefusedDataIsToldWithItsNumberAndItsReason) {
  const struct {
    const char* type;
    std::string data;
    const char* reason;
  } cases[] = {
      {"GS1 128", "(01)1234", "GS1 data: the field (01) "},
      {"EAN 13", "59012341234A", "EAN 13 needs 12 digits."},
      {"ISBN-13", "977019853453", "ISBN's must start with 978 or 979"},
      {"Code 128", "caf\xC3\xA9", "Code 128 cannot encode the character "},
      {"Codabar", "A1234", "The Codabar library codes cannot encode the character 'A'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const std::string out = std::string(c.type) + ".eps";
    const AppRun r = RunApp({"--script", std::string("{type:\"") + c.type + "\", data:\"" + c.data +
                                             "\", saved:\"eps\", export:\"" + out + "\"}",
                             "--quit"},
                            "", dir_);
    EXPECT_EQ(r.status, 1) << r.errors;
    EXPECT_NE(r.errors.find(std::string("Quorvel message 102: ") + c.reason), std::string::npos) << r.errors;
    EXPECT_EQ(r.errors.find("Quorvel message: "), std::string::npos) << r.errors;
    EXPECT_FALSE(Exists(dir_ + "/" + out));
  }
}

TEST_F(RefusedInputs, ArgumentsAfterAFailedOneArePassedOver) {
  struct Case {
    const char* what;
    std::string eps;
    const char* message;
  } cases[] = {
      {"unreadable comment", EpsWithComment("{type:\"EAN 13\",size:\"100\",data:\"5901234"), "message 87"},
      {"refused size", EpsWithComment("{type:\"EAN 13\",size:\"1e300\",data:\"590123412345\"}"), "message 79"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string work = ScratchDir(std::string("refused-args-") + (c.message + 8));
    WriteBytes(work + "/in.eps", c.eps);
    const AppRun r = RunApp({"in.eps", "--script", "{type:\"EAN 13\", data:\"590123412345\", saved:\"eps\", export:\"a.eps\"}",
                             "--script", "{saved:\"pdf\", export:\"b.pdf\"}", "--quit"},
                            "", work);
    EXPECT_EQ(r.status, 1) << r.errors;
    EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("passed over"), std::string::npos) << r.errors;
    EXPECT_FALSE(Exists(work + "/a.eps"));
    EXPECT_FALSE(Exists(work + "/b.pdf"));
  }
}

// ---------------------------------------------------------------------------
// Pictures and placed files that are no regular files: not read, said, and
// no output written.

TEST_F(RefusedInputs, PicturesAndPlacedFilesThatAreNoRegularFilesAreNotRead) {
  for (const NotRegular& c : NotRegularFiles()) {
    for (const char* kind : {"pdf", "eps"}) {
      SCOPED_TRACE(std::string(c.what) + " as " + kind);
      ResetAll();
      QvResetAppleEvents();
      InstallHandlers();
      CaptureMessages();
      labelBack.labelWidth = 3000;
      labelBack.labelHeight = 2000;
      AddPictureItem(c, Rect{20, 20, 120, 220});
      const std::string out = dir_ + "/label." + kind;
      EXPECT_NE(DoScript(std::string("{saved:\"") + kind + "\", export:\"" + out + "\"}"), noErr);
      // Said (as message 94, or, while the label's render failed, with its
      // text), and nothing written.
      bool said = false;
      int told = 0;  // once, whatever the number of labels on the sheet
      for (const RaisedMessage& m : Messages()) {
        said = said || m.number == kMsgPictureNotRegular || m.text.find("not a regular file") != std::string::npos;
        told += m.number == kMsgPictureNotRegular;
      }
      EXPECT_TRUE(said);
      EXPECT_LE(told, 1) << MessagesAsWritten();
      EXPECT_FALSE(Exists(out));
    }
  }
}

// The same, as a user runs it: a label file with two labels on its sheet
// whose picture or placed file is no regular file, written or printed
// unattended. The run says so once, with its status, and writes nothing.
TEST_F(RefusedInputs, APictureThatIsNoRegularFileIsToldOnce) {
  const CupsServer& cups = PrivateCups();
  ASSERT_TRUE(cups.ok) << cups.error;
  for (const NotRegular& c : NotRegularFiles()) {
    ResetAll();
    labelBack.across = QvPackCount(2, 0);
    labelBack.down = QvPackCount(1, 0);
    labelBack.labelWidth = 2000;
    labelBack.labelHeight = 1000;
    labelBack.hGap = 100;
    labelBack.sheetWidth = 5000;  // on any paper a queue offers
    labelBack.sheetHeight = 3000;
    AddPictureItem(c, Rect{10, 10, 60, 110});
    const std::vector<uint8_t> bytes = QvLabelFileBytes();
    ReleaseAll();
    const std::string label = dir_ + "/refused.lbl";
    WriteBytes(label, std::string(bytes.begin(), bytes.end()));
    for (const char* kind : {"pdf", "eps", "pictfile", "print"}) {
      SCOPED_TRACE(std::string(c.what) + ", " + kind);
      const std::string out = dir_ + "/refused." + kind;
      const std::vector<std::string> args =
          std::string(kind) == "print"
              ? std::vector<std::string>{"--print", label, "--quit"}
              : std::vector<std::string>{label, "--script",
                                         std::string("{saved:\"") + kind + "\", export:\"" + out + "\"}", "--quit"};
      const AppRun r = RunApp(args, "", dir_);
      EXPECT_EQ(r.status, 1) << r.errors;
      size_t told = 0;
      for (size_t at = r.errors.find("message 94:"); at != std::string::npos; at = r.errors.find("message 94:", at + 1))
        ++told;
      EXPECT_EQ(told, 1u) << r.errors;
      EXPECT_FALSE(Exists(out));
    }
  }
}

// A signal noted while a placed file is read ends the read at its next block,
// and the output it was going into is given up (in a child process, whose
// signal state the test binary does not share).
TEST_F(RefusedInputs, ASignalEndsALongReadAndLeavesNoOutput) {
  const std::string placed = dir_ + "/big.eps";
  {
    std::ofstream f(placed, std::ios::binary);
    f << "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n";
  }
  ASSERT_EQ(truncate(placed.c_str(), 64L << 20), 0);  // 64 MB, sparse
  const std::string out = dir_ + "/label.eps";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    labelBack.labelWidth = 3000;
    labelBack.labelHeight = 2000;
    if (addLabelItem() != 0) _exit(3);
    LabelItem* item = QvLabelItem(labelParts[labelBack.topItem]);
    item->iteTyp = kItemPicture;
    item->itRect = Rect{20, 20, 120, 220};
    item->Hei = kPictRawBytes;
    item->chAddCode[0] = char(dir_.size());
    std::memcpy(item->chAddCode + 1, dir_.data(), dir_.size());
    item->chMainCode[0] = 7;
    std::memcpy(item->chMainCode + 1, "big.eps", 7);
    QvCatchInterrupts();
    raise(SIGTERM);  // noted, as it would be in the middle of the read
    DoScript("{saved:\"eps\", export:\"" + out + "\"}");
    _exit(QvInterruptSignal() == SIGTERM ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(Exists(out));
}

// ---------------------------------------------------------------------------
// Label files: every fixture is written with its codes, which read back; a
// label with a code that cannot be made writes no file.

TEST_F(RefusedInputs, EveryLabelFixtureWritesCodesThatReadBack) {
  struct Case {
    const char* file;
    const char* format;
    const char* decoded;
  } cases[] = {
      {"sheet.lbl", "EAN-13", "5901234123457"},
      {"old-version.lbl", "EAN-13", "5901234123457"},
      // Its code item is named "Big": without a personal-data file the item
      // shows the name of its field.
      {"big-endian.lbl", "Code128", "Big"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ResetAll();
    QvResetAppleEvents();
    InstallHandlers();
    QvSetPersonalDataFolder(dir_.c_str());  // no data.dfb there
    CaptureMessages();
    ASSERT_EQ(Open(std::string(QV_FIXTURES) + "/label/" + c.file), noErr);
    const std::string out = dir_ + "/" + c.file + ".pdf";
    EXPECT_EQ(DoScript("{saved:\"pdf\", export:\"" + out + "\"}"), noErr);
    EXPECT_TRUE(Messages().empty()) << (Messages().empty() ? "" : Messages()[0].text);
    const GsRender page = RenderWithGhostscript(out, 300);
    ASSERT_TRUE(page.ok) << page.log;
    EXPECT_EQ(DecodeBitmap(page.bitmap, c.format).text, c.decoded);
    if (std::string(c.file) == "sheet.lbl") ExpectSheetCodesDecode(page.bitmap, 300, labelBack);
  }
  QvSetPersonalDataFolder(nullptr);
  // A code item whose data the code type refuses: nothing is written.
  ResetAll();
  QvResetAppleEvents();
  InstallHandlers();
  CaptureMessages();
  ASSERT_EQ(Open(SheetFixturePath()), noErr);
  LabelItem* first = QvLabelItem(labelParts[0]);
  ASSERT_EQ(first->code, kCodeEAN13);
  std::snprintf(first->chMainCode, sizeof first->chMainCode, "59012341234X");
  const std::string refused = dir_ + "/refused.pdf";
  EXPECT_NE(DoScript("{saved:\"pdf\", export:\"" + refused + "\"}"), noErr);
  EXPECT_FALSE(Messages().empty());
  EXPECT_FALSE(Exists(refused));
}

// ---------------------------------------------------------------------------
// The defaults file: every number field against its range.

TEST_F(RefusedInputs, DefaultsWithAFieldOutOfRangeAreDamagedAndChangeNothing) {
  const std::string path = dir_ + "/quorvel6e.def";
  parseCodeType("EAN 13");
  Siz = 80;
  line = 1;
  ASSERT_EQ(SetAsDefault(path.c_str(), "Default", 0), 1);
  const std::string good = ReadFile(path);
  // The text of field n (1 to 65) replaced.
  auto withField = [&](int n, const std::string& value) {
    std::string text = good;
    size_t at = 0;
    for (int k = 1; k < n; ++k) at = text.find("<end>\n", at) + 6;
    const size_t end = text.find("<end>\n", at);
    return text.substr(0, at) + value + text.substr(end);
  };
  struct Case {
    int field;
    const char* value;
  } cases[] = {
      {37, "40000"},  // the frame line that overflowed the text placement
      {37, "-1"},     {3, "46"},  {6, "9"},      {8, "5"},   {14, "6"},  {15, "-5"},      {16, "1000"},
      {18, "5000"},   {22, "1000"}, {28, "51"}, {35, "7"},  {44, "8"},  {48, "100"},    {52, "2000000000"},
      {57, "3"},      {63, "1000"}, {65, "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("field " + std::to_string(c.field) + " = " + c.value);
    WriteBytes(path, withField(c.field, c.value));
    parseCodeType("Code 128");
    Siz = 100;
    line = 0;
    CaptureMessages();
    EXPECT_EQ(GetTheDefault(path.c_str(), nullptr, 0), kDefaultsDamaged);
    EXPECT_EQ(MessageNumbers(), std::vector<int>{kMsgDefaultsDamaged});
    EXPECT_EQ(code, kCodeCode128);
    EXPECT_EQ(Siz, 100);
    EXPECT_EQ(line, 0);
  }
  // A FIFO in its place is not waited for.
  std::remove(path.c_str());
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  CaptureMessages();
  EXPECT_EQ(GetTheDefault(path.c_str(), nullptr, 0), kDefaultsDamaged);
  EXPECT_EQ(MessageNumbers(), std::vector<int>{kMsgDefaultsDamaged});
  // The file as written reads back.
  std::remove(path.c_str());
  WriteBytes(path, good);
  CaptureMessages();
  EXPECT_EQ(GetTheDefault(path.c_str(), nullptr, 0), kDefaultsRead);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(code, kCodeEAN13);
  EXPECT_EQ(Siz, 80);
  EXPECT_EQ(line, 1);
}

// ---------------------------------------------------------------------------
// Imports: a long record still makes its code; a record naming a file the
// run wrote already makes none.

TEST_F(RefusedInputs, ImportRecordsThatNameAFileTwiceOrHaveMoreThan19Fields) {
  // 150 files, then two that the run wrote early on: the run's files are
  // still known after its table of them has grown.
  std::string many = "a,590123412345\n";
  std::vector<std::string> manyFiles = {"a"};
  for (int i = 0; i < 150; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "r%03d", i);
    many += std::string(name) + ",400638133393\n";
    manyFiles.push_back(name);
  }
  many += "r007,590123412345\na,400638133393\n";
  struct Case {
    const char* what;
    std::string records;
    short result;
    std::vector<int> messages;
    std::vector<std::string> files;
    std::string firstData;  // the data of a
  } cases[] = {
      {"25 fields", "a,590123412345,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25\n", noErr, {91},
       {"a"}, "590123412345"},
      {"the same name twice", "a,590123412345\na,400638133393\nb,400638133393\n", errAEEventFailed, {88},
       {"a", "b"}, "590123412345"},
      {"two names again after 150", many, errAEEventFailed, {88, 88}, manyFiles, "590123412345"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string work = ScratchDir(std::string("refused-import-") + c.what);
    const std::string out = work + "/out/";
    std::filesystem::create_directories(out);
    WriteBytes(work + "/codes.csv", c.records);
    CaptureMessages();
    EXPECT_EQ(DoScript("{type:\"EAN 13\", import:\"commas," + work + "/codes.csv,12,2,1,1,200\", saveto:\"" + out +
                       "\", saved:\"eps\"}"),
              c.result);
    EXPECT_EQ(MessageNumbers(), c.messages);
    // Each says what happened after the record it names.
    for (const RaisedMessage& m : Messages()) {
      const size_t colon = m.text.find(": ");
      EXPECT_GT(m.text.size(), colon == std::string::npos ? 0 : colon + 20) << m.text;
    }
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(out)) files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, c.files);
    EXPECT_NE(ReadFile(out + "a").find("data:\"" + c.firstData + "\""), std::string::npos);
    if (c.files.size() > 100) {
      EXPECT_NE(ReadFile(out + "r007").find("data:\"400638133393\""), std::string::npos);
    }
    ResetAll();
    QvResetAppleEvents();
    InstallHandlers();
  }
}

// ---------------------------------------------------------------------------
// Code 39: "NC" is no check character, as the scanner's ]A0 says.

TEST_F(RefusedInputs, Code39NamesWithAndWithoutTheCheckCharacterReadBack) {
  struct Case {
    const char* type;
    const char* decoded;
  } cases[] = {
      {"Code 39", "CODE-39 TESTY"},
      {"Code 39 NC", "CODE-39 TEST"},
      {"Code 39 SS", "CODE-39 TESTY"},
      {"Code 39 SS NC", "CODE-39 TEST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    CaptureMessages();
    parseCodeType(c.type);
    human = 0;
    SetCodeText("CODE-39 TEST");
    ASSERT_EQ(QUOrvel(), 0);
    const LinearSymbol symbol = ReadLinear(chNum, cu_len);
    ASSERT_FALSE(symbol.rows.empty());
    const Bitmap b = RenderElements(RowElements(symbol.rows[0]).elements, 250, 60, 40);
    const Decoded d = DecodeBitmap(b, "Code39");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.text, c.decoded);
    EXPECT_TRUE(Messages().empty());
  }
  // The scanner's identifiers choose the names of the same meaning.
  EXPECT_STREQ(QvScanCodeTypeName("A0", "CODE39", 6), "Code 39 NC");
  parseCodeType(QvScanCodeTypeName("A0", "CODE39", 6));
  EXPECT_EQ(nCheck, 1);
  parseCodeType(QvScanCodeTypeName("A1", "CODE39W", 7));
  EXPECT_EQ(nCheck, 0);
}

// ---------------------------------------------------------------------------
// Numeric Telepen: a digit and 'X' make one symbol character wherever the
// pair stands.

TEST_F(RefusedInputs, NumericTelepenTakesAnXAfterTheDigitOfEveryPair) {
  CaptureMessages();
  code = kCodeTelepen;
  variation1 = kVarTelepenStandard;
  human = 0;
  nCheck = 0;
  for (const char* data : {"1X34567X9X", "5X", "1234567X"}) {
    SCOPED_TRACE(data);
    std::snprintf(chAddCode, sizeof chAddCode, "5");
    len2 = 1;
    SetCodeText(data);
    ASSERT_EQ(QUOrvel(), 0) << QvRefusalText();
    const LinearSymbol symbol = ReadLinear(chNum, cu_len);
    ASSERT_FALSE(symbol.rows.empty());
    const std::string ours = ElementsToModules(TrimQuietZones(RowElements(symbol.rows[0]).elements), 1000);
    const ZintRun z = ZintDump("TELEPEN_NUM", data);
    ASSERT_TRUE(z.ok) << z.error;
    std::string theirs = z.rows[0];
    while (!theirs.empty() && theirs.back() == '0') theirs.pop_back();
    std::string trimmed = ours;
    while (!trimmed.empty() && trimmed.back() == '0') trimmed.pop_back();
    EXPECT_EQ(trimmed, theirs);
  }
  EXPECT_TRUE(Messages().empty());
  // An X that would be the first character of a pair.
  for (const char* data : {"X134", "1X345"}) {
    SCOPED_TRACE(data);
    CaptureMessages();
    std::snprintf(chAddCode, sizeof chAddCode, "5");
    len2 = 1;
    SetCodeText(data);
    EXPECT_NE(QUOrvel(), 0);
    EXPECT_EQ(cu_len, 0);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].text.find("second character of a pair"), std::string::npos);
  }
}

// ---------------------------------------------------------------------------
// PDF417: the box is the symbol's own size in the file, the preview and the
// label item, whatever the bar height.

TEST_F(RefusedInputs, Pdf417BoxIsTheSymbolsOwnSize) {
  for (double height : {40.0, 5.0}) {
    SCOPED_TRACE(height);
    ResetAll();
    code = kCodePDF417;
    variation1 = kVarPDF417Standard;
    Siz = 100;
    Hei = height;
    human = 0;
    black2 = 100;
    SetCodeText("Quorvel PDF417 at its own height");
    if (!QvLabelItem(labelParts[0])) addNewCode();
    setItemData(0, 2);
    ASSERT_EQ(QUOrvel(), 0);
    const double own = QvRowCodeSymbolHeight();
    tool = kOutEps;
    ill = kIllAi88;
    purePost = kPostEps;
    const std::string path = dir_ + "/pdf417-" + std::to_string(int(height)) + ".eps";
    short ref = 0;
    ASSERT_EQ(QvCreateFile(path, 0, 0, FOUR_CHAR_CODE("QVLT"), FOUR_CHAR_CODE("EPSF")), noErr);
    ASSERT_EQ(QvOpenFile(path, 0, 0, fsRdWrPerm, &ref), noErr);
    ASSERT_EQ(EPSout(ref), noErr);
    FSClose(ref);
    // The file's box: the rows and their light margins.
    const std::string eps = ReadFile(path);
    const GsBox box = HiResBoundingBox(eps);
    ASSERT_TRUE(box.ok);
    EXPECT_NEAR(box.ury - box.lly, own, 1.5);
    // What Ghostscript finds painted fills it but for the margins.
    const GsBox painted = GhostscriptBbox(path);
    ASSERT_TRUE(painted.ok) << painted.log;
    EXPECT_NEAR(painted.ury - painted.lly, own - 2 * QvRowCodeQuietPoints(), 1.5);
    // And it reads back.
    {
      const GsRender page = RenderWithGhostscript(path, 300);
      ASSERT_TRUE(page.ok) << page.log;
      EXPECT_EQ(DecodeBitmap(page.bitmap, "PDF417").text, "Quorvel PDF417 at its own height");
    }
    // The preview's frame (hundredths of a millimetre) and a label item's
    // box (points) agree with the file.
    Rect frame{};
    MeasureBarCodeBox(&frame, nullptr);
    EXPECT_NEAR((frame.bottom - frame.top) * 72 / 2540.0, own, 1.5);
    labelBack.labelWidth = 3000;
    labelBack.labelHeight = 2000;
    MeasureBarCodeBox(&frame, nullptr);
    EXPECT_NEAR(frame.bottom - frame.top, own, 1.5);
  }
}

}  // namespace
