// The README's examples as its reader runs them: every `./quorvel-run`
// example (and the `mkdir` before one), in the README's order, in a folder
// that holds what a clone holds, with this build's program in the place of
// the Release build that ./quorvel-run makes; then every file they name is
// checked for the code it should hold.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/ScriptStrings.h"
#include "common/AppRun.h"
#include "common/Decode.h"
#include "common/Ghostscript.h"
#include "common/Messages.h"
#include "common/Readme.h"
#include "common/SheetFixture.h"
#include "common/TestKit.h"
#include "common/Tiff.h"
#include "label/LabelFile.h"
#include "label/LabelItems.h"
#include "state/Shared.h"
#include "toolbox/Drawing.h"
#include "ui/SettingsKit.h"

namespace {

namespace fs = std::filesystem;

struct Made {
  std::string type, data;
};

TEST(ReadmeExamples, QuorvelRunExamplesWriteTheFilesTheyName) {
  const std::string work = qvtest::ScratchDir("readme-examples");
  const std::string home = qvtest::ScratchDir("readme-examples-home");
  // A file of the clone that an example names is copied into the folder.
  const auto bring = [&work](const std::string& name) {
    const std::string from = std::string(QV_SOURCE_DIR) + "/" + name;
    if (name.empty() || name[0] == '/' || !fs::is_regular_file(from) || fs::exists(work + "/" + name)) return;
    fs::create_directories(fs::path(work + "/" + name).parent_path());
    fs::copy_file(from, work + "/" + name);
  };
  const std::vector<qvtest::ReadmeCommand> commands = qvtest::ReadmeCommands({"./quorvel-run ", "mkdir "});
  ASSERT_GE(commands.size(), 8u);

  std::map<std::string, Made> made;  // what each file written holds, by its path in the work folder
  int sheets = 0, imports = 0;
  for (const qvtest::ReadmeCommand& c : commands) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> words = qvtest::ShellWords(c.line);
    ASSERT_GE(words.size(), 2u);
    if (words[0] == "mkdir") {
      for (size_t i = 1; i < words.size(); ++i)
        if (words[i][0] != '-') fs::create_directories(work + "/" + words[i]);
      continue;
    }
    // ./quorvel-run SCRIPT [FILE ...]: the files, then the script, and quit.
    const std::string script = words[1];
    for (size_t i = 2; i < words.size(); ++i) bring(words[i]);
    // An import: mode,file,length,field,first,title,count.
    const std::vector<std::string> parts = qvtest::ImportParts(script);
    if (!parts.empty()) {
      ASSERT_EQ(parts.size(), 7u);
      bring(parts[1]);
    }
    std::vector<std::string> args(words.begin() + 2, words.end());
    args.insert(args.end(), {"--script", script, "--quit"});
    const qvtest::AppRun r = qvtest::RunApp(args, home, work);
    ASSERT_EQ(r.status, 0) << r.errors;

    if (!parts.empty()) {
      // One file per record, named by its title field, holding the code of
      // its code field.
      for (const qvtest::ScriptFile& f : qvtest::ImportScriptFiles(script, work)) made[f.path] = {f.type, f.data};
      ++imports;
      continue;
    }
    const std::string file = qvtest::ScriptValue(script, "export");
    ASSERT_FALSE(file.empty());
    Made m{qvtest::ScriptValue(script, "type"), qvtest::ScriptValue(script, "data")};
    if (m.type.empty() && words.size() > 2) {
      // A script that names only the output: the code of the file opened.
      const std::string opened = words[2];
      if (made.count(opened)) {
        m = made[opened];
      } else {
        ASSERT_EQ(fs::path(opened).extension(), ".lbl");
        // The whole sheet of a label file: every label's codes at their places.
        std::string why;
        const std::string bytes = qvtest::ReadFile(work + "/" + opened);
        ASSERT_TRUE(QvLoadLabelFileBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), &why)) << why;
        const LabelLayout sheet = labelBack;
        killLabelItems();
        const qvtest::GsRender page = qvtest::RenderWithGhostscript(work + "/" + file, 300);
        ASSERT_TRUE(page.ok) << page.log;
        qvtest::ExpectSheetCodesDecode(page.bitmap, 300, sheet);
        ++sheets;
        continue;
      }
    }
    made[file] = m;
  }
  EXPECT_EQ(sheets, 1);
  EXPECT_EQ(imports, 1);
  std::vector<qvtest::ScriptFile> files;
  for (const auto& [file, m] : made) files.push_back({work + "/" + file, m.type, m.data});
  qvtest::ExpectScriptFiles(files);
}

