// Files and paths of the platform layer: colon and POSIX forms, name
// resolution by folder, file references, replacements through a temporary
// file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/xattr.h>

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

// A replacement is written to a temporary file that takes the target's
// name at the commit: it gets the permissions the umask leaves a new file,
// its type and creator, the position and length its writes give (also as
// the file system tells them), and what another program writes through its
// path counts.
TEST(Files, ReplacementsAsNewFiles) {
  const std::string dir = qvtest::ScratchDir("files-replace");
  const mode_t kept = umask(0);
  for (mode_t mask : {mode_t(022), mode_t(027), mode_t(002), mode_t(077)}) {
    SCOPED_TRACE(mask);
    umask(mask);
    const std::string target = dir + "/out-" + std::to_string(mask) + ".eps";
    short ref = 0;
    ASSERT_EQ(QvBeginReplacement(target, FOUR_CHAR_CODE("ART5"), FOUR_CHAR_CODE("EPSF"), false, &ref), noErr);
    std::string temporary;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().filename().string().rfind(".quorvel-", 0) == 0) temporary = e.path().string();
    ASSERT_FALSE(temporary.empty());
    struct stat st {};
    ASSERT_EQ(stat(temporary.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    long count = 10, at = -1, eof = -1;
    EXPECT_EQ(FSWrite(ref, &count, "0123456789"), noErr);
    EXPECT_EQ(SetFPos(ref, fsFromStart, 4), noErr);
    count = 3;
    EXPECT_EQ(FSWrite(ref, &count, "abc"), noErr);
    EXPECT_EQ(GetFPos(ref, &at), noErr);
    EXPECT_EQ(at, 7);
    char rest[4] = {};
    count = 3;  // to the end, not past it: an error would cancel the commit
    EXPECT_EQ(FSRead(ref, &count, rest), noErr);
    EXPECT_EQ(std::string(rest, size_t(count)), "789");
    EXPECT_EQ(GetEOF(ref, &eof), noErr);
    EXPECT_EQ(eof, 10);
    EXPECT_EQ(SetEOF(ref, 6), noErr);
    EXPECT_EQ(GetEOF(ref, &eof), noErr);
    EXPECT_EQ(GetFPos(ref, &at), noErr);
    EXPECT_EQ(eof, 6);
    EXPECT_EQ(at, 6);
    count = 2;
    EXPECT_EQ(FSWrite(ref, &count, "XY"), noErr);
    EXPECT_EQ(GetEOF(ref, &eof), noErr);
    EXPECT_EQ(eof, 8);
    ASSERT_EQ(stat(temporary.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 8);
    // Another program writes the file through the path it was given.
    EXPECT_EQ(QvNativePath(QvReplacementPath(ref)), temporary);
    {
      std::ofstream other(temporary, std::ios::binary | std::ios::trunc);
      other << "written elsewhere, longer";
    }
    EXPECT_EQ(GetEOF(ref, &eof), noErr);
    EXPECT_EQ(eof, 25);
    ASSERT_EQ(QvCommitReplacement(ref), noErr);
    EXPECT_EQ(qvtest::ReadFile(target), "written elsewhere, longer");
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    char info[32] = {};
    ASSERT_EQ(getxattr(target.c_str(), "user.com.apple.FinderInfo", info, sizeof info), 32);
    EXPECT_EQ(std::string(info, 8), "EPSFART5");
  }
  umask(kept);
  // Without its commit the temporary file goes, and nothing else is left.
  short ref = 0;
  ASSERT_EQ(QvBeginReplacement(dir + "/dropped", 0, 0, false, &ref), noErr);
  QvAbandonReplacement(ref);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"out-18.eps", "out-2.eps", "out-23.eps", "out-63.eps"}));
}

}  // namespace
