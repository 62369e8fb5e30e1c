// Paths to the application's own files, special folders and path forms.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/TestKit.h"
#include "support/Paths.h"
#include "toolbox/Files.h"
#include "toolbox/Handles.h"
#include "toolbox/Resources.h"

namespace {

namespace fs = std::filesystem;

using Env = qvtest::ScopedEnv;

// The length byte at s[0] decides how much is copied, so the result does not depend on a
// terminating zero, and a length of 0 gives an empty string.
std::string PText(const unsigned char* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

TEST(Paths, HomeRelativeNamesFollowTheDesktopFolders) {
  const std::string scratch = qvtest::ScratchDir("paths-home");
  // A long home folder path keeps all its characters.
  const std::string home = scratch + "/home-" + std::string(40, 'h');
  fs::create_directories(home);
  Env env;
  env.Set("HOME", home.c_str());
  // With no value for the three XDG variables, the paths expected next are the fallbacks under
  // HOME: .config, .local/share and .local/state.
  env.Set("XDG_CONFIG_HOME", nullptr);
  env.Set("XDG_DATA_HOME", nullptr);
  env.Set("XDG_STATE_HOME", nullptr);

  char path[1024];
  EXPECT_STREQ(GetUserFolder(path, "Library:Preferences:Pref.def"), (home + "/.config/quorvel/Pref.def").c_str());
  // A trailing colon marks a folder and must come out as a trailing slash, so that a file name can
  // be appended directly.
  EXPECT_STREQ(GetUserFolder(path, "Library:Preferences:Custom:"), (home + "/.config/quorvel/Custom/").c_str());
  EXPECT_STREQ(GetUserFolder(path, "Library:Fonts:Quorvel.TTF"), (home + "/.local/share/fonts/Quorvel.TTF").c_str());
  EXPECT_STREQ(GetUserFolderPosix(path, "Library/Fonts/Quorvel.TTF"),
               (home + "/.local/share/fonts/Quorvel.TTF").c_str());
  EXPECT_STREQ(GetUserFolderPosix(path, "Library/Logs/NewVerifierLog"),
               (home + "/.local/state/quorvel/NewVerifierLog").c_str());
  EXPECT_STREQ(GetUserFolder(path, "Documents"), (home + "/Documents").c_str()) << "no colons: appended unchanged";
  // Only the whole component "Preferences" is redirected. A longer name that merely starts with it
  // stays under Library in the home folder, with its colons turned into slashes.
  EXPECT_STREQ(GetUserFolder(path, "Library:PreferencesOld:x"), (home + "/Library/PreferencesOld/x").c_str());
  EXPECT_STREQ(GetUserFolderPosix(path, "a:b"), (home + "/a:b").c_str()) << "slash form keeps colons";

  const std::string config = scratch + "/cfg";
  const std::string data = scratch + "/data";
  env.Set("XDG_CONFIG_HOME", config.c_str());
  env.Set("XDG_DATA_HOME", data.c_str());
  env.Set("XDG_STATE_HOME", (scratch + "/state").c_str());
  EXPECT_STREQ(GetUserFolder(path, "Library:Preferences:Print.def"), (config + "/quorvel/Print.def").c_str());
  EXPECT_STREQ(GetUserFolder(path, "Library:Logs:L"), (scratch + "/state/quorvel/L").c_str());
  EXPECT_STREQ(GetUserFolder(path, "Library:Fonts:F.ttf"), (data + "/fonts/F.ttf").c_str());
  // A relative XDG value counts as unset, so the path falls back to .config under HOME although
  // the variable has a value.
  env.Set("XDG_CONFIG_HOME", "relative/ignored");
  EXPECT_STREQ(GetUserFolder(path, "Library:Preferences:P"), (home + "/.config/quorvel/P").c_str());

  // The home folder's name alone has over 40 characters, so no result fits in 20 bytes. Starting
  // from "old" shows that the buffer is emptied, neither left as it was nor filled with a cut
  // path.
  char small[20] = "old";
  EXPECT_STREQ(GetUserFolder(small, "Library:Preferences:Pref.def"), "") << "a path that does not fit";
}

TEST(Paths, ColonFormsOfPosixPathsAndFolders) {
  Env env;
  env.Set("HOME", "/home/ann");
  char hfs[256];
  testing::internal::CaptureStderr();
  PosixToHFS("/home/ann/Out/code.eps", hfs);
  const std::string logged = testing::internal::GetCapturedStderr();
  EXPECT_STREQ(hfs, "Root:home:ann:Out:code.eps");
  EXPECT_EQ(logged, "") << "conversions are not logged";
  PosixToHFS("~/x", hfs);
  EXPECT_STREQ(hfs, "Root:home:ann:x");
  // "Root:home:ann:x" needs 15 characters and a zero, so 8 bytes cannot hold it. The result is
  // empty, because a shortened path could name some other file.
  char tiny[8];
  PosixToHFS("/home/ann/x", tiny, sizeof tiny);
  EXPECT_STREQ(tiny, "");

  unsigned char folder[256];
  const char* out = "/Users/user/Out/";
  folder[0] = static_cast<unsigned char>(std::strlen(out));
  // The extra byte copies the terminating zero behind the text. The conversion works in place and
  // lengthens the string: the leading "/" becomes "Root:", so 16 characters grow to 20 and the new
  // zero belongs at index 21.
  std::memcpy(folder + 1, out, folder[0] + 1);
  converttohfs(folder);
  EXPECT_EQ(PText(folder), "Root:Users:user:Out:");
  EXPECT_EQ(folder[0], 20);
  EXPECT_EQ(folder[21], 0) << "zero-terminated too";

  // A colon form beyond 254 characters cannot be held.
  std::string longPath = "/" + std::string(250, 'a') + "/";
  // The path has 252 characters, and swapping its leading "/" for "Root:" adds 4. The 256 that
  // result are too many, so the folder must come back with length 0.
  folder[0] = static_cast<unsigned char>(longPath.size());
  std::memcpy(folder + 1, longPath.data(), longPath.size());
  converttohfs(folder);
  EXPECT_EQ(folder[0], 0);

  unsigned char path[256];
  PathNameFromDirID(kQvRootFolderID, kQvVolumeRef, path);
  EXPECT_EQ(PText(path), "Root:") << "the root is the volume name alone";
  const std::string dir = qvtest::ScratchDir("paths-dirid");
  // The folder's id is obtained from its path and turned back into a path, so the two conversions
  // are checked against each other. The colon form ends in ":" and its POSIX form therefore in
  // "/".
  PathNameFromDirID(QvFolderID(dir), kQvVolumeRef, path);
  EXPECT_EQ(PText(path), QvPosixToColon(dir) + ":");
  EXPECT_EQ(QvColonToPosix(PText(path)), dir + "/");
  // The buffer still holds the previous folder here, so a length of 0 shows that an id which
  // cannot be resolved clears it.
  PathNameFromDirID(987654, 0, path);
  EXPECT_EQ(path[0], 0);
}

TEST(Paths, BundleIsTheResourcesFolder) {
  char bundle[1024];
  char parent[1024];
  GetFolderLocation2(bundle);
  GetFolderLocation(parent);
  EXPECT_EQ(std::string(bundle), QvResourcesDir());
  EXPECT_TRUE(fs::exists(std::string(bundle) + "/messages.qvr"));
  // This has to stop the test when it fails, since the next line indexes the last character by
  // length minus one.
  ASSERT_GT(std::strlen(parent), 0u);
  EXPECT_EQ(parent[std::strlen(parent) - 1], '/');
  EXPECT_EQ(fs::path(bundle).parent_path().string() + "/", parent);
}

// A file URL's path goes after exactly one ":" (the callers use what follows
// it as a plain path); anything that is not a whole file URL is refused.
TEST(Paths, FileURLAppendedAfterOneColon) {
  // Rows that expect paramErr repeat the text of "before" in "after": a refused URL must leave the
  // caller's buffer untouched. The accepted rows show that the host may be empty or localhost, and
  // that percent escapes are decoded before the path is appended.
  struct Case {
    const char* url;
    const char* before;
    OSErr result;
    const char* after;
  } cases[] = {
      {"file:///usr/share/quorvel", "file://", noErr, "file://:/usr/share/quorvel"},
      {"file://localhost/a%20b/c%25", "x", noErr, "x:/a b/c%"},
      {"file:///caf%C3%A9", "", noErr, ":/caf\x8E"},  // UTF-8 on disk, Mac Roman here
      {"http://example.org/a", "x", paramErr, "x"},
      {"file://host/a", "x", paramErr, "x"},
      {"file:///a%2", "x", paramErr, "x"},
      {"file:///a%00b", "x", paramErr, "x"},
      {"file:///a%zzb", "x", paramErr, "x"},
  };
  for (const Case& c : cases) {
    char text[64];
    std::strcpy(text, c.before);
    EXPECT_EQ(AppendURLToClassPath(c.url, text), c.result) << c.url;
    EXPECT_STREQ(text, c.after) << c.url;
  }
  char small[12] = "file://";
  EXPECT_EQ(AppendURLToClassPath("file:///abcd", small), paramErr) << "no room for it";
  EXPECT_STREQ(small, "file://");
  // The slash and 1023 letters make a path of 1024 bytes, refused although the 2048 byte buffer
  // has room. One letter less is accepted, and with the colon the text is 1024 long, which also
  // shows that the refused call had added nothing.
  std::string tooLong = "file:///" + std::string(1023, 'x');
  char big[2048] = "";
  EXPECT_EQ(AppendURLToClassPath(tooLong.c_str(), big), paramErr) << "a path of 1024 bytes";
  tooLong.pop_back();
  EXPECT_EQ(AppendURLToClassPath(tooLong.c_str(), big), noErr);
  EXPECT_EQ(std::strlen(big), 1024u);
}

TEST(Paths, PstrinsertAndBlockMove) {
  unsigned char text[256] = {3, 'e', 'p', 's'};
  const unsigned char prefix[] = {5, 'c', 'o', 'd', 'e', '.'};
  EXPECT_EQ(pstrinsert(text, prefix), noErr);
  EXPECT_EQ(PText(text), "code.eps");
  unsigned char full[256];
  // 252 and the prefix's 5 make 257, more than the 255 a length byte can express.
  full[0] = 252;
  std::memset(full + 1, 'x', 252);
  EXPECT_EQ(pstrinsert(full, prefix), paramErr);
  EXPECT_EQ(full[0], 252) << "left unchanged";

  char buf[8] = "abcdef";
  // The source comes first and the destination second, the reverse of memcpy. The ranges overlap
  // by three bytes, and a plain copy from front to back would repeat the first letter and give
  // "aaaaaf".
  BlockMove(buf, buf + 1, 4);  // overlapping
  EXPECT_STREQ(buf, "aabcdf");
  BlockMoveData(buf + 2, buf, 0);
  // A negative count must move nothing. Passed on as an unsigned size it would become huge and run
  // far beyond the buffer.
  BlockMoveData(buf + 2, buf, -3);
  EXPECT_STREQ(buf, "aabcdf");
}

}  // namespace