// The README's /tmp/ paths put into a folder of the test's, as bash reads the
// command afterwards: the folder's path holds "/tmp/" itself (a clone under
// /tmp), blanks and both quotes, bare or inside either quote.
TEST(ReadmeExamples, AFolderPutIntoACommandIsReadBackWhole) {
  const std::string folder = "/tmp/q x/it's \"a\" $HOME `b` \\/tmp";
  const struct {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"v /tmp/a.eps", {"v", folder + "/a.eps"}},
      {"v '{export:\"/tmp/a.eps\"}' /tmp/", {"v", "{export:\"" + folder + "/a.eps\"}", folder + "/"}},
      {"v \"['$X/tmp/b']\" x/tmp/", {"v", "['" + folder + "/b']", "x" + folder + "/"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string line = qvtest::ReplaceInCommand(c.line, "/tmp/", folder + "/");
    std::string out, err;
    ASSERT_EQ(qvtest::RunCapture({"env", "X=", "bash", "-c", "printf '%s\\0' " + line.substr(2)}, &out, &err), 0)
        << line << err;
    std::vector<std::string> words{"v"};
    for (size_t at = 0, end; (end = out.find('\0', at)) != std::string::npos; at = end + 1)
      words.push_back(out.substr(at, end - at));
    EXPECT_EQ(words, c.words) << line;
  }
}

// The import example's file is in the repository, and the README shows
// what it holds.
TEST(ReadmeExamples, TheImportFileIsTheOneShown) {
  const std::string csv = qvtest::ReadFile(std::string(QV_SOURCE_DIR) + "/docs/examples/codes.csv");
  ASSERT_FALSE(csv.empty());
  const std::string readme = qvtest::ReadFile(std::string(QV_SOURCE_DIR) + "/README.md");
  std::stringstream lines(csv);
  for (std::string line; std::getline(lines, line);)
    EXPECT_NE(readme.find("\n       " + line + "\n"), std::string::npos) << line;
}

// The script keys and code-type names the README lists are the program's.
TEST(ReadmeExamples, ScriptKeysAndCodeTypeNamesListedAreTaken) {
  const std::string readme = qvtest::ReadFile(std::string(QV_SOURCE_DIR) + "/README.md");
  const size_t section = readme.find("\n## Script strings\n");
  ASSERT_NE(section, std::string::npos);
  std::stringstream lines(readme.substr(section));
  int keys = 0;
  std::string names;
  bool inNames = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("| `", 0) == 0) {
      // "| `continuous`, `stripper` | ...": the first cell's keys.
      const std::string cell = line.substr(2, line.find(" |", 2) - 2);
      for (size_t at = cell.find('`'); at != std::string::npos; at = cell.find('`', cell.find('`', at + 1) + 1)) {
        const std::string key = cell.substr(at + 1, cell.find('`', at + 1) - at - 1);
        EXPECT_TRUE(QvScriptKeyKnown(key.c_str())) << key;
        ++keys;
      }
    }
    if (line.rfind("Code-type names", 0) == 0) inNames = true;
    else if (inNames && line.empty()) inNames = false;
    else if (inNames) names += line + " ";
  }
  EXPECT_GE(keys, 20);
  int taken = 0;
  for (size_t at = names.find('`'); at != std::string::npos; at = names.find('`', names.find('`', at + 1) + 1)) {
    const std::string name = names.substr(at + 1, names.find('`', at + 1) - at - 1);
    qvtest::CaptureMessages();
    parseCodeType(name.c_str());
    EXPECT_TRUE(qvtest::Messages().empty()) << name;
    ++taken;
  }
  EXPECT_GE(taken, 100);
}

