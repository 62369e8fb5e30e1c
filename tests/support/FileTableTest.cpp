// The numbered file table: big-endian integers checked against bytes written
// by hand, rewrites that leave no stale tail, short reads and failed writes
// reported to the caller, picture blocks.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/xattr.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/TestKit.h"
#include "support/FileTable.h"
#include "toolbox/Files.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The folder name carries the running test's name, which keeps the tests' files apart. It has to
// be called from inside a test, because current_test_info() is null when none is running.
std::string Scratch() {
  return qvtest::ScratchDir(std::string("filetable-") +
                            testing::UnitTest::GetInstance()->current_test_info()->name());
}

// Stream buffer iterators take the raw bytes, blanks and line ends included. A file that cannot be
// opened gives an empty vector, so callers notice it by comparing the size or the contents.
Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream closes on return, so the bytes are in the file before the test goes on to OPEN it.
void WriteAll(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(FileTable, IntegersAreBigEndianOnDiskAndReadBack) {
  const std::string path = Scratch() + "/ints.def";
  ASSERT_EQ(OPEN("O", kFileSlotSettings, path.c_str(), 1, 0, 0), noErr);
  // 258 is 0x0102, so swapped bytes would show; -1 and the smallest 32-bit value check the sign.
  // The smallest is written as a subtraction because 2147483648 itself does not fit a 32-bit long.
  // Each value takes four bytes on disk however wide long is here.
  const long values[] = {1, -1, 258, 0x11223344, -2147483647L - 1};
  for (long v : values) EXPECT_EQ(bswrite(kFileSlotSettings, v), noErr);
  EXPECT_EQ(CLOSE(kFileSlotSettings), noErr);
  // Zero in bFil marks a slot with no open file.
  EXPECT_EQ(bFil[kFileSlotSettings], 0);

  const Bytes expected = {0x00, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x02,
                          0x11, 0x22, 0x33, 0x44, 0x80, 0x00, 0x00, 0x00};
  EXPECT_EQ(ReadAll(path), expected);

  ASSERT_EQ(OPEN("I", kFileSlotSettings, path.c_str(), 1, 0, 0), noErr);
  for (long v : values) {
    // The start value is none of those written, so a read that left the destination alone would be
    // caught. bsread hands the value back both ways, as its result and through the pointer.
    long got = 12345;
    EXPECT_EQ(bsread(kFileSlotSettings, &got), v);
    EXPECT_EQ(got, v);
  }
  EXPECT_EQ(CLOSE(kFileSlotSettings), noErr);
}

TEST(FileTable, RewriteLeavesNoStaleTailButReadingKeepsTheFile) {
  const std::string path = Scratch() + "/Pref.def";
  // 40 bytes are four more than the nine values written below, so a rewrite that did not cut the
  // file would leave 0xAB at its end.
  WriteAll(path, Bytes(40, 0xAB));

  // Opening for input keeps every byte.
  ASSERT_EQ(OPEN("I", kFileSlotSettings, path.c_str(), 1, 0, 0), noErr);
  int first = 0;
  bsread(kFileSlotSettings, &first);
  EXPECT_EQ(CLOSE(kFileSlotSettings), noErr);
  EXPECT_EQ(ReadAll(path).size(), 40u);

  // Nine values written from the start: the file is exactly those 36 bytes.
  ASSERT_EQ(OPEN("O", kFileSlotSettings, path.c_str(), 1, 0, 0), noErr);
  for (int i = 0; i < 9; ++i) bswrite(kFileSlotSettings, i);
  EXPECT_EQ(CLOSE(kFileSlotSettings), noErr);
  const Bytes bytes = ReadAll(path);
  ASSERT_EQ(bytes.size(), 36u);
  // The last value is 8, and big-endian order puts its low byte last, at 8 * 4 + 3 = 35.
  EXPECT_EQ(bytes[35], 8);
}

TEST(FileTable, OpenCreatesAMissingFileWithTheLastTypeAndCreator) {
  const std::string dir = Scratch();
  // Creator comes first, then type, as the checks on info below show. OPEN takes no such arguments
  // itself; it uses the pair set here for a file it has to create.
  DEF_OPEN(FOUR_CHAR_CODE("QVLT"), FOUR_CHAR_CODE("pdef"));
  EXPECT_EQ(Exists("Therm.def", kQvVolumeRef, QvFolderID(dir)), 0);
  ASSERT_EQ(OPEN("O", kFileSlotSettings, "Therm.def", 1, kQvVolumeRef, QvFolderID(dir)), noErr);
  // Both start at -1 so that a call that stored nothing could not pass for an empty file with its
  // mark at 0.
  long eof = -1, mark = -1;
  GetEOF(bFil[kFileSlotSettings], &eof);
  GetFPos(bFil[kFileSlotSettings], &mark);
  EXPECT_EQ(eof, 0);
  EXPECT_EQ(mark, 0);
  EXPECT_EQ(CLOSE(kFileSlotSettings), noErr);
  EXPECT_EQ(Exists((dir + "/Therm.def").c_str(), 0, 0), 1);

  char probe[32];
  // Type and creator are kept in this extended attribute. Asking for it first makes a file system
  // without attributes fail with its own message instead of as a wrong type below.
  ASSERT_GE(getxattr((dir + "/Therm.def").c_str(), "user.com.apple.FinderInfo", probe, sizeof probe), 0)
      << "the file system of " << dir << " keeps no extended attributes";
  FInfo info{};
  ASSERT_EQ(QvGetFileInfo(dir + "/Therm.def", 0, 0, &info), noErr);
  EXPECT_EQ(info.fdType, FOUR_CHAR_CODE("pdef"));
  EXPECT_EQ(info.fdCreator, FOUR_CHAR_CODE("QVLT"));
  // The pair outlasts the slot and the test, so the type goes back to TEXT for files created
  // later.
  DEF_OPEN(FOUR_CHAR_CODE("QVLT"), FOUR_CHAR_CODE("TEXT"));
}

TEST(FileTable, ShortSettingsFileIsAFailureNotGarbage) {
  const std::string path = Scratch() + "/short.def";
  // One whole value, 7, and then only two of the four bytes of a second.
  WriteAll(path, {0x00, 0x00, 0x00, 0x07, 0x12, 0x34});
  ASSERT_EQ(OPEN("I", kFileSlotSettings, path.c_str(), 1, 0, 0), noErr);
  int a = -5, b = -5, c = -5;
  EXPECT_EQ(bsread(kFileSlotSettings, &a), 7);
  EXPECT_EQ(QvFileSlotError(kFileSlotSettings), noErr);
  // The first of these reads meets two bytes and the next has no whole value either. Both must
  // fail, and the error stays on the slot until CLOSE returns it.
  bsread(kFileSlotSettings, &b);
  bsread(kFileSlotSettings, &c);
  EXPECT_EQ(a, 7);
  EXPECT_EQ(b, -5) << "a value that could not be read leaves the destination alone";
  EXPECT_EQ(c, -5);
  EXPECT_EQ(QvFileSlotError(kFileSlotSettings), eofErr);
  EXPECT_EQ(CLOSE(kFileSlotSettings), eofErr);
}

TEST(FileTable, FailedWriteIsReportedAtClose) {
  const std::string path = Scratch() + "/full.def";
  ASSERT_EQ(OPEN("O", kFileSlotSettings, path.c_str(), 1, 0, 0), noErr);
  // Let the file hold 10 bytes only: the third value cannot be written.
  struct rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the write
  // fail with an error that bswrite can report.
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit is lowered; with the hard limit untouched, the old value can be set again
  // without privileges.
  small.rlim_cur = 10;
  setrlimit(RLIMIT_FSIZE, &small);
  // Values one and two fill bytes 0 to 7; the third needs bytes 8 to 11 and crosses the limit of
  // 10. The results are kept and checked only after the limit is restored, since it holds for the
  // whole process, including any log file the test run writes.
  const OSErr w1 = bswrite(kFileSlotSettings, 1);
  const OSErr w2 = bswrite(kFileSlotSettings, 2);
  const OSErr w3 = bswrite(kFileSlotSettings, 3);
  const OSErr w4 = bswrite(kFileSlotSettings, 4);
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(w1, noErr);
  EXPECT_EQ(w2, noErr);
  EXPECT_NE(w3, noErr);
  EXPECT_NE(w4, noErr);
  EXPECT_NE(CLOSE(kFileSlotSettings), noErr) << "the failure must reach the writer";
}

TEST(FileTable, SlotWithoutFileFailsWithoutEffect) {
  const std::string dir = Scratch();
  // A folder in the way: the file can be neither opened nor created.
  std::filesystem::create_directories(dir + "/taken");
  // Exists answers 0 for a folder, though the path is there: only a file counts.
  EXPECT_EQ(Exists((dir + "/taken").c_str(), 0, 0), 0);
  EXPECT_NE(OPEN("O", kFileSlotDocument, (dir + "/taken").c_str(), 1, 0, 0), noErr);
  EXPECT_EQ(bFil[kFileSlotDocument], 0);
  WriteAll(dir + "/plain", {1});  // a file where a folder would have to be
  EXPECT_NE(OPEN("O", kFileSlotDocument, (dir + "/plain/x").c_str(), 1, 0, 0), noErr);
  EXPECT_EQ(bFil[kFileSlotDocument], 0);
  long v = 99;
  EXPECT_NE(bswrite(kFileSlotDocument, 1), noErr);
  // With no file to read, bsread returns what the destination already held, so the result alone
  // does not tell a failure from a value.
  EXPECT_EQ(bsread(kFileSlotDocument, &v), 99);
  EXPECT_NE(CLOSE(kFileSlotDocument), noErr);
  EXPECT_NE(OPEN("O", kFileSlotCount, (dir + "/x").c_str(), 1, 0, 0), noErr) << "slot beyond the table";
  EXPECT_NE(OPEN("O", -1, (dir + "/x").c_str(), 1, 0, 0), noErr);
}

TEST(FileTable, PictureBlocksHaveAHostOrderLength) {
  const std::string path = Scratch() + "/pict.bin";
  Handle bytes = NewHandle(10);
  for (int i = 0; i < 10; ++i) (*bytes)[i] = char(0xA0 + i);
  // These bytes are no real picture. SavePictures only has to store the handle's contents, so any
  // ten bytes will do.
  PicHandle pic = reinterpret_cast<PicHandle>(bytes);
  PicHandle empty = reinterpret_cast<PicHandle>(NewHandle(0));
  ASSERT_EQ(OPEN("O", kFileSlotDocument, path.c_str(), 1, 0, 0), noErr);
  EXPECT_EQ(SavePictures(bFil[kFileSlotDocument], pic), noErr);
  EXPECT_EQ(SavePictures(bFil[kFileSlotDocument], empty), noErr);
  EXPECT_EQ(SavePictures(bFil[kFileSlotDocument], nullptr), noErr);
  EXPECT_EQ(CLOSE(kFileSlotDocument), noErr);

  // The length 10 is stored low byte first, as a little-endian host keeps it, unlike the integers
  // bswrite writes.
  Bytes expected = {0x0A, 0x00, 0x00, 0x00};
  for (int i = 0; i < 10; ++i) expected.push_back(static_cast<unsigned char>(0xA0 + i));
  // The empty picture and the null one each leave just a four-byte length of zero, eight bytes
  // together.
  for (int i = 0; i < 8; ++i) expected.push_back(0);
  EXPECT_EQ(ReadAll(path), expected);

  ASSERT_EQ(OPEN("I", kFileSlotDocument, path.c_str(), 1, 0, 0), noErr);
  PicHandle back = LoadPictures(bFil[kFileSlotDocument]);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(GetHandleSize(reinterpret_cast<Handle>(back)), 10);
  EXPECT_EQ(std::memcmp(*reinterpret_cast<Handle>(back), *bytes, 10), 0);
  // Both zero lengths come back as empty handles, even the one saved from nullptr; a null result
  // is kept for failure.
  for (int i = 0; i < 2; ++i) {
    PicHandle none = LoadPictures(bFil[kFileSlotDocument]);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(none)), 0);
    KillPicture(none);
  }
  EXPECT_EQ(CLOSE(kFileSlotDocument), noErr);
  KillPicture(back);
  // pic is the same handle as bytes, so this frees both and bytes must not be disposed of again.
  KillPicture(pic);
  KillPicture(empty);
}

