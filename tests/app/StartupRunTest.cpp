// The application run as a command: start-up reads the defaults file, quit
// writes it, --reset-defaults starts from the catalogue's defaults, and bad
// scripts end the run with a message and a non-zero status.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "common/AppRun.h"
#include "common/TestKit.h"

namespace {

std::string defaultsFile(const std::string& home) { return home + "/.config/quorvel/quorvel6e.def"; }

// Field n (0-based) of a defaults file.
std::string field(const std::string& file, int n) {
  size_t at = 0;
  for (int i = 0; i < n; ++i) {
    at = file.find("<end>\n", at);
    if (at == std::string::npos) return "";
    at += 6;
  }
  return file.substr(at, file.find("<end>\n", at) - at);
}

TEST(StartupRun, DefaultsFileRoundTripsAndResets) {
  const std::string home = qvtest::ScratchDir("startup-home");
  const std::string path = defaultsFile(home);

  // A first run with no defaults file starts from the catalogue's defaults
  // and writes them at quit.
  qvtest::AppRun r = qvtest::RunApp({"--quit"}, home);
  ASSERT_EQ(r.status, 0) << r.errors;
  const std::string fresh = qvtest::ReadFile(path);
  ASSERT_FALSE(fresh.empty());
  EXPECT_EQ(field(fresh, 1), "Default");
  // The human-readable line is on from the first start.
  EXPECT_EQ(field(fresh, 7), "1");

  // A script that fails leaves nothing behind.
  const std::string eps = home + "/code.eps";
  r = qvtest::RunApp({"--script", "{type:\"EAN 8\", data:\"96385X\", bwr:\"15\", saved:\"eps\", export:\"" + eps + "\"}",
                      "--quit"},
                     home);
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(qvtest::ReadFile(path), fresh);
  // One that succeeds puts its code type back, and its code text and bar
  // width reduction last: the next script makes its code with them, and
  // quit writes them.
  const std::string second = home + "/second.eps";
  r = qvtest::RunApp({"--script", "{type:\"EAN 8\", data:\"9638507\", bwr:\"15\", saved:\"eps\", export:\"" + eps + "\"}",
                      "--script", "{type:\"EAN 13\", data:\"590123412345\", saved:\"eps\", export:\"" + second + "\"}",
                      "--script", "{data:\"9638507\"}", "--quit"},
                     home);
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_NE(qvtest::ReadFile(second).find("bwr:\"15\",data:\"590123412345\""), std::string::npos);
  const std::string lasting = qvtest::ReadFile(path);
  EXPECT_EQ(field(lasting, 2), field(fresh, 2));  // the code type
  EXPECT_EQ(field(lasting, 21), "15");           // the bar width reduction
  EXPECT_EQ(field(lasting, 30), "9638507");      // the code text
  r = qvtest::RunApp({"--reset-defaults", "--quit"}, home);
  ASSERT_EQ(r.status, 0) << r.errors;
  // The settings of an EPS opened (the code text, the bar width reduction)
  // are written at quit.
  r = qvtest::RunApp({eps, "--quit"}, home);
  ASSERT_EQ(r.status, 0) << r.errors;
  const std::string changed = qvtest::ReadFile(path);
  EXPECT_NE(changed, fresh);
  EXPECT_NE(changed.find("9638507<end>"), std::string::npos);

  // The next run reads them back: quitting at once writes the same file.
  r = qvtest::RunApp({"--quit"}, home);
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(qvtest::ReadFile(path), changed);

  // --reset-defaults deletes the file first: the run starts as the first did.
  r = qvtest::RunApp({"--reset-defaults", "--quit"}, home);
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(qvtest::ReadFile(path), fresh);
}

TEST(StartupRun, BadInputEndsWithAMessageAndFailure) {
  const std::string home = qvtest::ScratchDir("startup-bad");
  const std::string out = qvtest::ScratchDir("startup-bad-out");
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{"--script", "{type:\"EAN 99\", data:\"590123412345\", saved:\"eps\", export:\"" + out + "/a.eps\"}", "--quit"},
       "code type named by the script is not known"},
      {{"--script", "{data:\"" + std::string(253, '1') + "\", saved:\"eps\", export:\"" + out + "/b.eps\"}", "--quit"},
       "at most 252 characters"},
      {{"--script", "type:\"EAN 13\", data:\"590123412345\"", "--quit"}, "script could not be read"},
      {{"--script", "{data:\"1\"" + std::string(2100, ' ') + "}", "--quit"}, "script could not be read"},
      {{out + "/missing.eps", "--quit"}, "could not be opened"},
      {{out + "/label.lbl", "--quit"}, "not a readable label file"},
  };
  std::ofstream(out + "/label.lbl") << "not a label";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    qvtest::AppRun r = qvtest::RunApp(c.args, home);
    EXPECT_EQ(r.status, 1) << r.errors;
    EXPECT_NE(r.errors.find(c.says), std::string::npos) << r.errors;
  }
  EXPECT_FALSE(std::filesystem::exists(out + "/a.eps"));
  EXPECT_FALSE(std::filesystem::exists(out + "/b.eps"));
}