// The least bar height the key table names is the least a script's height
// takes, either way; half of it, which the defaults file would keep as 0,
// is refused.
TEST(ReadmeExamples, TheLeastHeightTheKeyTableNamesIsTheLeastTaken) {
  const std::string readme = qvtest::ReadFile(std::string(QV_SOURCE_DIR) + "/README.md");
  const size_t row = readme.find("\n| `height` | a number of at least ");
  ASSERT_NE(row, std::string::npos);
  const size_t from = readme.find("at least ", row) + 9;
  const std::string least = readme.substr(from, readme.find_first_of(", ", from) - from);
  ASSERT_NE(readme.find("at most -" + least, from), std::string::npos) << least;
  const double value = std::stod(least);
  char half[32];
  std::snprintf(half, sizeof half, "%.6f", value / 2);
  const struct {
    std::string height;
    bool taken;
  } cases[] = {{least, true}, {"-" + least, true}, {half, false}, {std::string("-") + half, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    qvtest::ResetForScripts();
    Hei = 20;
    SetPropertyFromScript("height", c.height.c_str());
    EXPECT_EQ(qvtest::Messages().empty(), c.taken) << qvtest::MessagesAsWritten();
    EXPECT_EQ(Hei, c.taken ? value : 20);
  }
}

// What the README says a script does, run as its reader would run it
// (quorvel --script '...' --quit in a folder of its own): each case names
// the README's words (found in the README, its line breaks read as
// blanks), the script, and what the run leaves: its exit status, the
// message it names, the files it writes or does not, and what they hold.
TEST(ReadmeExamples, WhatTheReadmeSaysAScriptDoesItDoes) {
  std::string readme = qvtest::ReadFile(std::string(QV_SOURCE_DIR) + "/README.md");
  for (char& c : readme)
    if (c == '\n') c = ' ';
  for (size_t at; (at = readme.find("  ")) != std::string::npos;) readme.erase(at, 1);
  const std::string work = qvtest::ScratchDir("readme-claims");
  const std::string home = qvtest::ScratchDir("readme-claims-home");
  fs::create_directories(work + "/out");
  const std::string ean = "type:\"EAN 13\", data:\"590123412345\", ";
  struct Claim {
    std::string says;    // the README's words
    std::string script;
    int message;         // 0: the run succeeds
    std::vector<qvtest::ScriptFile> files;  // written, and what they hold
    std::vector<std::string> none;          // not there after the run
  };
  const std::vector<Claim> claims = {
      {"`AB CD` is named `Code-128-AB-CD`", "{type:\"Code 128\", data:\"AB CD\", saved:\"eps\", saveto:\"out/\"}", 0,
       {{work + "/out/Code-128-AB-CD", "Code 128", "AB CD"}}, {work + "/out/Code-128-ABD"}},
      {"`EAN 13` writes the code of 000000000000", "{type:\"EAN 13\", import:\"clip\", saved:\"eps\", saveto:\"out/\"}",
       0, {{work + "/out/EAN-13-0000000000000", "EAN 13", "000000000000"}}, {}},
      {"`Code 128` nothing (message 78)",
       "{type:\"Code 128\", import:\"clip\", saved:\"eps\", saveto:\"out/clip/\"}", 78, {}, {work + "/out/clip"}},
      {"folders of the path that are not there are made", "{" + ean + "saved:\"eps\", export:\"made/deeper/x.eps\"}",
       0, {{work + "/made/deeper/x.eps", "EAN 13", "590123412345"}}, {}},
      {"one that is not there fails with message 33, and nothing is made",
       "{" + ean + "saved:\"eps\", saveto:\"not-there/\"}", 33, {}, {work + "/not-there"}},
      {"`height:\"10\"` makes a box 10 mm high", "{" + ean + "height:\"10\", saved:\"eps\", export:\"h10.eps\"}", 0,
       {{work + "/h10.eps", "EAN 13", "590123412345"}}, {}},
      {"(`options:\"box,boxx\"` draws the box and nothing else)",
       "{" + ean + "options:\"box,boxx\", saved:\"eps\", export:\"boxx.eps\"}", 0,
       {{work + "/boxx.eps", "EAN 13", "590123412345"}}, {}},
      {"(`{options:\"ExMarg 51\"}`: \"ExMarg 51: 0 to 50\")", "{options:\"ExMarg 51\"}", 79, {}, {}},
      {"| `number` | a whole number from 1 to 2147483647 (anything else is refused, message 172)",
       "{number:\"abc\"}", 172, {}, {}},
      {"| `number` | a whole number from 1 to 2147483647 (anything else is refused, message 172)",
       "{number:\"-5\"}", 172, {}, {}},
      {"`{type:\"EAN 8\", data:\"9638507\", saved:\"ps\"}` writes `EAN-8-96385074.EPS`",
       "{type:\"EAN 8\", data:\"9638507\", saved:\"ps\"}", 0, {{work + "/EAN-8-96385074.EPS", "EAN 8", "9638507"}},
       {}},
      {"In a `saveto` (or `Fold`) folder it gets none (`EAN-13-5901234123457`)",
       "{" + ean + "saved:\"eps\", saveto:\"out/\"}", 0, {{work + "/out/EAN-13-5901234123457", "EAN 13", "590123412345"}},
       {}},
      {"A PDF ends in `.pdf` on all three roads (`EAN-13-5901234123457.pdf`, `DefaultBarcode.pdf`)",
       "{" + ean + "saved:\"pdf\", saveto:\"out/\"}", 0,
       {{work + "/out/EAN-13-5901234123457.pdf", "EAN 13", "590123412345"}}, {}},
      {"A PDF ends in `.pdf` on all three roads (`EAN-13-5901234123457.pdf`, `DefaultBarcode.pdf`)",
       "{" + ean + "saved:\"pdf\", def:\"1\"}", 0, {{work + "/DefaultBarcode.pdf", "EAN 13", "590123412345"}}, {}},
      {"`def` writes `DefaultBarcode`", "{" + ean + "saved:\"eps\", def:\"1\"}", 0,
       {{work + "/DefaultBarcode", "EAN 13", "590123412345"}}, {}},
      {"and is refused in one without, where nobody could be asked (message 209: nothing is written)",
       "{" + ean + "saved:\"eps\", export:\"\"}", 209, {}, {}},
  };
  std::vector<qvtest::ScriptFile> written;
  for (const Claim& c : claims) {
    SCOPED_TRACE(c.script);
    EXPECT_NE(readme.find(c.says), std::string::npos) << "the README does not say: " << c.says;
    const qvtest::AppRun r = qvtest::RunApp({"--script", c.script, "--quit"}, home, work);
    if (c.message == 0) {
      EXPECT_EQ(r.status, 0) << r.errors;
      EXPECT_EQ(r.errors.find("Quorvel message"), std::string::npos) << r.errors;
    } else {
      EXPECT_NE(r.status, 0);
      EXPECT_NE(r.errors.find("Quorvel message " + std::to_string(c.message) + ":"), std::string::npos) << r.errors;
    }
    if (c.message == 79) {
      EXPECT_NE(r.errors.find("(ExMarg 51: 0 to 50)"), std::string::npos) << r.errors;
    }
    if (c.message == 209) {
      EXPECT_EQ(r.errors.find("message 33"), std::string::npos) << r.errors;
    }
    for (const qvtest::ScriptFile& f : c.files) {
      EXPECT_TRUE(fs::is_regular_file(f.path)) << f.path;
      written.push_back(f);
    }
    for (const std::string& path : c.none) EXPECT_FALSE(fs::exists(path)) << path;
  }
  qvtest::ExpectScriptFiles(written);
  // height 10: the box, human-readable line included, is 10 mm high.
  const std::string h10 = qvtest::ReadFile(work + "/h10.eps");
  const size_t box = h10.find("%%HiResBoundingBox:");
  ASSERT_NE(box, std::string::npos);
  double x0, y0, x1, y1;
  ASSERT_EQ(std::sscanf(h10.c_str() + box, "%%%%HiResBoundingBox: %lf %lf %lf %lf", &x0, &y0, &x1, &y1), 4);
  EXPECT_NEAR(y1 - y0, 10 / 25.4 * 72, 0.5);

  // The printing keys are kept nowhere: the defaults file after a script of
  // them is the one after an empty script, and no preferences file is made.
  const std::string keys = "{printer:\"EZ4\", number:\"7\", showprint:\"1\", cutter:\"5\"}";
  EXPECT_NE(readme.find("they are not in the defaults file, so `quorvel --script '{printer:\"EZ4\"}' --quit` leaves "
                        "nothing behind"),
            std::string::npos);
  const std::string keysHome = qvtest::ScratchDir("readme-claims-keys-home");
  ASSERT_EQ(qvtest::RunApp({"--script", "{}", "--quit"}, keysHome, work).status, 0);
  const std::string defaults = keysHome + "/.config/quorvel/quorvel6e.def";
  const std::string empty = qvtest::ReadFile(defaults);
  ASSERT_FALSE(empty.empty());
  const qvtest::AppRun r = qvtest::RunApp({"--script", keys, "--quit"}, keysHome, work);
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(qvtest::ReadFile(defaults) == empty) << "the defaults file keeps a printing key";
  EXPECT_FALSE(fs::exists(keysHome + "/.config/quorvel/Pref.def"));
  EXPECT_FALSE(fs::exists(keysHome + "/.config/quorvel/Therm.def"));
}

}  // namespace

