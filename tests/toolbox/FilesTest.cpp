// Files and paths of the platform layer: colon and POSIX forms, name
// resolution by folder, file references.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/TestKit.h"
#include "toolbox/Files.h"

namespace {

class HomeFolder {
 public:
  explicit HomeFolder(const char* home) {
    const char* old = std::getenv("HOME");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("HOME", home, 1);
  }
  ~HomeFolder() {
    if (had_)
      setenv("HOME", old_.c_str(), 1);
    else
      unsetenv("HOME");
  }

 private:
  bool had_ = false;
  std::string old_;
};

TEST(FilePaths, ColonAndPosixFormsConvertBothWays) {
  HomeFolder home("/home/ann");
  struct Case {
    const char* posix;
    const char* colon;
  } cases[] = {
      {"/home/ann/Out", "Root:home:ann:Out"},
      {"/", "Root:"},
      {"/a/./b/../c", "Root:a:c"},
      {"~/Documents/x.eps", "Root:home:ann:Documents:x.eps"},
      {"~", "Root:home:ann"},
      {"/odd/a:b", "Root:odd:a/b"},  // a colon inside a name is a slash in the colon form
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QvPosixToColon(c.posix), c.colon) << c.posix;
  }
  EXPECT_EQ(QvColonToPosix("Root:home:ann:Out"), "/home/ann/Out");
  EXPECT_EQ(QvColonToPosix("root:home:ann:Out:"), "/home/ann/Out/") << "a trailing colon names a folder";
  EXPECT_EQ(QvColonToPosix("Root:odd:a/b"), "/odd/a:b");
  EXPECT_EQ(QvColonToPosix("Root:a:b::c"), "/a/c") << "a double colon climbs one folder";
  EXPECT_EQ(QvColonToPosix("Root:"), "/");
  EXPECT_EQ(QvColonToPosix("Disk:Users:x"), "") << "not our volume";
  EXPECT_EQ(QvColonToPosix(":relative:name"), "");
  EXPECT_EQ(QvColonToPosix("plain"), "");
  // A relative POSIX path is taken from the current folder.
  EXPECT_EQ(QvPosixToColon("x.txt"), QvPosixToColon(QvCurrentFolder() + "/x.txt"));
}

TEST(FilePaths, NamesResolveByFolder) {
  HomeFolder home("/home/ann");
  const std::string dir = qvtest::ScratchDir("files-resolve");
  const long id = QvFolderID(dir);
  EXPECT_EQ(QvFolderID(dir + "/"), id) << "one id per folder";
  std::string folder;
  ASSERT_TRUE(QvFolderOfID(kQvVolumeRef, id, &folder));
  EXPECT_EQ(folder, dir);
  EXPECT_TRUE(QvFolderOfID(0, kQvRootFolderID, &folder));
  EXPECT_EQ(folder, "/");
  EXPECT_FALSE(QvFolderOfID(0, 987654, &folder));
  EXPECT_FALSE(QvFolderOfID(7, 0, &folder)) << "unknown volume";

  std::string path;
  EXPECT_EQ(QvResolvePath("a.lbl", kQvVolumeRef, id, &path), noErr);
  EXPECT_EQ(path, dir + "/a.lbl");
  EXPECT_EQ(QvResolvePath(":sub:a.lbl", kQvVolumeRef, id, &path), noErr);
  EXPECT_EQ(path, dir + "/sub/a.lbl");
  EXPECT_EQ(QvResolvePath("/etc/x", kQvVolumeRef, id, &path), noErr) << "a full path ignores the folder";
  EXPECT_EQ(path, "/etc/x");
  EXPECT_EQ(QvResolvePath("Root:etc:x", kQvVolumeRef, id, &path), noErr);
  EXPECT_EQ(path, "/etc/x");
  EXPECT_EQ(QvResolvePath("~/x", 0, 0, &path), noErr);
  EXPECT_EQ(path, "/home/ann/x");
  EXPECT_EQ(QvResolvePath("x", 0, 0, &path), noErr);
  EXPECT_EQ(path, QvCurrentFolder() + "/x");
  EXPECT_EQ(QvResolvePath("", 0, 0, &path), bdNamErr);
  EXPECT_EQ(QvResolvePath(std::string(2000, 'a'), 0, 0, &path), bdNamErr);
  EXPECT_EQ(QvResolvePath("Disk:x", 0, 0, &path), nsvErr);
  EXPECT_EQ(QvResolvePath("x", 0, 987654, &path), dirNFErr);

  Str255 vol;
  short vRef = 0;
  long cur = 0;
  EXPECT_EQ(HGetVol(vol, &vRef, &cur), noErr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(vol + 1), vol[0]), kQvVolumeName);
  ASSERT_TRUE(QvFolderOfID(vRef, cur, &folder));
  EXPECT_EQ(folder, QvCurrentFolder());
}