// A defaults file that cannot be read or written costs the settings, not the
// run: the message goes to standard error and the code is still made.
TEST(StartupRun, SettingsFileTroubleOnlyInforms) {
  const std::string home = qvtest::ScratchDir("startup-settings");
  const std::string out = qvtest::ScratchDir("startup-settings-out");
  const std::string script =
      "{type:\"EAN 13\", data:\"590123412345\", saved:\"eps\", export:\"" + out + "/c.eps\"}";

  std::filesystem::create_directories(home + "/.config/quorvel");
  std::ofstream(defaultsFile(home)) << "7<end>\nDefault<end>\n0<end>\n";  // cut short
  qvtest::AppRun r = qvtest::RunApp({"--script", script, "--quit"}, home);
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_NE(r.errors.find("message 84"), std::string::npos) << r.errors;
  EXPECT_TRUE(std::filesystem::exists(out + "/c.eps"));
  // Quit wrote a whole file again.
  EXPECT_EQ(field(qvtest::ReadFile(defaultsFile(home)), 1), "Default");

  // A settings folder that is a file: nothing can be saved.
  const std::string blocked = qvtest::ScratchDir("startup-settings-blocked");
  std::filesystem::create_directories(blocked + "/.config");
  std::ofstream(blocked + "/.config/quorvel") << "a file, not a folder";
  std::filesystem::remove(out + "/c.eps");
  r = qvtest::RunApp({"--script", script, "--quit"}, blocked);
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_NE(r.errors.find("message 85"), std::string::npos) << r.errors;
  EXPECT_TRUE(std::filesystem::exists(out + "/c.eps"));
}

}  // namespace

namespace {

// The libraries the dynamic loader brought into a run, as LD_DEBUG=libs
// names them on standard error ("calling init: /path/libfoo.so.1").
std::set<std::string> LoadedLibraries(const std::string& errors) {
  std::set<std::string> loaded;
  size_t at = 0;
  while ((at = errors.find("calling init: ", at)) != std::string::npos) {
    at += 14;
    const size_t end = errors.find('\n', at);
    const std::string path = errors.substr(at, end - at);
    loaded.insert(path.substr(path.rfind('/') + 1));
  }
  return loaded;
}

bool AnyStartsWith(const std::set<std::string>& names, const std::string& prefix) {
  for (const std::string& n : names)
    if (n.rfind(prefix, 0) == 0) return true;
  return false;
}

}  // namespace