namespace readmesizes {

// The README's words, its line breaks and indents read as single blanks.
std::string ReadmeText() {
  std::string readme = qvtest::ReadFile(std::string(QV_SOURCE_DIR) + "/README.md");
  for (char& c : readme)
    if (c == '\n') c = ' ';
  for (size_t at; (at = readme.find("  ")) != std::string::npos;) readme.erase(at, 1);
  return readme;
}

// The exact box of an EPS file, in points.
qvtest::GsBox Box(const std::string& path) { return qvtest::HiResBoundingBox(qvtest::ReadFile(path)); }

// A PICT file's frame in points.
Rect Frame(const std::string& path) {
  Rect r{};
  PicHandle p = QvReadPictFile(path.c_str());
  if (!p) return r;
  QDGetPictureBounds(p, &r);
  KillPicture(p);
  return r;
}

}  // namespace readmesizes

// What the README says each output of a single code measures, as a reader
// makes them: the EPS's box, the TIFF (after the settings window chose it,
// which the defaults file keeps) and the PICT; the code too large for a
// picture refused by the PICT and the TIFF.
TEST(ReadmeExamples, WhatTheReadmeSaysEachOutputMeasuresHolds) {
  namespace rs = readmesizes;
  const std::string readme = rs::ReadmeText();
  const std::string work = qvtest::ScratchDir("readme-sizes");
  const std::string ean = "{type:\"EAN 13\", data:\"590123412345\", ";
  const std::string wide = "{type:\"Code 128\", data:\"ABCDEFGHIJKLMNOPQRST\", ";
  for (const char* says :
       {"108.64 x 74.44 points for the EAN-13 `590123412345` at size 100",
        "941.51 points wide for the Code 128 above at size 183", "905 x 620 for the EAN-13",
        "`quorvel --script '{type:\"EAN 13\", data:\"590123412345\", export:\"e.tif\"}' --quit` writes that TIFF",
        "the EAN-13 is a PICT of 108 x 74 points", "the Code 128 926 points wide",
        "Code 128 `ABCDEFGHIJKLMNOPQRST` is 926 points wide at size 183 and has one, at size 184 it has none",
        "refused by `pictfile`, `pictclip` and the TIFF with message 76"})
    EXPECT_NE(readme.find(says), std::string::npos) << "the README does not say: " << says;

  const std::string home = qvtest::ScratchDir("readme-sizes-home");
  const auto run = [&](const std::string& script, const std::string& in) {
    return qvtest::RunApp({"--script", script, "--quit"}, in, work);
  };
  ASSERT_EQ(run(ean + "saved:\"eps\", export:\"e.eps\"}", home).status, 0);
  ASSERT_EQ(run(wide + "size:\"183\", saved:\"eps\", export:\"w.eps\"}", home).status, 0);
  ASSERT_EQ(run(ean + "saved:\"pictfile\", export:\"e.pict\"}", home).status, 0);
  ASSERT_EQ(run(wide + "size:\"183\", saved:\"pictfile\", export:\"w.pict\"}", home).status, 0);
  const qvtest::GsBox e = rs::Box(work + "/e.eps"), w = rs::Box(work + "/w.eps");
  ASSERT_TRUE(e.ok && w.ok);
  EXPECT_NEAR(e.urx - e.llx, 108.64, 0.005);
  EXPECT_NEAR(e.ury - e.lly, 74.44, 0.005);
  EXPECT_NEAR(w.urx - w.llx, 941.51, 0.005);
  const Rect pict = rs::Frame(work + "/e.pict"), widePict = rs::Frame(work + "/w.pict");
  EXPECT_EQ(pict.right - pict.left, 108);
  EXPECT_EQ(pict.bottom - pict.top, 74);
  EXPECT_EQ(widePict.right - widePict.left, 926);
  const qvtest::AppRun tooWide = run(wide + "size:\"184\", saved:\"pictfile\", export:\"w184.pict\"}", home);
  EXPECT_NE(tooWide.errors.find("Quorvel message 76:"), std::string::npos) << tooWide.errors;
  EXPECT_FALSE(std::filesystem::exists(work + "/w184.pict"));

  // The output kind the settings window left at quit: TIFF, with the size
  // and height an EAN-13 has at first.
  Siz = 100;
  Hei = 26.26;
  const std::string tiffHome = qvtest::HomeWritingKind("readme-sizes-tiff-home", kOutTiff, kIllAi88, kPostEps);
  const qvtest::AppRun made = run(ean + "export:\"e.tif\"}", tiffHome);
  ASSERT_EQ(made.status, 0) << made.errors;
  const qvtest::TiffRead t = qvtest::ReadTiff(work + "/e.tif");
  ASSERT_TRUE(t.ok) << t.error;
  EXPECT_EQ(t.width, 905u);
  EXPECT_EQ(t.height, 620u);
  EXPECT_FLOAT_EQ(t.xResolution, 600);
  const qvtest::AppRun tooWideTiff = run(wide + "size:\"184\", export:\"w184.tif\"}", tiffHome);
  EXPECT_NE(tooWideTiff.errors.find("Quorvel message 76:"), std::string::npos) << tooWideTiff.errors;
  EXPECT_FALSE(std::filesystem::exists(work + "/w184.tif"));
}

