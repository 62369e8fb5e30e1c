// The guide that Help opens (resources/help/index.html): its terminal
// examples run as written, with this build's program as the reader's
// `quorvel`; every topic has its section, every picture and link it names is
// in the bundle; and the Help menu, Ctrl-H and the help window's button of
// the real program open that page.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/Services.h"
#include "common/AppRun.h"
#include "common/Cups.h"
#include "common/Readme.h"
#include "common/SheetFixture.h"
#include "common/TestKit.h"
#include "common/UserWalk.h"
#include "common/Xvfb.h"
#include "toolbox/Resources.h"

// A namespace of its own: the folder's tests are compiled together.
namespace helpguide {

namespace fs = std::filesystem;

// The page Help opens, as the bundle beside the program holds it.
std::string BundleGuide() { return QvResourcesDir() + "/help/index.html"; }

// The path of a file URL, its percent escapes read.
std::string UrlPath(const std::string& url) {
  std::string path;
  for (size_t i = std::string("file://").size(); i < url.size(); ++i) {
    if (url[i] == '%' && i + 2 < url.size()) {
      path += char(std::stoi(url.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      path += url[i];
    }
  }
  return path;
}

// Every value of an attribute in the page, in order.
std::vector<std::string> AttributeValues(const std::string& page, const std::string& attribute) {
  std::vector<std::string> values;
  const std::regex pattern("\\s" + attribute + "=\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), pattern); it != std::sregex_iterator(); ++it)
    values.push_back((*it)[1]);
  return values;
}

TEST(HelpGuide, EveryTopicHasItsSectionAndEveryPictureAndLinkIsThere) {
  const std::string page = qvtest::ReadFile(BundleGuide());
  ASSERT_FALSE(page.empty()) << BundleGuide();
  EXPECT_EQ(page, qvtest::ReadFile(qvtest::GuidePath())) << "the bundle holds the guide of the sources";
  const std::vector<std::string> ids = AttributeValues(page, "id");
  const std::set<std::string> sections(ids.begin(), ids.end());
  EXPECT_EQ(sections.size(), ids.size()) << "an id named twice";
  // The topics a new user looks for, each a section that the contents link to.
  const std::vector<std::string> hrefs = AttributeValues(page, "href");
  for (const char* topic : {"codes", "labels", "templates", "import", "serial", "printing", "scripts", "launch",
                            "script-strings", "scripts-menu", "bus"}) {
    EXPECT_TRUE(sections.count(topic)) << topic;
    EXPECT_NE(std::find(hrefs.begin(), hrefs.end(), std::string("#") + topic), hrefs.end()) << topic;
  }
  // The merge fields are shown as the user types them.
  EXPECT_NE(page.find("<code>&lt;&lt;n&gt;&gt;</code>"), std::string::npos);

  const fs::path folder = fs::path(BundleGuide()).parent_path();
  std::vector<std::string> targets = AttributeValues(page, "src");
  EXPECT_GE(targets.size(), 10u);
  for (const std::string& picture : targets) {
    SCOPED_TRACE(picture);
    EXPECT_EQ(fs::path(picture).extension(), ".png");
    // A PNG file, small enough for a page.
    const std::string bytes = qvtest::ReadFile((folder / picture).string());
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_LT(bytes.size(), 100000u);
  }
  targets.insert(targets.end(), hrefs.begin(), hrefs.end());
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    ASSERT_FALSE(target.empty());
    if (target[0] == '#') EXPECT_TRUE(sections.count(target.substr(1)));
    else EXPECT_TRUE(fs::is_regular_file(folder / target));
  }
}

TEST(HelpGuide, TerminalExamplesRunAsWritten) {
  const std::string work = qvtest::ScratchDir("guide-examples");
  const std::string home = qvtest::ScratchDir("guide-examples-home");
  // The label file the examples name is one the reader saved: the tests'
  // sheet; it prints to the private scheduler's default queue.
  fs::copy_file(qvtest::SheetFixturePath(), work + "/labels.lbl");
  const qvtest::CupsServer& cups = qvtest::PrivateCups();
  ASSERT_TRUE(cups.ok) << cups.error;
  const int jobsBefore = qvtest::CupsJobsReceived();
  // Every line of the guide's examples; the gdbus ones run against a running
  // program in the DbusService tests.
  const std::vector<qvtest::ReadmeCommand> commands = qvtest::ReadmeCommands({""}, qvtest::GuidePath());
  ASSERT_GE(commands.size(), 8u);
  // The reader's `quorvel` is this build's program.
  const std::string path =
      qvtest::ReplaceInCommand("PATH=@:\"$PATH\"\n", "@", fs::path(qvtest::AppBinary()).parent_path().string());

  std::map<std::string, qvtest::ScriptFile> made;  // by the path the example names
  int prints = 0;
  for (const qvtest::ReadmeCommand& c : commands) {
    SCOPED_TRACE(c.line);
    if (c.line.rfind("gdbus ", 0) == 0) continue;
    // A script string shown alone runs as a terminal runs one.
    const std::string line = c.line[0] == '{' ? "quorvel --script '" + c.line + "' --quit" : c.line;
    const std::vector<std::string> words = qvtest::ShellWords(line);
    ASSERT_FALSE(words.empty());
    ASSERT_TRUE(words[0] == "quorvel" || words[0] == "mkdir" || words[0] == "printf") << "an example no test runs";
    const qvtest::AppRun r = qvtest::RunAppBinary("/bin/bash", {"-c", path + line}, home, work);
    ASSERT_EQ(r.status, 0) << r.errors;
    if (words[0] != "quorvel") continue;

    std::string script, opened;
    for (size_t i = 1; i < words.size(); ++i) {
      if (words[i] == "--script" && i + 1 < words.size()) script = words[++i];
      else if (words[i] == "--print") ++prints;
      else if (words[i][0] != '-' && opened.empty()) opened = words[i];
    }
    if (script.empty()) continue;
    if (!qvtest::ImportParts(script).empty()) {
      const std::vector<qvtest::ScriptFile> files = qvtest::ImportScriptFiles(script, work);
      EXPECT_GE(files.size(), 2u);
      for (const qvtest::ScriptFile& f : files) made[f.path] = f;
      continue;
    }
    qvtest::ScriptFile f{qvtest::ScriptValue(script, "export"), qvtest::ScriptValue(script, "type"),
                         qvtest::ScriptValue(script, "data")};
    ASSERT_FALSE(f.path.empty());
    // A script that names only the output: the code of the file opened.
    if (f.type.empty() && made.count(opened)) {
      f.type = made[opened].type;
      f.data = made[opened].data;
    }
    made[f.path] = f;
  }
  EXPECT_EQ(prints, 1);
  EXPECT_EQ(qvtest::CupsJobsReceived(), jobsBefore + prints);
  std::vector<qvtest::ScriptFile> files;
  for (const auto& [name, f] : made) files.push_back({work + "/" + name, f.type, f.data});
  EXPECT_GE(files.size(), 6u);
  qvtest::ExpectScriptFiles(files);
}

// The real program on a display without a window manager, its desktop
// opener a stand-in that notes what it is asked to open: the help window's
// Open Help Pages button, Help > Quorvel Manual and Ctrl-H each open the
// guide in the bundle.
TEST(HelpGuide, HelpOpensTheGuide) {
  qvtest::Xvfb server("1024x768x24");
  ASSERT_TRUE(server.ok()) << "cannot start Xvfb";
  const std::string work = qvtest::ScratchDir("guide-help");
  const std::string home = qvtest::ScratchDir("guide-help-home");
  const std::string log = work + "/opened.txt";
  fs::create_directories(work + "/bin");
  std::ofstream(work + "/bin/xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << log << "'\n";
  fs::permissions(work + "/bin/xdg-open", fs::perms::owner_all);
  qvtest::EnvironmentGuard environment({"PATH"});
  setenv("PATH", (work + "/bin:" + std::getenv("PATH")).c_str(), 1);

  qvtest::AppOnDisplay app({}, server.display(), home, work);
  ASSERT_TRUE(app.started());
  const qvtest::User user(server.display(), app.pid(), true);
  ASSERT_NE(user.Window(qvtest::kSettingsTitle, qvtest::kAppStart), 0u) << app.Errors();
  // The help window of the first start: its Open Help Pages button.
  ASSERT_NE(user.Window("Quorvel Help"), 0u) << app.Errors();
  const Rect pages = QvHelpPagesButton();
  ASSERT_TRUE(user.Click("Quorvel Help", (pages.left + pages.right) / 2, (pages.top + pages.bottom) / 2));
  const auto opened = [&](int count) {
    return qvtest::WaitUntil(
        [&] {
          const std::string text = qvtest::ReadFile(log);
          return int(std::count(text.begin(), text.end(), '\n')) >= count;
        },
        qvtest::kAppStep);
  };
  ASSERT_TRUE(opened(1)) << app.Errors();
  // Help > Quorvel Manual, the menu's first item; then Ctrl-H.
  ASSERT_TRUE(user.Menu(qvtest::kHelpMenuH, 131, 1));
  ASSERT_TRUE(opened(2)) << app.Errors();
  ASSERT_TRUE(user.ClickSettings(60, 100));
  ASSERT_TRUE(user.Keys({"ctrl+h"}));
  ASSERT_TRUE(opened(3)) << app.Errors();
  ASSERT_TRUE(user.Keys({"ctrl+q"}));
  EXPECT_EQ(app.Wait(qvtest::kAppStep), 0) << app.Errors();

  // The program's bundle is the one beside the test binaries.
  const std::string guide = BundleGuide();
  std::vector<std::string> lines;
  std::stringstream text(qvtest::ReadFile(log));
  for (std::string l; std::getline(text, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind("file:///", 0), 0u) << lines[0];
  EXPECT_EQ(fs::canonical(UrlPath(lines[0])), fs::canonical(guide)) << lines[0];
  EXPECT_EQ(fs::canonical(lines[1]), fs::canonical(guide)) << lines[1];
  EXPECT_EQ(fs::canonical(lines[2]), fs::canonical(guide)) << lines[2];
}

}  // namespace helpguide