TEST(Files, ReferencesReadWriteSeekAndCut) {
  const std::string dir = qvtest::ScratchDir("files-refs");
  const std::string name = dir + "/data";
  ASSERT_EQ(QvCreateFile(name, 0, 0, FOUR_CHAR_CODE("QVLT"), FOUR_CHAR_CODE("TEXT")), noErr);
  EXPECT_EQ(QvCreateFile(name, 0, 0, 0, 0), dupFNErr);
  short ref = 0;
  ASSERT_EQ(QvOpenFile(name, 0, 0, fsRdWrPerm, &ref), noErr);
  long count = 6;
  EXPECT_EQ(FSWrite(ref, &count, "abcdef"), noErr);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(SetFPos(ref, fsFromStart, 2), noErr);
  char buf[8] = {};
  count = 8;
  EXPECT_EQ(FSRead(ref, &count, buf), eofErr);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(std::string(buf, 4), "cdef");
  EXPECT_EQ(SetFPos(ref, fsFromLEOF, -1), noErr);
  long mark = 0;
  GetFPos(ref, &mark);
  EXPECT_EQ(mark, 5);
  EXPECT_EQ(SetFPos(ref, fsFromStart, 100), eofErr);
  GetFPos(ref, &mark);
  EXPECT_EQ(mark, 6) << "a position beyond the end stops at the end";
  EXPECT_EQ(SetFPos(ref, fsFromStart, -1), posErr);
  EXPECT_EQ(SetEOF(ref, 3), noErr);
  long eof = 0;
  GetEOF(ref, &eof);
  GetFPos(ref, &mark);
  EXPECT_EQ(eof, 3);
  EXPECT_EQ(mark, 3);
  EXPECT_EQ(QvFileError(ref), eofErr) << "the first error stays with the reference";
  EXPECT_EQ(FSClose(ref), noErr);
  EXPECT_EQ(FSClose(ref), rfNumErr);
  count = 1;
  EXPECT_EQ(FSWrite(ref, &count, "x"), rfNumErr);

  // Read-only references refuse writes.
  ASSERT_EQ(QvOpenFile(name, 0, 0, fsRdPerm, &ref), noErr);
  count = 1;
  EXPECT_EQ(FSWrite(ref, &count, "x"), wrPermErr);
  EXPECT_EQ(count, 0);
  FSClose(ref);

  // Folders are not files; missing files are reported as such.
  EXPECT_EQ(QvOpenFile(dir, 0, 0, fsRdWrPerm, &ref), notAFileErr);
  EXPECT_EQ(ref, 0);
  EXPECT_EQ(QvOpenFile(dir + "/missing", 0, 0, fsRdWrPerm, &ref), fnfErr);
  EXPECT_EQ(QvCreateFile(dir + "/no/such/x", 0, 0, 0, 0), dirNFErr);
}

TEST(Files, PascalNamedCallsAndNonAsciiNames) {
  const std::string dir = qvtest::ScratchDir("files-pascal");
  const long id = QvFolderID(dir);
  // "Étiquette" in Mac Roman (0x83 is É); on disk the name is UTF-8.
  const unsigned char name[] = {9, 0x83, 't', 'i', 'q', 'u', 'e', 't', 't', 'e'};
  ASSERT_EQ(HCreate(kQvVolumeRef, id, name, FOUR_CHAR_CODE("QVLT"), FOUR_CHAR_CODE("labl")), noErr);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::u8path(dir + "/\xC3\x89tiquette")));
  short ref = 0;
  ASSERT_EQ(HOpen(kQvVolumeRef, id, name, fsRdWrPerm, &ref), noErr);
  FSClose(ref);
  FInfo info{};
  EXPECT_EQ(HGetFInfo(kQvVolumeRef, id, name, &info), noErr);
  EXPECT_EQ(QvMacRomanName("\xC3\x89tiquette"), "\x83tiquette");
}

}  // namespace