// What the README says the next run starts with: the data the last one
// left, as the code text in use; none after --reset-defaults.
TEST(ReadmeExamples, TheNextRunStartsWithTheDataTheLastOneLeft) {
  const std::string readme = readmesizes::ReadmeText();
  const std::string first = "{type:\"EAN 13\", data:\"590123412345\", saved:\"eps\", export:\"a.eps\"}";
  const std::string next = "{saved:\"eps\", export:\"b.eps\"}";
  EXPECT_NE(readme.find("The next run starts with them: the data in the code field, and as the code text in use, so "
                        "that after `quorvel --script '" + first + "' --quit` the run `quorvel --script '" + next +
                        "' --quit` makes the same code again."),
            std::string::npos);
  EXPECT_NE(readme.find("a run starts with the one the defaults file keeps (the last run's), or with none after "
                        "`--reset-defaults`"),
            std::string::npos);
  const std::string work = qvtest::ScratchDir("readme-next-run");
  const std::string home = qvtest::ScratchDir("readme-next-run-home");
  for (const std::string& script : {first, next}) {
    const qvtest::AppRun r = qvtest::RunApp({"--script", script, "--quit"}, home, work);
    ASSERT_EQ(r.status, 0) << r.errors;
  }
  const qvtest::AppRun reset =
      qvtest::RunApp({"--reset-defaults", "--script", "{saved:\"eps\", export:\"c.eps\"}", "--quit"}, home, work);
  ASSERT_EQ(reset.status, 0) << reset.errors;
  qvtest::ExpectScriptFiles({{work + "/a.eps", "EAN 13", "590123412345"},
                             {work + "/b.eps", "EAN 13", "590123412345"},
                             {work + "/c.eps", "EAN 13", "000000000000"}});
}