TEST(FileTable, RecordedPictureSurvivesItsBlock) {
  GWorldPtr world = nullptr;
  const Rect bounds{0, 0, 40, 60};
  ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
  CGrafPtr saved = nullptr;
  GetGWorld(&saved, nullptr);
  SetGWorld(world, nullptr);
  const Rect frame{0, 0, 30, 50};
  PicHandle pic = OpenPicture(&frame);
  ASSERT_NE(pic, nullptr);
  const Rect box{5, 5, 20, 40};
  PaintRect(&box);
  FrameOval(&frame);
  ClosePicture();
  // The earlier port is made current again before the world goes, so that drawing never points at
  // a disposed world.
  SetGWorld(saved, nullptr);
  DisposeGWorld(world);

  const std::string path = Scratch() + "/recorded.bin";
  ASSERT_EQ(OPEN("O", kFileSlotDocument, path.c_str(), 1, 0, 0), noErr);
  EXPECT_EQ(SavePictures(bFil[kFileSlotDocument], pic), noErr);
  EXPECT_EQ(CLOSE(kFileSlotDocument), noErr);
  ASSERT_EQ(OPEN("I", kFileSlotDocument, path.c_str(), 1, 0, 0), noErr);
  PicHandle back = LoadPictures(bFil[kFileSlotDocument]);
  // The slot is closed before the picture is used: what LoadPictures returned must not depend on
  // the open file.
  EXPECT_EQ(CLOSE(kFileSlotDocument), noErr);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(QvPictBytes(back), QvPictBytes(pic));
  std::vector<uint8_t> data = QvPictBytes(back);
  PicHandle playable = QvPictFromBytes(data.data(), data.size());
  EXPECT_NE(playable, nullptr) << "the block holds a picture the picture layer plays";
  Rect got{};
  QDGetPictureBounds(back, &got);
  // Rect lists top, left, bottom, right, so the frame {0, 0, 30, 50} is 50 wide and 30 high.
  EXPECT_EQ(got.right, 50);
  EXPECT_EQ(got.bottom, 30);
  KillPicture(playable);
  KillPicture(back);
  KillPicture(pic);
}

