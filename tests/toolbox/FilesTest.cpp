// Files and paths of the platform layer: colon and POSIX forms, name
// resolution by folder, file references, replacements through a new file
// that takes its name once whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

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

// The folder's entries that a replacement's new file would show as:
// temporary names ".quorvel-...".
std::vector<std::string> TemporaryNames(const std::string& dir) {
  std::vector<std::string> names;
  for (const std::string& name : qvtest::FolderFiles(dir))
    if (name.rfind(".quorvel-", 0) == 0) names.push_back(dir + "/" + name);
  return names;
}

// A replacement is written to a new file that takes the target's name at
// the commit, on each road: a name not taken (an unnamed file, which shows
// nowhere in the folder), the same with its path handed to another program
// (a temporary name then), and a file replaced (a temporary file beside
// the old one, which stays whole until the commit and leaves no tail of
// its longer text). Each gets the permissions the umask leaves a new file,
// its type and creator, the position and length its writes give (also as
// the file system tells them), and what another program writes through the
// path it was given counts.
TEST(Files, ReplacementsAsNewFiles) {
  const std::string dir = qvtest::ScratchDir("files-replace");
  const std::string old = "the file of before, longer than the new one";
  struct Road {
    const char* what;
    bool replacing;  // a file of the name is there
    bool pathGiven;  // another program gets the new file's path
  };
  const Road roads[] = {{"a new name", false, false}, {"a new name, its path given", false, true},
                        {"a file replaced", true, false}, {"a file replaced, its path given", true, true}};
  const mode_t kept = umask(0);
  for (const Road& road : roads) {
    for (mode_t mask : {mode_t(022), mode_t(027), mode_t(002), mode_t(077)}) {
      SCOPED_TRACE(std::string(road.what) + ", umask " + std::to_string(mask));
      umask(mask);
      const std::string target =
          dir + "/out-" + std::to_string(mask) + (road.replacing ? "-r" : "") + (road.pathGiven ? "-p" : "") + ".eps";
      if (road.replacing) {
        ASSERT_TRUE(qvtest::WriteFile(target, old));
        chmod(target.c_str(), 0600);
      }
      short ref = 0;
      ASSERT_EQ(QvBeginReplacement(target, FOUR_CHAR_CODE("ART5"), FOUR_CHAR_CODE("EPSF"), false, &ref), noErr);
      // Until the commit the name holds what it held, and only a file
      // replaced has a temporary file beside it.
      const std::vector<std::string> temporaries = TemporaryNames(dir);
      ASSERT_EQ(temporaries.size(), road.replacing ? 1u : 0u);
      EXPECT_EQ(std::filesystem::exists(target), road.replacing);
      struct stat st {};
      if (road.replacing) {
        ASSERT_EQ(stat(temporaries[0].c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
      }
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
      std::string expected = "0123abXY";
      if (road.pathGiven) {
        // Another program writes the file through the path it was given,
        // a temporary name in the target's folder.
        const std::string path = QvNativePath(QvReplacementPath(ref));
        EXPECT_EQ(TemporaryNames(dir), std::vector<std::string>{path});
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_size, 8);
        {
          std::ofstream other(path, std::ios::binary | std::ios::trunc);
          other << "written elsewhere, longer";
        }
        EXPECT_EQ(GetEOF(ref, &eof), noErr);
        EXPECT_EQ(eof, 25);
        expected = "written elsewhere, longer";
      }
      EXPECT_EQ(qvtest::ReadFile(target), road.replacing ? old : "");
      ASSERT_EQ(QvCommitReplacement(ref), noErr);
      EXPECT_EQ(qvtest::ReadFile(target), expected);
      EXPECT_EQ(TemporaryNames(dir), std::vector<std::string>{});
      ASSERT_EQ(stat(target.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
      char info[32] = {};
      ASSERT_EQ(getxattr(target.c_str(), "user.com.apple.FinderInfo", info, sizeof info), 32);
      EXPECT_EQ(std::string(info, 8), "EPSFART5");
    }
  }
  umask(kept);
  const std::vector<std::string> written = qvtest::FolderFiles(dir);
  // Without its commit the new file goes, on every road, and nothing else
  // is left: a file that was to be replaced stays as it was.
  const std::string before = dir + "/kept";
  ASSERT_TRUE(qvtest::WriteFile(before, old));
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    short ref = 0;
    const std::string target = road.replacing ? before : dir + "/dropped";
    ASSERT_EQ(QvBeginReplacement(target, 0, 0, false, &ref), noErr);
    long count = 4;
    EXPECT_EQ(FSWrite(ref, &count, "half"), noErr);
    if (road.pathGiven) {
      EXPECT_FALSE(QvReplacementPath(ref).empty());
    }
    QvAbandonReplacement(ref);
    EXPECT_EQ(qvtest::ReadFile(before), old);
  }
  std::vector<std::string> names = written;
  names.push_back("kept");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(qvtest::FolderFiles(dir), names);
}

// What may happen to a replacement's target while the file is written, and
// what the commit then does: a failed write gives the file up, leaving the
// name as it was; a regular file put there meanwhile is replaced as any
// other; a link, a folder or a FIFO put there is neither replaced nor
// written through. The folders the replacement made go again with a file
// given up, and stay with a file kept.
TEST(Files, ReplacementCommitsOnlyWholeFilesOverRegularOnes) {
  const std::string dir = qvtest::ScratchDir("files-commit");
  struct Case {
    const char* what;
    bool makeFolders;
    std::function<void(const std::string& target)> meanwhile;
    bool writeFails;
    OSErr result;
  };
  const std::string elsewhere = dir + "/elsewhere";
  ASSERT_TRUE(qvtest::WriteFile(elsewhere, "not to be written through"));
  const Case cases[] = {
      {"nothing", false, [](const std::string&) {}, false, noErr},
      {"its folders made", true, [](const std::string&) {}, false, noErr},
      {"a write that fails", false, [](const std::string&) {}, true, dskFulErr},
      {"a write that fails, its folders made", true, [](const std::string&) {}, true, dskFulErr},
      {"a file put there", false, [](const std::string& t) { ASSERT_TRUE(qvtest::WriteFile(t, "another's, longer")); },
       false, noErr},
      {"a link put there", true, [&](const std::string& t) { ASSERT_EQ(symlink(elsewhere.c_str(), t.c_str()), 0); },
       false, notAFileErr},
      {"a dangling link put there", false,
       [&](const std::string& t) { ASSERT_EQ(symlink((dir + "/none").c_str(), t.c_str()), 0); }, false, notAFileErr},
      {"a folder put there", false,
       [](const std::string& t) { ASSERT_TRUE(std::filesystem::create_directory(t)); }, false, notAFileErr},
      {"a FIFO put there", false, [](const std::string& t) { ASSERT_EQ(mkfifo(t.c_str(), 0600), 0); }, false,
       notAFileErr},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string top = dir + "/case" + std::to_string(++n);
    const std::string folder = c.makeFolders ? top + "/a/b" : top;
    if (!c.makeFolders) {
      ASSERT_TRUE(std::filesystem::create_directory(top));
    }
    const std::string target = folder + "/code.eps";
    short ref = 0;
    ASSERT_EQ(QvBeginReplacement(target, FOUR_CHAR_CODE("ART5"), FOUR_CHAR_CODE("EPSF"), c.makeFolders, &ref), noErr);
    const std::string text = "%!PS-Adobe-3.0 EPSF-3.0\r";
    long count = long(text.size());
    if (c.writeFails) {
      qvtest::WithFileSizeLimit(8, [&] { EXPECT_NE(FSWrite(ref, &count, text.data()), noErr); });
    } else {
      EXPECT_EQ(FSWrite(ref, &count, text.data()), noErr);
    }
    c.meanwhile(target);
    if (::testing::Test::HasFatalFailure()) return;
    std::error_code ec;
    const auto kind = std::filesystem::symlink_status(target, ec).type();
    const bool regular = kind == std::filesystem::file_type::regular;
    const std::string there = regular ? qvtest::ReadFile(target) : std::string();
    EXPECT_EQ(QvCommitReplacement(ref), c.result);
    if (c.result == noErr) {
      EXPECT_EQ(qvtest::ReadFile(target), text);
      char info[32] = {};
      EXPECT_EQ(getxattr(target.c_str(), "user.com.apple.FinderInfo", info, sizeof info), 32);
    } else {
      // What was there stays; a new name stays free.
      EXPECT_EQ(std::filesystem::symlink_status(target, ec).type(), kind);
      if (kind == std::filesystem::file_type::not_found && c.makeFolders) {
        EXPECT_FALSE(std::filesystem::exists(top)) << "the folders made are removed again";
      }
      if (regular) {
        EXPECT_EQ(qvtest::ReadFile(target), there);
      }
    }
    EXPECT_EQ(qvtest::ReadFile(elsewhere), "not to be written through");
    if (std::filesystem::exists(folder)) {
      EXPECT_EQ(TemporaryNames(folder), std::vector<std::string>{});
    }
  }
}

// A process that ends without finishing its files leaves none of them, nor
// the folders made for them, and no file it was to replace is touched.
TEST(Files, AbandoningEveryReplacementLeavesNothing) {
  const std::string dir = qvtest::ScratchDir("files-abandon-all");
  const std::string kept = dir + "/kept.eps";
  ASSERT_TRUE(qvtest::WriteFile(kept, "kept"));
  short refs[3] = {};
  ASSERT_EQ(QvBeginReplacement(dir + "/new.eps", 0, 0, false, &refs[0]), noErr);
  ASSERT_EQ(QvBeginReplacement(dir + "/made/deeper/new.eps", 0, 0, true, &refs[1]), noErr);
  ASSERT_EQ(QvBeginReplacement(kept, 0, 0, false, &refs[2]), noErr);
  for (short ref : refs) {
    long count = 4;
    EXPECT_EQ(FSWrite(ref, &count, "half"), noErr);
  }
  QvAbandonAllReplacements();
  EXPECT_EQ(qvtest::FolderFiles(dir), std::vector<std::string>{"kept.eps"});
  EXPECT_EQ(qvtest::ReadFile(kept), "kept");
  for (short ref : refs) FSClose(ref);
  EXPECT_EQ(qvtest::FolderFiles(dir), std::vector<std::string>{"kept.eps"});
}

}  // namespace