// What the README says of a print script in a run without a display: it is
// refused with message 210 (the script is no file's name), nothing printed.
TEST(ReadmeExamples, APrintScriptWithoutADisplayIsRefused) {
  const std::string readme = readmesizes::ReadmeText();
  EXPECT_NE(readme.find("A run without a display has no print window, so there a print script is refused with message "
                        "210 and nothing is printed (`quorvel sheet.lbl --print '{number:\"2\"}' --quit`)"),
            std::string::npos);
  const std::string work = qvtest::ScratchDir("readme-print-script");
  std::filesystem::copy_file(qvtest::SheetFixturePath(), work + "/sheet.lbl");
  const qvtest::AppRun r = qvtest::RunApp({"sheet.lbl", "--print", "{number:\"2\"}", "--quit"}, "", work);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.errors.find("Quorvel message 210:"), std::string::npos) << r.errors;
  EXPECT_EQ(r.errors.find("Quorvel message 86:"), std::string::npos) << r.errors;
}

class ReadmeWindow : public SettingsWindowTest {
 protected:
  // Whether the output mark is drawn ticked: the dark pixels inside its
  // ring, which a tick fills.
  static int MarkInk() {
    const std::string png = qvtest::OutDir() + "/readme-output-mark.png";
    if (!QvSaveWindowPNG(wp, png.c_str())) return -1;
    qvtest::Bitmap b;
    if (!qvtest::ReadPngGray(png, &b)) return -1;
    int dark = 0;
    for (int y = 117; y < 125; ++y)
      for (int x = 116; x < 123; ++x) dark += b.at(x, y) < 100;
    return dark;
  }
};