TEST(FileTable, OpenMakesTheMissingSettingsFolder) {
  const std::string path = Scratch() + "/config/quorvel/Pref.def";
  ASSERT_EQ(OPEN("O", kFileSlotSettings, path.c_str(), 1, 0, 0), noErr);
  EXPECT_EQ(bswrite(kFileSlotSettings, 5), noErr);
  EXPECT_EQ(CLOSE(kFileSlotSettings), noErr);
  EXPECT_EQ(ReadAll(path).size(), 4u);
}

TEST(FileTable, DamagedPictureLengthIsRefused) {
  const std::string path = Scratch() + "/damaged.bin";
  WriteAll(path, {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3});  // claims 2 GB, holds 3 bytes
  ASSERT_EQ(OPEN("I", kFileSlotDocument, path.c_str(), 1, 0, 0), noErr);
  // Null sets a refused block apart from an empty picture. LoadPictures gets the file reference,
  // not the slot, yet CLOSE still has to report the failure.
  EXPECT_EQ(LoadPictures(bFil[kFileSlotDocument]), nullptr);
  EXPECT_NE(CLOSE(kFileSlotDocument), noErr);
}

TEST(FileTable, CopyPictureAndByteSwapper) {
  Handle h = NewHandle(3);
  std::memcpy(*h, "abc", 3);
  Handle copy = CopyPicture(h);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, h);
  EXPECT_EQ(GetHandleSize(copy), 3);
  EXPECT_EQ(std::memcmp(*copy, "abc", 3), 0);
  EXPECT_EQ(CopyPicture(nullptr), nullptr);
  DisposeHandle(copy);
  DisposeHandle(h);

  UInt32 swapped = 0;
  // The second argument is stored through the pointer with its four bytes reversed.
  MacByteSwapper(&swapped, 0x11223344u);
  EXPECT_EQ(swapped, 0x44332211u);
}

