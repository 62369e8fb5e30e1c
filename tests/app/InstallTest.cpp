// The program as it is installed: `cmake --install` into a scratch prefix
// (DESTDIR), the prefix copied elsewhere so that the program can only find
// its own files, and run there with a home of its own; the desktop entry,
// and the label files' type as xdg-mime sees it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/AppRun.h"
#include "common/Cups.h"
#include "common/Decode.h"
#include "common/Ghostscript.h"
#include "common/SheetFixture.h"
#include "common/TestKit.h"
#include "common/Xvfb.h"

namespace {

namespace fs = std::filesystem;

// A folder of /tmp made for the test binary's run and removed at its end.
// xdg-utils' scripts split XDG_DATA_DIRS and XDG_DATA_HOME at blanks, so
// the folders they search lie there, not in the build folder, whose path
// may hold blanks.
const std::string& ShortFolder() {
  static const struct Folder {
    std::string path;
    Folder() {
      char made[] = "/tmp/qvinstall-XXXXXX";
      if (mkdtemp(made)) path = made;
    }
    ~Folder() {
      std::error_code ec;
      if (!path.empty()) fs::remove_all(path, ec);
    }
  } folder;
  return folder.path;
}

// The installed tree, copied away from where it was installed: its usr/.
// Made once per test binary run.
const std::string& InstalledPrefix() {
  static const std::string prefix = [] {
    const std::string root = qvtest::ScratchDir("install");
    const std::string stage = root + "/stage";
    std::string log;
    if (qvtest::RunProgram({"cmake", "-E", "env", "DESTDIR=" + stage, "cmake", "--install", QV_BINARY_DIR, "--prefix",
                            "/usr"},
                           &log) != 0) {
      ADD_FAILURE() << "cmake --install failed: " << log;
      return std::string();
    }
    // Elsewhere, and the staged copy gone: nothing points back to the trees.
    if (ShortFolder().empty()) {
      ADD_FAILURE() << "no folder in /tmp";
      return std::string();
    }
    const std::string moved = ShortFolder() + "/elsewhere/usr";
    fs::create_directories(moved);
    fs::copy(stage + "/usr", moved, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    fs::remove_all(stage);
    return moved;
  }();
  return prefix;
}

// xdg-utils' commands with the installed prefix first on XDG_DATA_DIRS and
// folders of the test's own for the user's settings.
int RunXdg(const std::vector<std::string>& command, std::string* output) {
  const std::string home = ShortFolder() + "/xdg-home";
  std::vector<std::string> argv{"env", "-i", "PATH=/usr/bin:/bin", "HOME=" + home,
                                "XDG_DATA_HOME=" + home + "/data", "XDG_CONFIG_HOME=" + home + "/config",
                                "XDG_CONFIG_DIRS=" + home + "/etc-xdg",
                                "XDG_DATA_DIRS=" + InstalledPrefix() + "/share:/usr/share"};
  argv.insert(argv.end(), command.begin(), command.end());
  const int status = qvtest::RunProgram(argv, output);
  while (output && !output->empty() && output->back() == '\n') output->pop_back();
  return status;
}

TEST(Install, TheInstalledCopyMakesCodesAndPrintsLabelsWithItsOwnFiles) {
  const std::string& prefix = InstalledPrefix();
  ASSERT_FALSE(prefix.empty());
  const std::string program = prefix + "/bin/quorvel";
  ASSERT_TRUE(fs::exists(program));
  for (const char* file : {"share/quorvel/messages.qvr", "share/quorvel/dialogs.xml", "share/quorvel/fonts/Quorvel.otf",
                           "share/quorvel/help/index.html"})
    EXPECT_TRUE(fs::exists(prefix + "/" + file)) << file;

  // A code.
  const std::string home = qvtest::ScratchDir("install-home");
  const std::string out = qvtest::ScratchDir("install-out");
  const std::string eps = out + "/code.eps";
  qvtest::AppRun r = qvtest::RunAppBinary(
      program, {"--script", "{type:\"EAN 13\", data:\"590123412345\", saved:\"eps\", export:\"" + eps + "\"}", "--quit"},
      home, out);
  ASSERT_EQ(r.status, 0) << r.errors;
  const qvtest::GsRender code = qvtest::RenderWithGhostscript(eps, 400);
  ASSERT_TRUE(code.ok) << code.log;
  EXPECT_EQ(qvtest::DecodeBitmap(code.bitmap, "EAN-13").text, "5901234123457");

  // A label file opened and its sheet printed to PDF (a queue that prints
  // into a file).
  const qvtest::CupsServer& cups = qvtest::PrivateCups();
  ASSERT_TRUE(cups.ok) << cups.error;
  const std::string pdf = cups.outDir + "/qvfile.pdf";
  fs::remove(pdf);
  const std::string sheet = out + "/sheet.lbl";
  fs::copy_file(qvtest::SheetFixturePath(), sheet, fs::copy_options::overwrite_existing);
  r = qvtest::RunAppBinary(program, {"--print", sheet, "--quit"}, home, out);
  ASSERT_EQ(r.status, 0) << r.errors;
  ASSERT_TRUE(qvtest::WaitForCupsQueue(0, qvtest::kCupsJob) && fs::exists(pdf)) << r.errors;
  const std::string kept = out + "/sheet.pdf";
  fs::copy_file(pdf, kept, fs::copy_options::overwrite_existing);
  // The page is vector graphics: the EAN-13's modules of under a point need
  // a fine render to read.
  const qvtest::GsRender page = qvtest::RenderWithGhostscript(kept, 400);
  ASSERT_TRUE(page.ok) << page.log;
  EXPECT_EQ(qvtest::DecodeBitmap(page.bitmap, "EAN-13").text, "5901234123457");
  EXPECT_EQ(qvtest::DecodeBitmap(page.bitmap, "Code128").text, "QV-128");
}

// The package holds the program's files and nothing of the repository's:
// no dot files (.gitattributes) and no README of the resources.
TEST(Install, TheInstalledTreeHoldsNoFileOfTheRepository) {
  const std::string& prefix = InstalledPrefix();
  ASSERT_FALSE(prefix.empty());
  std::vector<std::string> strays;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(prefix)) {
    const std::string name = e.path().filename().string();
    if (name[0] == '.' || name == "README.md") strays.push_back(fs::relative(e.path(), prefix).string());
  }
  EXPECT_TRUE(strays.empty()) << ::testing::PrintToString(strays);
  EXPECT_TRUE(fs::exists(prefix + "/share/quorvel/messages.qvr"));
}

TEST(Install, TheDesktopKnowsTheProgramAndItsLabelFiles) {
  const std::string& prefix = InstalledPrefix();
  ASSERT_FALSE(prefix.empty());
  for (const char* program : {"desktop-file-validate", "update-mime-database", "update-desktop-database", "xdg-mime",
                              "mimetype"})
    ASSERT_TRUE(qvtest::OnPath(program)) << program << " is missing: install the packages of quorvel-packages";
  const std::string entry = prefix + "/share/applications/org.quorvel.Quorvel.desktop";
  std::string log;
  EXPECT_EQ(qvtest::RunProgram({"desktop-file-validate", entry}, &log), 0) << log;
  EXPECT_EQ(log, "");
  for (int size : {16, 32, 48, 256})
    EXPECT_TRUE(fs::exists(prefix + "/share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                           "/apps/org.quorvel.Quorvel.png"))
        << size;

  ASSERT_EQ(qvtest::RunProgram({"update-mime-database", prefix + "/share/mime"}, &log), 0) << log;
  ASSERT_EQ(qvtest::RunProgram({"update-desktop-database", prefix + "/share/applications"}, &log), 0) << log;
  const std::string label = qvtest::ScratchDir("install-label") + "/shelf.lbl";
  fs::copy_file(qvtest::SheetFixturePath(), label, fs::copy_options::overwrite_existing);
  std::string type, application;
  ASSERT_EQ(RunXdg({"xdg-mime", "query", "filetype", label}, &type), 0) << type;
  EXPECT_EQ(type, "application/x-quorvel-label");
  ASSERT_EQ(RunXdg({"xdg-mime", "query", "default", "application/x-quorvel-label"}, &application), 0) << application;
  EXPECT_EQ(application, "org.quorvel.Quorvel.desktop");
}

// A launcher starts the program as the desktop entry says, from wherever the
// launcher itself runs (often the root folder): in the user's home folder,
// where the files it makes in its current folder can be written, with the
// files it was given. gio launches the installed entry; the program it runs
// is a stand-in on the PATH that notes its folder and arguments.
TEST(Install, TheDesktopEntryStartsTheProgramInTheHomeFolder) {
  const std::string& prefix = InstalledPrefix();
  ASSERT_FALSE(prefix.empty());
  ASSERT_TRUE(qvtest::OnPath("gio")) << "gio is missing (Debian package libglib2.0-bin)";
  const std::string home = ShortFolder() + "/launch home", bin = ShortFolder() + "/launch-bin";
  const std::string noted = ShortFolder() + "/launched";
  fs::create_directories(home);
  fs::create_directories(bin);
  fs::remove(noted);
  ASSERT_TRUE(qvtest::WriteFile(bin + "/quorvel", "#!/bin/sh\npwd > '" + noted + ".part'\nfor a in \"$@\"; do echo \"$a\" >> '" +
                                                     noted + ".part'; done\nmv '" + noted + ".part' '" + noted + "'\n"));
  fs::permissions(bin + "/quorvel", fs::perms::owner_all);
  std::string log;
  ASSERT_EQ(qvtest::RunProgram({"env", "-C", "/", "-i", "PATH=" + bin + ":/usr/bin:/bin", "HOME=" + home, "gio",
                                "launch", prefix + "/share/applications/org.quorvel.Quorvel.desktop", "/tmp/a b.lbl"},
                               &log),
            0)
      << log;
  ASSERT_TRUE(qvtest::WaitUntil([&] { return fs::exists(noted); }, 60)) << "the entry started nothing";
  EXPECT_EQ(qvtest::ReadFile(noted), home + "\n/tmp/a b.lbl\n");
}

}  // namespace