// What the README says of the output mark: ticked, as at first, OK only
// shows the code; clear, OK writes the file too.
TEST_F(ReadmeWindow, TheOutputMarkTickedKeepsOkToThePreview) {
  const std::string readme = readmesizes::ReadmeText();
  EXPECT_NE(readme.find("The mark beside the output pop-up (`Output`) keeps OK to the preview while it is ticked, as "
                        "it is at first; click it clear and OK writes the output file too"),
            std::string::npos);
  const std::string folder = qvtest::ScratchDir("readme-output-mark");
  OutputInto(folder);
  tool = kOutEps, ill = kIllAi88, purePost = kPostEps, outToFile = kToFile;
  ClickField(TEH);
  Type("590123412345");
  const int ticked = MarkInk();
  PressOK();
  EXPECT_NE(disp2, nullptr);
  EXPECT_TRUE(qvtest::FolderFiles(folder).empty());
  Click(118, 118);  // the mark
  const int clear = MarkInk();
  EXPECT_GT(ticked, clear) << "the mark is not drawn ticked at first";
  PressOK();
  const std::vector<std::string> written = qvtest::FolderFiles(folder);
  ASSERT_EQ(written.size(), 1u);
  qvtest::ExpectScriptFiles({{folder + "/" + written[0], "EAN 13", "590123412345"}});
}