// An unattended run that writes an EAN-13 EPS loads none of the libraries
// that only windows, drawn pictures, picture files, printing, TIFF files,
// the HTTP service, the session bus or the few code types of zint need, and
// nor does one that keeps the picture (PICT): a picture is recorded without
// pixels, nor FreeType: the bar font's metrics are read from its tables.
// A Code 128 EPS, whose text is set in Helvetica, finds the font without
// fontconfig. A run whose file holds a drawn preview (the DOS EPS
// with its TIFF) loads Cairo and libtiff for it.
TEST(StartupRun, UnattendedRunLoadsOnlyWhatItUses) {
  const std::string home = qvtest::ScratchDir("startup-libs");
  const std::string out = qvtest::ScratchDir("startup-libs-out");
  setenv("LD_DEBUG", "libs", 1);
  const qvtest::AppRun eps = qvtest::RunApp(
      {"--script", "{type:\"EAN 13\", data:\"590123412345\", saved:\"eps\", export:\"" + out + "/a.eps\"}", "--quit"},
      home);
  const qvtest::AppRun pict = qvtest::RunApp(
      {"--script", "{type:\"EAN 13\", data:\"590123412345\", saved:\"pictfile\", export:\"" + out + "/a.pict\"}",
       "--quit"},
      home);
  const qvtest::AppRun text = qvtest::RunApp(
      {"--script", "{type:\"Code 128\", data:\"Quorvel-000123\", saved:\"eps\", export:\"" + out + "/c.eps\"}",
       "--quit"},
      home);
  const qvtest::AppRun preview = qvtest::RunApp(
      {"--script", "{type:\"EAN 13\", data:\"590123412345\", saved:\"epsPC\", export:\"" + out + "/b.eps\"}",
       "--quit"},
      home);
  unsetenv("LD_DEBUG");
  for (const qvtest::AppRun* run : {&eps, &pict, &text, &preview}) ASSERT_EQ(run->status, 0) << run->errors;
  for (const char* file : {"/a.eps", "/a.pict", "/c.eps", "/b.eps"})
    EXPECT_TRUE(std::filesystem::exists(out + file)) << file;
  EXPECT_NE(qvtest::ReadFile(out + "/c.eps").find("%%DocumentFonts: Helvetica"), std::string::npos);

  const std::set<std::string> epsLibs = LoadedLibraries(eps.errors);
  const std::set<std::string> pictLibs = LoadedLibraries(pict.errors);
  const std::set<std::string> textLibs = LoadedLibraries(text.errors);
  const std::set<std::string> previewLibs = LoadedLibraries(preview.errors);
  // The loader's report was read: the C runtime is there.
  ASSERT_TRUE(AnyStartsWith(epsLibs, "libc.so")) << eps.errors.substr(0, 2000);
  for (const char* lazy : {"libcairo.so", "libSDL2", "librsvg", "libgdk_pixbuf", "libcups.so", "libcivetweb.so",
                           "libtiff.so", "libgio-2.0.so", "libzint.so", "libfontconfig.so", "libtinyxml2.so"}) {
    SCOPED_TRACE(lazy);
    EXPECT_FALSE(AnyStartsWith(epsLibs, lazy));
    EXPECT_FALSE(AnyStartsWith(pictLibs, lazy));
    EXPECT_FALSE(AnyStartsWith(textLibs, lazy));
  }
  // The EAN-13 runs measure the digits in the bar font from its tables:
  // FreeType, and libpng that it brings, stay out. The Helvetica text is
  // read for the ink of its glyphs, with FreeType.
  for (const char* lazy : {"libfreetype.so", "libpng16.so"}) {
    SCOPED_TRACE(lazy);
    EXPECT_FALSE(AnyStartsWith(epsLibs, lazy));
    EXPECT_FALSE(AnyStartsWith(pictLibs, lazy));
  }
  EXPECT_TRUE(AnyStartsWith(textLibs, "libfreetype.so"));
  EXPECT_TRUE(AnyStartsWith(previewLibs, "libcairo.so"));
  EXPECT_TRUE(AnyStartsWith(previewLibs, "libtiff.so"));
  for (const char* lazy : {"libSDL2", "librsvg", "libgdk_pixbuf", "libcups.so", "libcivetweb.so", "libgio-2.0.so"}) {
    SCOPED_TRACE(lazy);
    EXPECT_FALSE(AnyStartsWith(previewLibs, lazy));
  }
}