// RECORD sets a slot's position from the start of the file, REC reads it
// back and LOF gives the length; a slot without a file does nothing and
// answers 0. GetPictRect reads the frame that follows the picture's 2-byte
// size, big-endian top, left, bottom, right.
TEST(FileTable, PositionLengthAndPictureFrame) {
  const std::string path = Scratch() + "/forty.bin";
  Bytes forty(40);
  // Each byte holds its own offset, so a value read back tells where the read began.
  for (size_t i = 0; i < forty.size(); ++i) forty[i] = static_cast<unsigned char>(i);
  WriteAll(path, forty);
  ASSERT_EQ(OPEN("I", kFileSlotDocument, path.c_str(), 1, 0, 0), noErr);
  EXPECT_EQ(LOF(kFileSlotDocument, 99), 40);
  EXPECT_EQ(REC(kFileSlotDocument), 0);
  // Position 40, right after the last byte, is allowed; -1 and 41 are refused with different
  // errors, and both leave the mark at 40.
  struct Step {
    long position;
    OSErr result;
    long after;  // REC afterwards
  } steps[] = {{12, noErr, 12}, {0, noErr, 0}, {40, noErr, 40}, {-1, posErr, 40}, {41, eofErr, 40}};
  for (const Step& s : steps) {
    EXPECT_EQ(RECORD(kFileSlotDocument, s.position), s.result) << s.position;
    EXPECT_EQ(REC(kFileSlotDocument), s.after) << s.position;
  }
  EXPECT_EQ(RECORD(kFileSlotDocument, 12), noErr);
  long value = 0;
  EXPECT_EQ(bsread(kFileSlotDocument, &value), 0x0C0D0E0F) << "the read starts where RECORD put it";
  EXPECT_EQ(REC(kFileSlotDocument), 16);
  // Of the two refusals, -1 came first, and its posErr is what CLOSE returns: neither the later
  // eofErr nor the successful move and read replaced it.
  EXPECT_EQ(CLOSE(kFileSlotDocument), posErr) << "the refused move stays on the slot";

  EXPECT_EQ(RECORD(kFileSlotDocument, 4), rfNumErr);
  EXPECT_EQ(LOF(kFileSlotDocument), 0);
  EXPECT_EQ(REC(kFileSlotDocument), 0);
  EXPECT_EQ(LOF(-3), 0);
  EXPECT_EQ(REC(kFileSlotCount), 0);

  // After the size 0x0020 come 0x000A, 0x0014, 0x006E and 0x00DC, that is 10, 20, 110 and 220. The
  // last two bytes lie beyond the frame and must not affect it.
  const unsigned char header[] = {0x00, 0x20, 0x00, 0x0A, 0x00, 0x14, 0x00, 0x6E, 0x00, 0xDC, 0x00, 0x11};
  Handle pic = NewHandle(sizeof header);
  std::memcpy(*pic, header, sizeof header);
  Rect frame{1, 1, 1, 1};
  GetPictRect(reinterpret_cast<PicHandle>(pic), &frame);
  EXPECT_EQ(frame.top, 10);
  EXPECT_EQ(frame.left, 20);
  EXPECT_EQ(frame.bottom, 110);
  EXPECT_EQ(frame.right, 220);
  // A null picture empties the rectangle instead of leaving the frame of the call before; a null
  // rectangle, next, must simply be survived.
  GetPictRect(nullptr, &frame);
  EXPECT_TRUE(EmptyRect(&frame));
  GetPictRect(reinterpret_cast<PicHandle>(pic), nullptr);
  DisposeHandle(pic);
}

}  // namespace
