// The automation interface on the session bus as other programs reach it: a
// private session bus (dbus-daemon), an X server (Xvfb), the application
// started on them as a user would start it, and gdbus calling its methods.
// One application per test; each test ends it with Quit and expects status 0.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/BusService.h"
#include "common/AppRun.h"
#include "common/Bars.h"
#include "common/Cups.h"
#include "common/Decode.h"
#include "common/Ghostscript.h"
#include "common/Readme.h"
#include "common/PlacedEps.h"
#include "common/PrivateBus.h"
#include "common/SheetFixture.h"
#include "common/TestKit.h"
#include "common/UserWalk.h"
#include "common/Xvfb.h"
#include "label/LabelFile.h"
#include "label/LabelItems.h"
#include "toolbox/SessionBus.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Starts a program with the environment given; standard output and error
// into files (or /dev/null). The process id, 0 when it could not start.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& stdoutPath,
            const std::string& stderrPath, const std::string& workDir = "") {
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.empty() ? "/dev/null" : stdoutPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, stderrPath.empty() ? "/dev/null" : stderrPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = 0;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The exit status of a process once it ends, -1 when it had not ended within
// the time (it is then killed, unless stop is false: it runs on, -2) or
// ended by a signal.
int WaitForExit(pid_t pid, int seconds, bool stop = true) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      if (!stop) return -2;
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

using qvtest::PrivateBus;

struct Call {
  int status = -1;
  std::string output;  // gdbus's answer, or its error
};

class DbusService : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"dbus-daemon", "gdbus", "Xvfb", "xdotool"})
      ASSERT_TRUE(qvtest::OnPath(program)) << program << " is missing: install the packages of quorvel-packages";
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    home_ = qvtest::ScratchDir("dbus-home-" + name);
    out_ = qvtest::ScratchDir("dbus-" + name);
    bus_ = std::make_unique<PrivateBus>();
    ASSERT_TRUE(bus_->ok()) << "dbus-daemon did not start";
    xvfb_ = std::make_unique<qvtest::Xvfb>();
    ASSERT_TRUE(xvfb_->ok()) << "Xvfb did not start";
    // gdbus, xdotool and a second launch reach the same bus and screen.
    setenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().c_str(), 1);
    setenv("DISPLAY", xvfb_->display().c_str(), 1);
    PrepareHome();
    app_ = StartApp(LaunchArguments());
    ASSERT_NE(app_, 0) << "the application did not start";
    ASSERT_EQ(qvtest::RunProgram({"gdbus", "wait", "--session", "--timeout", "120", kBusName}), 0)
        << "the application did not take its name on the bus: " << Errors();
  }

  void TearDown() override {
    if (app_) QuitApp();
    xvfb_.reset();
    bus_.reset();
  }

  // The arguments the application starts with.
  virtual std::vector<std::string> LaunchArguments() const { return {}; }
  // What the home holds before the application starts in it.
  virtual void PrepareHome() {}

  // Ends the application with Quit (when the test has not ended it). A
  // label the test left with changes not saved keeps it from the call
  // (message 201): it is then ended as at a terminal, by SIGTERM.
  void QuitApp() {
    const Call quit = Method("Quit", {});
    if (quit.status != 0 && quit.output.find("Quorvel message 201: ") != std::string::npos) {
      kill(app_, SIGTERM);
      EXPECT_EQ(WaitForExit(app_, 120), 128 + SIGTERM) << Errors();
    } else {
      EXPECT_EQ(quit.status, 0) << quit.output;
      EXPECT_EQ(WaitForExit(app_, 120), 0) << Errors();
    }
    app_ = 0;
  }

  // The environment of a run as a user starts it: a home of the test's own,
  // the sanitizers' settings, the test's screen and bus.
  std::vector<std::string> AppEnvironment() const {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string v = *e;
      bool drop = false;
      for (const char* name :
           {"HOME=", "XDG_CONFIG_HOME=", "XDG_STATE_HOME=", "SDL_VIDEODRIVER=", "ASAN_OPTIONS=", "LSAN_OPTIONS="})
        drop = drop || v.rfind(name, 0) == 0;
      if (!drop) env.push_back(v);
    }
    env.push_back("HOME=" + home_);
    env.push_back("XDG_CONFIG_HOME=" + home_ + "/.config");
    env.push_back("ASAN_OPTIONS=detect_leaks=1:abort_on_error=1");
    env.push_back("LSAN_OPTIONS=" QV_LSAN_OPTIONS);
    return env;
  }

  pid_t StartApp(const std::vector<std::string>& args, const std::string& errors = "") {
    std::vector<std::string> all{qvtest::AppBinary()};
    all.insert(all.end(), args.begin(), args.end());
    return Spawn(all, AppEnvironment(), "", errors.empty() ? home_ + "/app-stderr.txt" : errors, out_);
  }

  std::string Errors() const { return qvtest::ReadFile(home_ + "/app-stderr.txt"); }

  // gdbus call of a method of the interface, the arguments as gdbus reads
  // them (GVariant text).
  Call Method(const std::string& method, const std::vector<std::string>& args) {
    std::vector<std::string> argv{"gdbus", "call", "--session", "--timeout", "120", "--dest", kBusName,
                                  "--object-path", kBusPath, "--method", std::string(kBusInterface) + "." + method};
    argv.insert(argv.end(), args.begin(), args.end());
    Call c;
    c.status = qvtest::RunProgram(argv, &c.output);
    return c;
  }

  // A gdbus call of a method that runs beside the test: its process, whose
  // standard output and error go to the file answer.
  pid_t MethodBeside(const std::string& method, const std::vector<std::string>& args, const std::string& answer) {
    std::vector<std::string> argv{"gdbus", "call", "--session", "--timeout", "120", "--dest", kBusName,
                                  "--object-path", kBusPath, "--method", std::string(kBusInterface) + "." + method};
    argv.insert(argv.end(), args.begin(), args.end());
    return Spawn(argv, AppEnvironment(), answer, answer);
  }

  // A text as gdbus reads a string: in single quotes, with \ and ' escaped.
  static std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
      if (c == '\\' || c == '\'') out += '\\';
      out += c;
    }
    return out + "'";
  }

  // The name of the window that has the keyboard focus, or whose name
  // matches: xdotool's answer.
  static std::string FocusedWindowName() {
    std::string out;
    qvtest::RunProgram({"xdotool", "getwindowfocus", "getwindowname"}, &out);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  // Whether a window of that name shows within the time a loaded machine
  // may take to start the program and show it.
  static bool WindowShown(const std::string& name) {
    std::string out;
    return qvtest::RunProgram({"timeout", std::to_string(int(qvtest::kAppStart)), "xdotool", "search", "--sync",
                               "--onlyvisible", "--name", "^" + name + "$"},
                              &out) == 0 &&
           !out.empty();
  }

  std::string home_, out_;
  std::unique_ptr<PrivateBus> bus_;
  std::unique_ptr<qvtest::Xvfb> xvfb_;
  qvtest::EnvironmentGuard env_{{"DBUS_SESSION_BUS_ADDRESS", "DISPLAY"}};
  pid_t app_ = 0;
};

std::string EanScript(const std::string& path) {
  return "{type:\"EAN 13\", data:\"590123412345\", saved:\"eps\", export:\"" + path + "\"}";
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// An import script of the comma-separated records file: the code in field 2,
// the file named by field 1, into the folder as EPS.
std::string ImportScript(const std::string& records, int count, const std::string& folder) {
  return "{type:\"EAN 13\", import:\"commas," + records + ",12,2,1,1," + std::to_string(count) + "\", saveto:\"" +
         folder + "/\", saved:\"eps\"}";
}

// What the daemon hands to the application: method calls to our name, seen
// by dbus-monitor as they are routed.
class BusMonitor {
 public:
  BusMonitor(const std::vector<std::string>& env, const std::string& log) : log_(log) {
    pid_ = Spawn({"dbus-monitor", "--session", "type='method_call',destination='" + std::string(kBusName) + "'"}, env,
                 log, "");
    // It is a monitor once it has given up its own name.
    ready_ = pid_ && qvtest::WaitUntil([&] { return qvtest::ReadFile(log_).find("member=NameLost") != std::string::npos; },
                                      60);
  }
  ~BusMonitor() {
    if (pid_) {
      kill(pid_, SIGTERM);
      WaitForExit(pid_, 10);
    }
  }
  bool ok() const { return ready_; }
  // Calls of the method routed so far.
  int Calls(const std::string& method) const {
    const std::string log = qvtest::ReadFile(log_), member = "member=" + method + "\n";
    int n = 0;
    for (size_t at = log.find(member); at != std::string::npos; at = log.find(member, at + 1)) ++n;
    return n;
  }

 private:
  std::string log_;
  pid_t pid_ = 0;
  bool ready_ = false;
};
// The README's gdbus examples, run as written by a shell in a clone (their
// /tmp/ files in the test's folder instead), in order, against one running
// program: each call succeeds, or fails where the README shows its error,
// and answers what the README says it answers, and every file a script of
// them names holds its code. A script that names only a PDF output while a
// label file is open writes, as the README says, one label by SetData and
// the whole sheet by DoScript. Then the same for the guide that Help opens.
TEST_F(DbusService, ReadmeExamplesAnswerAsTheReadmeSays) {
  std::vector<qvtest::ReadmeCommand> commands = qvtest::ReadmeCommands({"gdbus "});
  ASSERT_GE(commands.size(), 3u);
  const std::vector<qvtest::ReadmeCommand> guide = qvtest::ReadmeCommands({"gdbus "}, qvtest::GuidePath());
  ASSERT_GE(guide.size(), 2u);
  commands.insert(commands.end(), guide.begin(), guide.end());
  std::vector<qvtest::ScriptFile> files;
  LabelLayout label{};  // of the label file opened last; no label before one
  std::string itemData;  // the data a SetData gave a label item last
  int labels = 0, sheets = 0, failures = 0;
  for (const qvtest::ReadmeCommand& c : commands) {
    SCOPED_TRACE(c.line);
    const std::string line = qvtest::ReplaceInCommand(c.line, "/tmp/", out_ + "/");
    const std::string answerPath = home_ + "/readme-answer.txt";
    const pid_t call = Spawn({"bash", "-c", line}, AppEnvironment(), answerPath, answerPath, QV_SOURCE_DIR);
    ASSERT_NE(call, 0);
    const int status = WaitForExit(call, 120);
    const std::string answer = qvtest::ReadFile(answerPath);
    const bool fails = c.answer.rfind("Error: ", 0) == 0;
    failures += fails;
    EXPECT_EQ(status, fails ? 1 : 0) << answer << Errors();
    if (!c.answer.empty()) {
      EXPECT_TRUE(qvtest::AnswerMatches(answer, c.answer)) << answer;
    }
    const std::vector<std::string> words = qvtest::ShellWords(line);
    const auto at = std::find(words.begin(), words.end(), "--method");
    const std::string method =
        at + 1 < words.end() ? (at + 1)->substr((at + 1)->rfind('.') + 1) : std::string();
    if (method == "OpenDocuments" && at + 2 < words.end() && (at + 2)->find(".lbl'") != std::string::npos) {
      // "['$PWD/path/sheet.lbl']", as the README's shell hands it over from
      // the clone's folder.
      std::string path = (at + 2)->substr(2, (at + 2)->size() - 4);
      if (path.rfind("$PWD/", 0) == 0) path = std::string(QV_SOURCE_DIR) + path.substr(4);
      const std::string bytes = qvtest::ReadFile(path);
      std::string why;
      ASSERT_TRUE(QvLoadLabelFileBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), &why)) << why;
      label = labelBack;
      killLabelItems();
    }
    // The files its scripts name, where the reader's shell would have them.
    for (const std::string& word : words) {
      if (method == "SetData" && !qvtest::ScriptValue(word, "item").empty())
        itemData = qvtest::ScriptValue(word, "data");
      std::string file = qvtest::ScriptValue(word, "export");
      if (file.empty()) continue;
      if (file.rfind("$HOME/", 0) == 0) file = home_ + file.substr(5);
      if (file[0] != '/') file = out_ + "/" + file;
      files.push_back({file, qvtest::ScriptValue(word, "type"), qvtest::ScriptValue(word, "data")});
      const bool outputOnly = qvtest::ScriptValue(word, "type").empty() && qvtest::ScriptValue(word, "data").empty() &&
                              qvtest::ScriptValue(word, "import").empty();
      if (!outputOnly || label.labelWidth == 0 || fs::path(file).extension() != ".pdf") continue;
      double w = 0, h = 0;
      ASSERT_TRUE(qvtest::PdfPageSize(file, &w, &h)) << file;
      if (method == "SetData") {
        EXPECT_NEAR(w, label.labelWidth / 10.0, 1) << "one label";
        EXPECT_NEAR(h, label.labelHeight / 10.0, 1) << "one label";
        // With the item's new data.
        const qvtest::GsRender r = qvtest::RenderWithGhostscript(file, 300);
        ASSERT_TRUE(r.ok) << r.log;
        EXPECT_EQ(qvtest::DecodeBitmap(r.bitmap, "EAN-13").text, itemData);
        ++labels;
      } else {
        EXPECT_EQ(method, "DoScript");
        EXPECT_GT(w, label.labelWidth / 10.0 + 1) << "the sheet";
        EXPECT_GT(h, label.labelHeight / 10.0 + 1) << "the sheet";
        ++sheets;
      }
    }
  }
  EXPECT_GE(labels, 1);
  EXPECT_GE(sheets, 1);
  EXPECT_GE(failures, 1);
  EXPECT_FALSE(files.empty());
  qvtest::ExpectScriptFiles(files);
}

TEST_F(DbusService, ScriptsMakeFilesAndRefusalsAnswerWithTheirMessage) {
  const std::string eps = out_ + "/by-script.eps";
  Call c = Method("DoScript", {Quoted(EanScript(eps))});
  ASSERT_EQ(c.status, 0) << c.output << Errors();
  EXPECT_EQ(c.output, "()\n");
  EXPECT_NE(qvtest::ReadFile(eps).find("%%Options: {type:\"EAN 13\""), std::string::npos);

  // A code-type name the table has not: message 89, as text and number.
  c = Method("DoScript", {Quoted("{type:\"No Such Code\", data:\"1\"}")});
  EXPECT_NE(c.status, 0);
  EXPECT_NE(c.output.find(kBusErrorMessage), std::string::npos) << c.output;
  EXPECT_NE(c.output.find("Quorvel message 89: "), std::string::npos) << c.output;

  // Create element from a property record, into a folder.
  const std::string folder = qvtest::ScratchDir("dbus-make");
  c = Method("Make", {Quoted("{pnam:\"96385074\", PBTK:\"EAN 8\", bSav:\"eps\", bTat:\"" + folder + "\"}")});
  ASSERT_EQ(c.status, 0) << c.output << Errors();
  int made = 0;
  for (const auto& entry : fs::directory_iterator(folder))
    made += qvtest::ReadFile(entry.path()).find("%%Options: {type:\"EAN 8\"") != std::string::npos;
  EXPECT_EQ(made, 1);

  // The data and the bar width reduction a call sets last; the code type
  // it named came back.
  const std::string type = Method("GetData", {"type"}).output;
  c = Method("SetData", {Quoted("{type:\"EAN 13\", data:\"4006381333931\", bwr:\"15\"}")});
  ASSERT_EQ(c.status, 0) << c.output;
  EXPECT_EQ(Method("GetData", {"data"}).output, "('4006381333931',)\n");
  EXPECT_EQ(Method("GetData", {"bwr"}).output, "('15',)\n");
  EXPECT_EQ(Method("GetData", {"type"}).output, type);
}

// An EPS the program wrote, opened after another code was made: GetData
// answers the opened file's settings, its data among them, and a script
// that names only an output makes that code again.
TEST_F(DbusService, GetDataAnswersTheSettingsOfTheOpenedEps) {
  const std::string opened = out_ + "/opened.eps";
  ASSERT_EQ(Method("DoScript", {Quoted("{type:\"Code 128\", data:\"QV-OPEN 7\", bwr:\"5\", saved:\"eps\", export:\"" +
                                       opened + "\"}")})
                .status,
            0)
      << Errors();
  ASSERT_EQ(Method("DoScript", {Quoted(EanScript(out_ + "/later.eps"))}).status, 0) << Errors();
  ASSERT_EQ(Method("GetData", {"data"}).output, "('590123412345',)\n");  // the last script's data lasts

  ASSERT_EQ(Method("OpenDocuments", {"[" + Quoted(opened) + "]"}).status, 0) << Errors();
  const std::pair<const char*, const char*> answers[] = {
      {"type", "Code 128"}, {"data", "QV-OPEN 7"}, {"bwr", "5"}, {"addon", ""}};
  for (const auto& [key, value] : answers)
    EXPECT_EQ(Method("GetData", {key}).output, "('" + std::string(value) + "',)\n") << key;

  const std::string again = out_ + "/again.eps";
  ASSERT_EQ(Method("DoScript", {Quoted("{saved:\"eps\", export:\"" + again + "\"}")}).status, 0) << Errors();
  EXPECT_NE(qvtest::ReadFile(again).find("%%Options: {type:\"Code 128\""), std::string::npos);
  EXPECT_NE(qvtest::ReadFile(again).find("data:\"QV-OPEN 7\""), std::string::npos);
  EXPECT_EQ(Method("GetData", {"data"}).output, "('QV-OPEN 7',)\n");
}

TEST_F(DbusService, OpenShowsTheLabelAndASecondLaunchHandsItsFileOver) {
  const std::string sheet = out_ + "/sheet.lbl";
  fs::copy_file(qvtest::SheetFixturePath(), sheet, fs::copy_options::overwrite_existing);
  const Call c = Method("OpenDocuments", {"[" + Quoted(sheet) + "]"});
  ASSERT_EQ(c.status, 0) << c.output << Errors();
  // The canvas is titled with the label file.
  EXPECT_TRUE(WindowShown(sheet));

  // Started again with another label (a relative name, in its own folder),
  // the program hands it to the running one and ends.
  const std::string second = out_ + "/second.lbl";
  fs::copy_file(qvtest::SheetFixturePath(), second, fs::copy_options::overwrite_existing);
  const pid_t launch = StartApp({"second.lbl"}, home_ + "/second-stderr.txt");
  ASSERT_NE(launch, 0);
  EXPECT_EQ(WaitForExit(launch, 120), 0) << qvtest::ReadFile(home_ + "/second-stderr.txt");
  EXPECT_TRUE(WindowShown(second));
  EXPECT_EQ(Method("GetData", {"item"}).status, 0);

  // A damaged label file: the second launch fails with the first one's message.
  const std::string damaged = out_ + "/damaged.lbl";
  { std::FILE* f = std::fopen(damaged.c_str(), "wb"); std::fputs("not a label", f); std::fclose(f); }
  const pid_t refused = StartApp({damaged}, home_ + "/damaged-stderr.txt");
  EXPECT_EQ(WaitForExit(refused, 120), 1);
  EXPECT_NE(qvtest::ReadFile(home_ + "/damaged-stderr.txt").find("Quorvel message"), std::string::npos)
      << qvtest::ReadFile(home_ + "/damaged-stderr.txt");
}

TEST_F(DbusService, VerifyPassesAWrittenCodeAndFailsAWidenedBar) {
  const std::string eps = out_ + "/verify.eps";
  ASSERT_EQ(Method("DoScript", {Quoted(EanScript(eps))}).status, 0) << Errors();
  Call c = Method("Verify", {Quoted(eps)});
  ASSERT_EQ(c.status, 0) << c.output << Errors();
  EXPECT_EQ(c.output.rfind("(true, [", 0), 0u) << c.output;
  EXPECT_NE(c.output.find("'Within readable specification - PASS'"), std::string::npos) << c.output;
  // The log the lines come from is kept in the user's state folder.
  EXPECT_NE(qvtest::ReadFile(home_ + "/.local/state/quorvel/NewVerifierLog").find("PASS"), std::string::npos);

  const std::string widened = out_ + "/widened.eps";
  {
    const std::string bad = qvtest::WidenEpsBar(qvtest::ReadFile(eps), 10, 0.141732);
    std::FILE* f = std::fopen(widened.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(bad.data(), 1, bad.size(), f);
    std::fclose(f);
  }
  c = Method("Verify", {Quoted(widened)});
  ASSERT_EQ(c.status, 0) << c.output << Errors();
  EXPECT_EQ(c.output.rfind("(false, [", 0), 0u) << c.output;
  EXPECT_NE(c.output.find("'Out of readable specification - FAIL'"), std::string::npos) << c.output;

  // A file far larger than the EPS of any symbol is refused unread.
  const std::string huge = out_ + "/huge.eps";
  WriteText(huge, qvtest::ReadFile(eps));
  fs::resize_file(huge, 64 << 20);
  c = Method("Verify", {Quoted(huge)});
  EXPECT_NE(c.status, 0);
  EXPECT_NE(c.output.find("Quorvel message 126: "), std::string::npos) << c.output;

  // An EPS without a bar to measure: the answer says why nothing was verified.
  const std::string empty = out_ + "/empty.eps";
  WriteText(empty, "%!PS-Adobe-3.0 EPSF-3.0\r%%BoundingBox: 0 0 10 10\r");
  c = Method("Verify", {Quoted(empty)});
  EXPECT_NE(c.status, 0);
  EXPECT_NE(c.output.find("the file was not verified: No bars were found"), std::string::npos) << c.output;
}

// GS1-128 and Code 128 with FNC1, made by the program, pass: the verifier
// reads the data as the symbol carries it (GS1 fields in parentheses, FNC1
// elsewhere as the code field's escape \1), which is what zxing-cpp reads
// from the same file (FNC1 as GS there, its symbology identifier telling
// GS1 data), and makes its ideal symbol of it. So do they with a bar width
// reduction other than the program's setting, as a DOS EPS, in a spot
// colour, and with line feeds for carriage returns (as an editor leaves
// the file).
TEST_F(DbusService, VerifyPassesGs1128AndCode128WithFnc1) {
  struct Case {
    const char* type;
    const char* data;
    const char* reads;    // the log's data
    const char* zxing;    // zxing-cpp's text of the same file
    const char* aim;      // and its symbology identifier
    const char* form = "saved:\"eps\"";  // the output kind and ink
    bool lineFeeds = false;               // the file's line ends made line feeds
  } cases[] = {
      {"GS1 128", "(01)09501101530003(10)ABC", "(01)09501101530003(10)ABC", "010950110153000310ABC", "]C1"},
      // A field of no predefined length before another: FNC1 between them.
      {"GS1 128", "(10)AB(21)XYZ", "(10)AB(21)XYZ", "10AB\x1d" "21XYZ", "]C1"},
      {"Code 128", "QV\\1128", "QV\\1128", "QV\x1d" "128", "]C0"},
      {"GS1 128", "(01)09501101530003", "(01)09501101530003", "0109501101530003", "]C1", "bwr:\"30\", saved:\"eps\""},
      {"Code 128", "Quorvel-128", "Quorvel-128", "Quorvel-128", "]C0", "bwr:\"50\", saved:\"eps\""},
      {"GS1 128", "(01)09501101530003", "(01)09501101530003", "0109501101530003", "]C1", "saved:\"epsPC\""},
      {"GS1 128", "(01)09501101530003", "(01)09501101530003", "0109501101530003", "]C1",
       "spotname:\"Red 032:0 90 86 0\", saved:\"eps\""},
      {"GS1 128", "(01)09501101530003", "(01)09501101530003", "0109501101530003", "]C1", "saved:\"eps\"", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.data + " " + c.form + (c.lineFeeds ? " LF" : ""));
    const std::string eps = out_ + "/fnc1-" + std::to_string(n++) + ".eps";
    ASSERT_EQ(Method("DoScript", {Quoted("{type:\"" + std::string(c.type) + "\", data:\"" + c.data + "\", " + c.form +
                                         ", export:\"" + eps + "\"}")})
                  .status,
              0)
        << Errors();
    if (c.lineFeeds) {
      std::string text = qvtest::ReadFile(eps);
      std::replace(text.begin(), text.end(), '\r', '\n');
      WriteText(eps, text);
    }
    const qvtest::GsRender r = qvtest::RenderWithGhostscript(eps, 600);
    ASSERT_TRUE(r.ok) << r.log;
    const qvtest::Decoded d = qvtest::DecodeBitmap(r.bitmap, "Code128");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.text, c.zxing);
    EXPECT_EQ(d.symbology, c.aim);

    const Call verified = Method("Verify", {Quoted(eps)});
    ASSERT_EQ(verified.status, 0) << verified.output << Errors();
    EXPECT_EQ(verified.output.rfind("(true, [", 0), 0u) << verified.output;
    const std::string log = qvtest::ReadFile(home_ + "/.local/state/quorvel/NewVerifierLog");
    EXPECT_NE(log.find(std::string("\rCode reads ") + c.reads + "\r"), std::string::npos) << log;
    EXPECT_NE(log.find("\rBar Deviance   0.00 microns\r"), std::string::npos) << log;
    EXPECT_NE(log.find("\rWithin readable specification - PASS\r"), std::string::npos) << log;
  }
}

// Codes whose bar count is also another family's are read as what they are:
// a Code 128 has 3 bars a symbol character and 4 in the stop, so one of 5
// or 10 characters has the count of ITF, of 6 that of EAN-8, of 14 that of
// EAN-13 with a 5-digit add-on; Code 39 of 6 characters has EAN-13's 30
// bars; Codabar of 4, 6 and 10 characters the counts of Code 128, ITF, and
// Code 39 and Code 128. Each passes, its log reads the data zxing-cpp reads
// from the same file, and with one bar widened it fails.
TEST_F(DbusService, VerifyReadsCodesWhoseBarCountIsAnotherFamilys) {
  struct Case {
    const char* type;
    const char* data;
    const char* reads;   // the log's data
    const char* format;  // zxing-cpp's format
    const char* zxing;   // and its text of the same file
  } cases[] = {
      {"Code 128", "Qvl", "Qvl", "Code128", "Qvl"},
      {"Code 128", "Qvl-", "Qvl-", "Code128", "Qvl-"},
      {"Code 128", "Quorvel!", "Quorvel!", "Code128", "Quorvel!"},
      {"Code 128", "Quorvel-Code", "Quorvel-Code", "Code128", "Quorvel-Code"},
      {"GS1 128", "(10)12", "(10)12", "Code128", "1012"},
      {"GS1 128", "(10)1234", "(10)1234", "Code128", "101234"},
      {"GS1 128", "(10)123456789012", "(10)123456789012", "Code128", "10123456789012"},
      {"GS1 128", "(01)09501101530003(10)1234", "(01)09501101530003(10)1234", "Code128",
       "0109501101530003101234"},
      {"Code 39", "QV1", "QV1F", "Code39", "QV1F"},  // with its check character
      // Codabar as a new user's program makes it: digits, with a check digit
      // and the start and stop letters added.
      {"Codabar", "1", "A18B", "Codabar", "A18B"},
      {"Codabar", "123", "A1230B", "Codabar", "A1230B"},
      {"Codabar", "1234567", "A12345674B", "Codabar", "A12345674B"},
  };
  std::vector<qvtest::GsPage> pages;
  for (const Case& c : cases) {
    const std::string eps = out_ + "/clash-" + std::to_string(pages.size()) + ".eps";
    ASSERT_EQ(Method("DoScript", {Quoted("{type:\"" + std::string(c.type) + "\", data:\"" + c.data +
                                         "\", saved:\"eps\", export:\"" + eps + "\"}")})
                  .status,
              0)
        << c.type << " " << c.data << Errors();
    pages.push_back({eps, {}});
  }
  const std::vector<qvtest::GsRender> renders = qvtest::RenderEachWithGhostscript(pages, 600);
  qvtest::DecodeOptions startStop;
  startStop.codabarStartStop = true;
  for (size_t i = 0; i < pages.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string(c.type) + " " + c.data);
    ASSERT_TRUE(renders[i].ok) << renders[i].log;
    const qvtest::Decoded d = qvtest::DecodeBitmap(renders[i].bitmap, c.format, startStop);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.text, c.zxing);

    const std::string log = home_ + "/.local/state/quorvel/NewVerifierLog";
    Call verified = Method("Verify", {Quoted(pages[i].path)});
    ASSERT_EQ(verified.status, 0) << verified.output << Errors();
    EXPECT_EQ(verified.output.rfind("(true, [", 0), 0u) << verified.output;
    EXPECT_NE(qvtest::ReadFile(log).find(std::string("\rCode reads ") + c.reads + "\r"), std::string::npos)
        << qvtest::ReadFile(log);

    const std::string widened = out_ + "/widened-" + std::to_string(i) + ".eps";
    WriteText(widened, qvtest::WidenEpsBar(qvtest::ReadFile(pages[i].path), 10, 0.141732));
    verified = Method("Verify", {Quoted(widened)});
    ASSERT_EQ(verified.status, 0) << verified.output << Errors();
    EXPECT_EQ(verified.output.rfind("(false, [", 0), 0u) << verified.output;
    EXPECT_NE(verified.output.find("'Out of readable specification - FAIL'"), std::string::npos) << verified.output;
    EXPECT_NE(qvtest::ReadFile(log).find(std::string("\rCode reads ") + c.reads + "\r"), std::string::npos);
  }

  // Bars that no family reads (30 of one width: EAN-13's and Code 39's
  // count) are reported as not read, and nothing is compared.
  std::string even = "%!PS-Adobe-3.0 EPSF-3.0\r0 0 0 1 k\r";
  for (int i = 0; i < 30; ++i) {
    const std::string x = std::to_string(10 + i), right = std::to_string(10 + i) + ".5";
    even += x + " 50 m\r" + right + " 50 L\r" + right + " 10 L\r" + x + " 10 L\r" + x + " 50 L\rf\r";
  }
  WriteText(out_ + "/even.eps", even + "0 0 0 0 k\r");
  const Call unread = Method("Verify", {Quoted(out_ + "/even.eps")});
  ASSERT_EQ(unread.status, 0) << unread.output << Errors();
  EXPECT_EQ(unread.output, "(false, ['Code cannot be read (FAIL)'])\n");
}

// Verifying a file leaves the element string of the user's code as it was:
// after a Verify, File > Save and File > Output from Preview of the output
// kind "Text File" write the code the preview shows, as File > Save wrote
// it without a Verify, not the verified file's code.
TEST_F(DbusService, VerifyLeavesTheElementStringTheTextOutputWrites) {
  const std::string verified = out_ + "/verified.eps";
  ASSERT_EQ(Method("DoScript", {Quoted("{type:\"EAN 13\", data:\"400638133393\", saved:\"eps\", export:\"" +
                                       verified + "\"}")})
                .status,
            0)
      << Errors();
  const qvtest::User user(xvfb_->display(), app_, true);
  // The output kind "Text File" (item 23 of the output pop-up) and the
  // user's code typed into the code field.
  ASSERT_TRUE(user.ChooseFromPopUp(qvtest::kSettingsTitle, false, 3, 111, 72, 130, 133, 23));
  ASSERT_TRUE(user.ClickSettings(68, 57));
  ASSERT_TRUE(user.Keys({"ctrl+a", "BackSpace"}));
  ASSERT_TRUE(user.Type("590123412345"));
  // OK shows the code in the preview; then, after a Verify or not, a File
  // command writes it into a file named in the save panel.
  const auto write = [&](bool verify, int fileRow, const std::string& path) {
    ASSERT_TRUE(user.ClickSettings(67, 220));
    ASSERT_NE(user.Window("Preview"), 0u) << Errors();
    user.Settle();
    if (verify) {
      const Call c = Method("Verify", {Quoted(verified)});
      ASSERT_EQ(c.output.rfind("(true, [", 0), 0u) << c.output << Errors();
    }
    ASSERT_TRUE(user.FileMenu(fileRow));
    ASSERT_NE(user.Window("Save"), 0u) << Errors();
    ASSERT_TRUE(user.Type(path));
    ASSERT_TRUE(user.Keys({"Return"}));
    ASSERT_TRUE(qvtest::WaitUntil([&] { return fs::exists(path) && user.Window("Save", 0) == 0; }, qvtest::kAppStep));
    user.Settle();
  };
  const std::string unverified = out_ + "/unverified.txt", saved = out_ + "/saved.txt", output = out_ + "/output.txt";
  write(false, qvtest::kFileSave, unverified);
  ASSERT_FALSE(HasFatalFailure());
  write(true, qvtest::kFileSave, saved);
  ASSERT_FALSE(HasFatalFailure());
  write(true, 4, output);  // Output from Preview
  ASSERT_FALSE(HasFatalFailure());
  const std::string text = qvtest::ReadFile(unverified);
  // The element string's last line is the human-readable text: the digits
  // of 5901234123457.
  EXPECT_NE(text.find("901234"), std::string::npos) << text;
  EXPECT_EQ(qvtest::ReadFile(saved), text);
  EXPECT_EQ(qvtest::ReadFile(output), text);
}

// The EPS with its first bar's left edge moved left by the given points,
// past the page's origin: negative coordinates, which no file of ours holds.
std::string FirstBarWidenedLeft(const std::string& eps, double points) {
  std::vector<std::string> lines(1);
  for (char c : eps) {
    lines.back() += c;
    if (c == '\r') lines.emplace_back();
  }
  bool ink = false;
  for (size_t i = 0; i + 5 < lines.size(); ++i) {
    if (lines[i].size() > 3 && lines[i].compare(lines[i].size() - 3, 3, " k\r") == 0) ink = lines[i] == "0 0 0 1 k\r";
    if (!ink || lines[i].find(" m\r") == std::string::npos || lines[i + 5] != "f\r") continue;
    // Points 0, 3 and 4 are the left edge.
    for (size_t k : {i, i + 3, i + 4}) {
      double x, y;
      char op;
      std::sscanf(lines[k].c_str(), "%lf %lf %c", &x, &y, &op);
      char moved[64];
      std::snprintf(moved, sizeof moved, "%.6f %.6f %c\r", x - points, y, op);
      lines[k] = moved;
    }
    break;
  }
  std::string out;
  for (const std::string& l : lines) out += l;
  return out;
}

// Verifying reads the code type, data and bar width reduction of the file
// into the settings it makes its ideal symbol from: afterwards the user's
// own are back, whatever the file held, and what the program keeps at quit
// reads back at the next start.
TEST_F(DbusService, VerifyLeavesTheSettingsAsTheyWere) {
  const std::string mine = out_ + "/mine.eps", ean = out_ + "/ean.eps";
  ASSERT_EQ(Method("DoScript", {Quoted("{type:\"Code 128\", data:\"QUORVEL\", bwr:\"0\", saved:\"eps\", export:\"" +
                                       mine + "\"}")})
                .status,
            0)
      << Errors();
  ASSERT_EQ(Method("DoScript", {Quoted("{type:\"EAN 13\", data:\"590123412345\", bwr:\"15\", saved:\"eps\", "
                                       "export:\"" + ean + "\"}")})
                .status,
            0)
      << Errors();
  const std::string crafted = out_ + "/crafted.eps";
  WriteText(crafted, FirstBarWidenedLeft(qvtest::ReadFile(ean), 40));
  // The user's settings: those of the Code 128 file, opened.
  ASSERT_EQ(Method("OpenDocuments", {"[" + Quoted(mine) + "]"}).status, 0) << Errors();
  const auto settings = [&](bool withData = true) {
    std::string all;
    for (const char* key : {"type", "bwr", "size", "height"}) all += Method("GetData", {key}).output;
    return withData ? all + Method("GetData", {"data"}).output : all;
  };
  const std::string before = settings(), kept = settings(false);
  ASSERT_EQ(before.find("('Code 128',)\n('0',)\n"), 0u) << before;

  for (const std::string& file : {ean, crafted}) {
    SCOPED_TRACE(file);
    const Call verified = Method("Verify", {Quoted(file)});
    if (file == ean) {
      EXPECT_NE(verified.output.find("PASS"), std::string::npos) << verified.output;
    }
    EXPECT_EQ(settings(), before);
  }
  // The next code is made from them.
  const std::string next = out_ + "/next.eps";
  ASSERT_EQ(Method("DoScript", {Quoted("{saved:\"eps\", export:\"" + next + "\"}")}).status, 0) << Errors();
  EXPECT_NE(qvtest::ReadFile(next).find("%%Options: {type:\"Code 128\""), std::string::npos);
  EXPECT_NE(qvtest::ReadFile(next).find("bwr:\"0\","), std::string::npos);

  // Quit keeps them in the defaults file, which the next start reads.
  QuitApp();
  app_ = StartApp({});
  ASSERT_NE(app_, 0);
  ASSERT_EQ(qvtest::RunProgram({"gdbus", "wait", "--session", "--timeout", "120", kBusName}), 0) << Errors();
  // (The defaults keep the settings window's code field, not the data of
  // the last code made.)
  EXPECT_EQ(settings(false), kept);
  EXPECT_EQ(Errors().find("Quorvel message"), std::string::npos) << Errors();
}

// A call that is refused changes nothing: not the data in use (the next
// script that names no data makes the code of before), nor the settings
// window's code field (kept at quit in the defaults file), nor the open
// label.
TEST_F(DbusService, ARefusedCallChangesNothing) {
  // The code in use: a Code 128 of HELLOWORLD, from an EPS the program
  // wrote, opened.
  const std::string first = out_ + "/first.eps";
  ASSERT_EQ(Method("DoScript", {Quoted("{type:\"Code 128\", data:\"HELLOWORLD\", saved:\"eps\", export:\"" + first +
                                       "\"}")})
                .status,
            0)
      << Errors();
  ASSERT_EQ(Method("OpenDocuments", {"[" + Quoted(first) + "]"}).status, 0) << Errors();
  const std::string folder = qvtest::ScratchDir("dbus-refused-make");
  const std::string none = out_ + "/refused.eps";
  struct Refused {
    const char* method;
    std::string script;
    const char* message;
  } refused[] = {
      // EAN 13 refuses the data in use.
      {"SetData", "{type:\"EAN 13\", saved:\"eps\", export:\"" + none + "\"}", "Quorvel message 102: "},
      // Calls that fail on the way to their file: a folder that is not
      // there, an import file that cannot be opened, a path whose folder
      // cannot be made (its parent is a file).
      {"DoScript", "{type:\"EAN 13\", data:\"590123412345\", saved:\"eps\", saveto:\"" + out_ + "/not-there/\"}",
       "Quorvel message 33: "},
      {"DoScript",
       "{type:\"EAN 13\", import:\"commas," + out_ + "/none.csv,12,2,1,1,3\", saveto:\"" + folder + "/\", saved:\"eps\"}",
       "Quorvel message 34: "},
      {"SetData", "{type:\"EAN 13\", data:\"590123412345\", saved:\"eps\", export:\"" + first + "/x.eps\"}",
       "Quorvel message 33: "},
      {"DoScript", "{type:\"EAN 13\", data:\"AB\", saved:\"eps\", export:\"" + none + "\"}", "Quorvel message 102: "},
      {"DoScript", "{data:\"XYZ\", type:\"No Such Code\", saved:\"eps\", export:\"" + none + "\"}",
       "Quorvel message 89: "},
      {"Make", "{pnam:\"AB\", PBTK:\"EAN 13\", bSav:\"eps\", bTat:\"" + folder + "\"}", "Quorvel message 102: "},
      {"SetData", "{data:\"XYZ\", item:\"7\"}", "Quorvel message 100: "},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(std::string(r.method) + " " + r.script);
    const Call c = Method(r.method, {Quoted(r.script)});
    EXPECT_NE(c.status, 0);
    EXPECT_NE(c.output.find(r.message), std::string::npos) << c.output;
    EXPECT_EQ(Method("GetData", {"data"}).output, "('HELLOWORLD',)\n");
    EXPECT_FALSE(fs::exists(none));
  }
  EXPECT_TRUE(qvtest::FolderFiles(folder).empty());
  // A script that names the code type and no data makes the code in use.
  const std::string again = out_ + "/again.eps";
  ASSERT_EQ(Method("DoScript", {Quoted("{type:\"Code 128\", saved:\"eps\", export:\"" + again + "\"}")}).status, 0)
      << Errors();
  const qvtest::GsRender r = qvtest::RenderWithGhostscript(again, 300);
  ASSERT_TRUE(r.ok) << r.log;
  EXPECT_EQ(qvtest::DecodeBitmap(r.bitmap, "Code128").text, "HELLOWORLD");

  // With a label open, a refused code leaves the label open: the export
  // writes its sheet.
  const std::string sheet = out_ + "/refused.lbl";
  fs::copy_file(qvtest::SheetFixturePath(), sheet, fs::copy_options::overwrite_existing);
  ASSERT_EQ(Method("OpenDocuments", {"[" + Quoted(sheet) + "]"}).status, 0) << Errors();
  const Call c = Method("DoScript", {Quoted("{type:\"EAN 13\", data:\"AB\", saved:\"eps\", export:\"" + none + "\"}")});
  EXPECT_NE(c.output.find("Quorvel message 102: "), std::string::npos) << c.output;
  const std::string label = out_ + "/label.eps";
  ASSERT_EQ(Method("SetData", {Quoted("{saved:\"eps\", export:\"" + label + "\"}")}).status, 0) << Errors();
  const qvtest::GsRender page = qvtest::RenderWithGhostscript(label, 300);
  ASSERT_TRUE(page.ok) << page.log;
  EXPECT_EQ(qvtest::DecodeBitmap(page.bitmap, "EAN-13").text, "5901234123457");
  EXPECT_EQ(qvtest::DecodeBitmap(page.bitmap, "Code128").text, "QV-128");

  // The code field kept HELLOWORLD, which quit keeps in the defaults file.
  QuitApp();
  const std::string defaults = qvtest::ReadFile(home_ + "/.config/quorvel/quorvel6e.def");
  EXPECT_NE(defaults.find("HELLOWORLD<end>\n"), std::string::npos) << defaults;
  for (const char* refusedData : {"XYZ<end>", "AB<end>", "590123412345<end>"}) EXPECT_EQ(defaults.find(refusedData), std::string::npos) << defaults;
}

// SetData with data that its label item's code type refuses is refused, and
// the caller gets the message: the item keeps its data, and no box waits
// for a person, so the calls after it are answered. So is a script's value
// refused while the label is open, of SetData and of a print script.
TEST_F(DbusService, SetDataRefusesDataItsItemRefuses) {
  const std::string sheet = out_ + "/set-refused.lbl";
  fs::copy_file(qvtest::SheetFixturePath(), sheet, fs::copy_options::overwrite_existing);
  ASSERT_EQ(Method("OpenDocuments", {"[" + Quoted(sheet) + "]"}).status, 0) << Errors();
  // Item 0 is the sheet's EAN 13.
  Call c = Method("SetData", {Quoted("{item:\"0\", data:\"ABC\"}")});
  EXPECT_NE(c.status, 0);
  EXPECT_NE(c.output.find("Quorvel message 102: EAN 13 needs 12 digits."), std::string::npos) << c.output;
  EXPECT_EQ(Method("GetData", {"item"}).output, "('0',)\n");
  // A value the script refuses is refused to the caller with the label
  // open, not told in the label's preview while the call succeeds.
  const struct {
    const char* method;
    std::string argument;
    const char* message;
  } refusedScripts[] = {
      {"SetData", Quoted("{size:\"5\"}"), "Quorvel message 79: "},
      {"SetData", Quoted("{type:\"No Such Code\"}"), "Quorvel message 89: "},
      {"PrintDocuments", "[" + Quoted("{showprint:\"7\"}") + "]", "Quorvel message 79: "},
      {"PrintDocuments", "[" + Quoted("{number:\"0\"}") + "]", "Quorvel message 172: "},
  };
  for (const auto& r : refusedScripts) {
    SCOPED_TRACE(r.argument);
    c = Method(r.method, {r.argument});
    EXPECT_NE(c.status, 0);
    EXPECT_NE(c.output.find(r.message), std::string::npos) << c.output;
  }
  EXPECT_EQ(Method("GetData", {"size"}).output, "('100.000000',)\n");
  const qvtest::User user(xvfb_->display(), app_, true);
  user.Settle();
  EXPECT_EQ(user.Window(qvtest::kMessageTitle, 0), 0u);
  // Nothing of the refused data stayed in the item: the next call writes
  // the label as it was.
  const std::string kept = out_ + "/set-kept.eps";
  ASSERT_EQ(Method("SetData", {Quoted("{saved:\"eps\", export:\"" + kept + "\"}")}).status, 0) << Errors();
  const qvtest::GsRender before = qvtest::RenderWithGhostscript(kept, 300);
  ASSERT_TRUE(before.ok) << before.log;
  EXPECT_EQ(qvtest::DecodeBitmap(before.bitmap, "EAN-13").text, "5901234123457");

  // Data it takes is taken; the label is written with it.
  c = Method("SetData", {Quoted("{item:\"0\", data:\"400638133393\"}")});
  ASSERT_EQ(c.status, 0) << c.output;
  const std::string label = out_ + "/set-refused.eps";
  ASSERT_EQ(Method("SetData", {Quoted("{saved:\"eps\", export:\"" + label + "\"}")}).status, 0) << Errors();
  const qvtest::GsRender r = qvtest::RenderWithGhostscript(label, 300);
  ASSERT_TRUE(r.ok) << r.log;
  EXPECT_EQ(qvtest::DecodeBitmap(r.bitmap, "EAN-13").text, "4006381333931");
  EXPECT_EQ(qvtest::DecodeBitmap(r.bitmap, "Code128").text, "QV-128");

  // An item's new data and an output in one call: the output carries the
  // new data, in its bars and its text, and the item keeps it; the data is
  // the data in use after it, as after every script.
  const std::string pdf = out_ + "/set-and-export.pdf";
  c = Method("SetData", {Quoted("{item:\"1\", data:\"QV-BOTH\", saved:\"pdf\", export:\"" + pdf + "\"}")});
  ASSERT_EQ(c.status, 0) << c.output << Errors();
  const qvtest::GsRender both = qvtest::RenderWithGhostscript(pdf, 300);
  ASSERT_TRUE(both.ok) << both.log;
  EXPECT_EQ(qvtest::DecodeBitmap(both.bitmap, "Code128").text, "QV-BOTH");
  EXPECT_EQ(qvtest::DecodeBitmap(both.bitmap, "EAN-13").text, "4006381333931");
  std::string text;
  ASSERT_EQ(qvtest::RunProgram({"pdftotext", pdf, "-"}, &text), 0);
  EXPECT_NE(text.find("QV-BOTH"), std::string::npos) << text;
  EXPECT_EQ(text.find("QV-128"), std::string::npos) << text;
  EXPECT_EQ(Method("GetData", {"data"}).output, "('QV-BOTH',)\n");
  const std::string again = out_ + "/set-again.eps";
  ASSERT_EQ(Method("SetData", {Quoted("{saved:\"eps\", export:\"" + again + "\"}")}).status, 0) << Errors();
  const qvtest::GsRender after = qvtest::RenderWithGhostscript(again, 300);
  ASSERT_TRUE(after.ok) << after.log;
  EXPECT_EQ(qvtest::DecodeBitmap(after.bitmap, "Code128").text, "QV-BOTH");

}

// A program driving the labels over the bus, with nobody at the display:
// open a label, give an item new data, write the label, ask for a print,
// open the next label, change it and write it, and quit. The caller's own
// changes never stop its calls. The same round after a person moved an
// item on the canvas: the calls that would replace the label or quit are
// refused with message 201 and the person's change stays; a print asked
// for with a script only still opens the print window.
TEST_F(DbusService, AnUnattendedRoundRunsToItsEndAndAPersonsChangeHoldsTheLabel) {
  const std::string a = out_ + "/a.lbl", b = out_ + "/b.lbl";
  fs::copy_file(qvtest::SheetFixturePath(), a, fs::copy_options::overwrite_existing);
  fs::copy_file(qvtest::SheetFixturePath(), b, fs::copy_options::overwrite_existing);
  const auto printWindowAnswered = [&](const qvtest::User& user) {
    const Call print = Method("PrintDocuments", {"['{number:\"2\"}']"});
    EXPECT_EQ(print.status, 0) << print.output << Errors();
    ASSERT_NE(user.Window(qvtest::kPrintTitle), 0u) << Errors();
    qvtest::RunProgram({"xdotool", "search", "--name", "^Print$", "windowfocus", "--sync", "key", "Escape"});
    EXPECT_TRUE(user.Gone(qvtest::kPrintTitle));
  };

  const std::string aPdf = out_ + "/a.pdf";
  {
    const qvtest::User user(xvfb_->display(), app_, true);
    ASSERT_EQ(Method("OpenDocuments", {"[" + Quoted(a) + "]"}).status, 0) << Errors();
    ASSERT_EQ(Method("SetData", {Quoted("{item:\"0\", data:\"400638133393\"}")}).status, 0) << Errors();
    ASSERT_EQ(Method("SetData", {Quoted("{saved:\"pdf\", export:\"" + aPdf + "\"}")}).status, 0) << Errors();
    printWindowAnswered(user);
  }
  Call c = Method("OpenDocuments", {"[" + Quoted(b) + "]"});
  ASSERT_EQ(c.status, 0) << c.output;
  ASSERT_EQ(Method("SetData", {Quoted("{item:\"1\", data:\"B-SIDE\"}")}).status, 0) << Errors();
  const std::string bEps = out_ + "/b.eps";
  ASSERT_EQ(Method("DoScript", {Quoted("{saved:\"eps\", export:\"" + bEps + "\"}")}).status, 0) << Errors();
  c = Method("Quit", {});
  EXPECT_EQ(c.status, 0) << c.output;
  EXPECT_EQ(WaitForExit(app_, 120), 0) << Errors();
  app_ = 0;
  // Each file holds its label's new data.
  const qvtest::GsRender aPage = qvtest::RenderWithGhostscript(aPdf, 300);
  ASSERT_TRUE(aPage.ok) << aPage.log;
  EXPECT_EQ(qvtest::DecodeBitmap(aPage.bitmap, "EAN-13").text, "4006381333931");
  const qvtest::GsRender bPage = qvtest::RenderWithGhostscript(bEps, 300);
  ASSERT_TRUE(bPage.ok) << bPage.log;
  EXPECT_EQ(qvtest::DecodeBitmap(bPage.bitmap, "Code128").text, "B-SIDE");
  EXPECT_EQ(qvtest::DecodeBitmap(bPage.bitmap, "EAN-13").text, "5901234123457");

  // Again, with a person's change: an item dragged 30 points right on the
  // canvas (the frame over the label), then a call's change.
  app_ = StartApp(LaunchArguments());
  ASSERT_NE(app_, 0);
  ASSERT_EQ(qvtest::RunProgram({"gdbus", "wait", "--session", "--timeout", "120", kBusName}), 0) << Errors();
  ASSERT_EQ(Method("OpenDocuments", {"[" + Quoted(a) + "]"}).status, 0) << Errors();
  ASSERT_EQ(Method("SetData", {Quoted("{item:\"1\", data:\"A-SIDE\"}")}).status, 0) << Errors();
  const std::string before = out_ + "/before.pdf";
  ASSERT_EQ(Method("SetData", {Quoted("{saved:\"pdf\", export:\"" + before + "\"}")}).status, 0) << Errors();
  const qvtest::User user(xvfb_->display(), app_, true);
  ASSERT_NE(user.Window(a), 0u) << Errors();
  ASSERT_TRUE(user.Click("Tools", 16, 36));  // the arrow
  int left = 0, top = 0;
  ASSERT_TRUE(user.ContentOrigin(a, false, &left, &top));
  ASSERT_TRUE(user.PressAndReleaseAt(a, 122, 110, left + 152, top + 110));
  // A call's change after the person's leaves the label the person's.
  ASSERT_EQ(Method("SetData", {Quoted("{item:\"1\", data:\"A-AFTER\"}")}).status, 0) << Errors();
  const std::string dragged = out_ + "/dragged.png", kept = out_ + "/kept.png";
  ASSERT_TRUE(user.Click(a, 600, 300));  // nothing selected
  user.Settle();
  ASSERT_TRUE(user.ShotOfContent(a, 0, 52, 400, 200, dragged));
  for (const auto& [method, argument] : std::vector<std::pair<std::string, std::string>>{
           {"OpenDocuments", "[" + Quoted(b) + "]"}, {"PrintDocuments", "[" + Quoted(b) + "]"}, {"Quit", ""}}) {
    SCOPED_TRACE(method);
    c = Method(method, argument.empty() ? std::vector<std::string>{} : std::vector<std::string>{argument});
    EXPECT_NE(c.status, 0);
    EXPECT_NE(c.output.find("Quorvel message 201: "), std::string::npos) << c.output;
  }
  EXPECT_EQ(user.Window(b, 0), 0u) << "the other label opened";
  printWindowAnswered(user);
  user.Settle();
  ASSERT_TRUE(user.ShotOfContent(a, 0, 52, 400, 200, kept));
  EXPECT_EQ(qvtest::SamePictures(dragged, kept), "") << "the label changed";
  // The label written now carries the person's change.
  const std::string after = out_ + "/after.pdf";
  ASSERT_EQ(Method("SetData", {Quoted("{saved:\"pdf\", export:\"" + after + "\"}")}).status, 0) << Errors();
  const qvtest::GsRender was = qvtest::RenderWithGhostscript(before, 150), is = qvtest::RenderWithGhostscript(after, 150);
  ASSERT_TRUE(was.ok && is.ok) << was.log << is.log;
  EXPECT_NE(was.bitmap.px, is.bitmap.px) << "the person's change is not in the label";
  std::string text;
  ASSERT_EQ(qvtest::RunProgram({"pdftotext", after, "-"}, &text), 0);
  EXPECT_NE(text.find("A-AFTER"), std::string::npos) << text;
}

// What a script sets to last lasts for the calls after it: set data's
// export writes the code text a script left in use, in the window's own
// code type (the script's came back), and a spot colour may be named alone.
TEST_F(DbusService, AScriptsDataLastsAndASpotColourMayBeNamedAlone) {
  ASSERT_EQ(Method("DoScript", {Quoted("{type:\"EAN 13\", data:\"000000000000\", saved:\"eps\", export:\"" + out_ +
                                       "/first.eps\"}")})
                .status,
            0)
      << Errors();
  ASSERT_EQ(Method("DoScript", {Quoted(EanScript(out_ + "/script.eps"))}).status, 0) << Errors();
  const std::string written = out_ + "/sd.eps";
  ASSERT_EQ(Method("SetData", {Quoted("{saved:\"eps\", export:\"" + written + "\"}")}).status, 0) << Errors();
  const qvtest::GsRender r = qvtest::RenderWithGhostscript(written, 300);
  ASSERT_TRUE(r.ok) << r.log;
  const qvtest::Decoded d = qvtest::DecodeBitmap(r.bitmap);
  EXPECT_EQ(d.text.substr(0, 12), "590123412345") << d.format;

  // A spot colour by its name alone: in the CMYK a script starts from.
  const std::string spot = out_ + "/spot.eps";
  Call c = Method("DoScript", {Quoted("{type:\"EAN 13\", data:\"590123412345\", colour:\"PANTONE 300 C\", saved:\"eps\", "
                                      "export:\"" + spot + "\"}")});
  ASSERT_EQ(c.status, 0) << c.output << Errors();
  const std::string eps = qvtest::ReadFile(spot);
  EXPECT_NE(eps.find("%%DocumentCustomColors: (PANTONE 300 C)"), std::string::npos) << eps.substr(0, 800);
  EXPECT_NE(eps.find("%%CMYKCustomColor: 0 0 0 1 (PANTONE 300 C)"), std::string::npos) << eps.substr(0, 800);
  // A value that begins with a digit is four percentages, or refused.
  c = Method("DoScript", {Quoted("{type:\"EAN 13\", colour:\"30 20 10\", saved:\"eps\", export:\"" + out_ +
                                 "/refused.eps\"}")});
  EXPECT_NE(c.status, 0);
  EXPECT_NE(c.output.find("Quorvel message 106: "), std::string::npos) << c.output;
  EXPECT_FALSE(fs::exists(out_ + "/refused.eps"));
}

// A print script that is refused (a thermal printer chosen, for which the
// print window cannot open) says so (message 13: nothing printed, the
// printer as it was) and leaves the printer as it was: the prints asked for
// after it open the print window.
TEST_F(DbusService, ARefusedPrintScriptLeavesThePrinterAsItWas) {
  const std::string sheet = out_ + "/good.lbl";
  fs::copy_file(qvtest::SheetFixturePath(), sheet, fs::copy_options::overwrite_existing);
  ASSERT_EQ(Method("OpenDocuments", {"[" + Quoted(sheet) + "]"}).status, 0) << Errors();
  const Call refused = Method("PrintDocuments", {"['{printer:\"EZ4\"}']"});
  EXPECT_NE(refused.status, 0);
  EXPECT_NE(refused.output.find("Quorvel message 13: "), std::string::npos) << refused.output;
  EXPECT_NE(refused.output.find("the printer stays as it was"), std::string::npos) << refused.output;
  const qvtest::User user(xvfb_->display(), app_, true);
  for (const std::string& asked : {std::string("['{number:\"2\"}']"), "[" + Quoted(sheet) + "]"}) {
    SCOPED_TRACE(asked);
    const pid_t call = MethodBeside("PrintDocuments", {asked}, home_ + "/print-answer.txt");
    ASSERT_NE(call, 0);
    ASSERT_NE(user.Window(qvtest::kPrintTitle), 0u) << qvtest::ReadFile(home_ + "/print-answer.txt") << Errors();
    qvtest::RunProgram({"xdotool", "search", "--name", "^Print$", "windowfocus", "--sync", "key", "Escape"});
    EXPECT_TRUE(user.Gone(qvtest::kPrintTitle));
    EXPECT_EQ(WaitForExit(call, 120), 0) << qvtest::ReadFile(home_ + "/print-answer.txt");
  }
  // So does the way back as message 12 gives it, a second start on the
  // display, which hands its print script over as a script (not as the name
  // of a file in its folder).
  const std::string said = home_ + "/second-start.txt";
  const pid_t second = StartApp({"--print", "{printer:\"General\"}"}, said);
  ASSERT_NE(second, 0);
  ASSERT_NE(user.Window(qvtest::kPrintTitle), 0u) << qvtest::ReadFile(said) << Errors();
  qvtest::RunProgram({"xdotool", "search", "--name", "^Print$", "windowfocus", "--sync", "key", "Escape"});
  EXPECT_TRUE(user.Gone(qvtest::kPrintTitle));
  EXPECT_EQ(WaitForExit(second, 120), 0) << qvtest::ReadFile(said);
}

// An empty export asks for the place, where a person can answer: the
// folder chooser opens, and the file is written into the folder the person
// chooses, named by the rule of single codes.
TEST_F(DbusService, AnEmptyExportAsksForThePlace) {
  const std::string answer = home_ + "/export-answer.txt";
  const pid_t call = MethodBeside(
      "DoScript", {Quoted("{type:\"EAN 13\", data:\"590123412345\", saved:\"eps\", export:''}")}, answer);
  ASSERT_NE(call, 0);
  const qvtest::User user(xvfb_->display(), app_, true);
  ASSERT_NE(user.Window("Choose a Folder"), 0u) << qvtest::ReadFile(answer) << Errors();
  const std::string chosen = qvtest::ScratchDir("dbus-empty-export-chosen");
  ASSERT_TRUE(user.Keys({"ctrl+a"}));
  ASSERT_TRUE(user.Type(chosen + "/"));
  ASSERT_TRUE(user.Keys({"Return"}));
  EXPECT_EQ(WaitForExit(call, 120), 0) << qvtest::ReadFile(answer);
  const std::vector<std::string> files = qvtest::FolderFiles(chosen);
  ASSERT_EQ(files.size(), 1u);
  const qvtest::GsRender r = qvtest::RenderWithGhostscript(chosen + "/" + files[0], 300);
  ASSERT_TRUE(r.ok) << r.log;
  EXPECT_EQ(qvtest::DecodeBitmap(r.bitmap, "EAN-13").text, "5901234123457");
}

// A call whose panel the person cancels fails with message 208, writes
// nothing and changes nothing: a script's lasting bar width reduction does
// not last, and the data set data gave an item goes with it. The caller
// learns of it (the bus call's error; a second start's or a command line's
// standard error and exit status); the person, who cancelled, is shown no
// message, on every road: the bus, a second start handing its script to
// the program, and a run of its own on the display.
TEST_F(DbusService, ACancelledPlaceFailsTheCallAndChangesNothing) {
  const std::string sheet = out_ + "/cancel.lbl";
  fs::copy_file(qvtest::SheetFixturePath(), sheet, fs::copy_options::overwrite_existing);
  const qvtest::User user(xvfb_->display(), app_, true);
  enum Road { kBus, kSecondStart, kOwnRun };
  const struct {
    const char* what;
    Road road;
    const char* method;  // of a bus call
    std::string script;
    bool open;  // the sheet opened first (it stays open for the cases after)
  } cases[] = {
      {"a second start", kSecondStart, "", "{type:\"EAN 13\", data:\"400638133393\", bwr:\"20\", saved:\"eps\", export:''}",
       false},
      {"a run of its own on the display", kOwnRun, "",
       "{type:\"EAN 13\", data:\"400638133393\", saved:\"eps\", export:''}", false},
      {"do script", kBus, "DoScript", "{type:\"EAN 13\", data:\"400638133393\", bwr:\"20\", saved:\"eps\", export:''}",
       false},
      {"set data of the open label", kBus, "SetData", "{item:\"0\", data:\"400638133393\", saved:\"eps\", export:''}",
       true},
      {"do script on the open label", kBus, "DoScript", "{saved:\"eps\", export:''}", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.open) {
      ASSERT_EQ(Method("OpenDocuments", {"[" + Quoted(sheet) + "]"}).status, 0) << Errors();
    }
    const std::string answer = out_ + "/cancel-answer.txt";
    fs::remove(answer);
    pid_t call = 0;
    switch (c.road) {
      case kBus: call = MethodBeside(c.method, {Quoted(c.script)}, answer); break;
      case kSecondStart: call = StartApp({"--script", c.script}, answer); break;
      case kOwnRun: call = StartApp({"--script", c.script, "--quit"}, answer); break;
    }
    ASSERT_NE(call, 0);
    // The panel that asks for the place (the folder chooser of a script, the
    // save panel of set data), in the program that runs the script.
    const qvtest::User asked(xvfb_->display(), c.road == kOwnRun ? call : app_, true);
    ASSERT_TRUE(qvtest::WaitUntil([&] { return asked.Window("Choose a Folder", 0) || asked.Window("Save", 0); },
                                  qvtest::kAppStart))
        << qvtest::ReadFile(answer) << Errors();
    ASSERT_TRUE(asked.Keys({"Escape"}));
    // The caller ends with the failure, and no message box shows meanwhile.
    int status = -2;
    bool box = false;
    qvtest::WaitUntil(
        [&] {
          box = asked.Window(qvtest::kMessageTitle, 0) != 0;
          return box || (status = WaitForExit(call, 0, false)) != -2;
        },
        qvtest::kAppStep * 2);
    if (box) {
      ADD_FAILURE() << "a message box was shown to the person who cancelled";
      asked.Keys({"Return"});
      status = WaitForExit(call, 120);
    }
    EXPECT_EQ(status, 1) << qvtest::ReadFile(answer);
    EXPECT_NE(qvtest::ReadFile(answer).find("Quorvel message 208: "), std::string::npos) << qvtest::ReadFile(answer);
    // Nothing written where the program started, nor in its home.
    for (const std::string& folder : {out_, home_})
      for (const auto& f : fs::directory_iterator(folder))
        EXPECT_NE(f.path().extension(), ".eps") << f.path();
  }
  // What the calls would have changed is as it was: the label's code, and
  // the bar width reduction in use.
  const std::string written = out_ + "/after-cancel.eps";
  ASSERT_EQ(Method("SetData", {Quoted("{saved:\"eps\", export:\"" + written + "\"}")}).status, 0) << Errors();
  const qvtest::GsRender r = qvtest::RenderWithGhostscript(written, 300);
  ASSERT_TRUE(r.ok) << r.log;
  EXPECT_EQ(qvtest::DecodeBitmap(r.bitmap, "EAN-13").text, "5901234123457");
  const std::string single = out_ + "/single.eps";
  ASSERT_EQ(Method("DoScript", {Quoted(EanScript(single))}).status, 0) << Errors();
  EXPECT_EQ(qvtest::ReadFile(single).find("bwr:\"20\""), std::string::npos) << "the cancelled script's reduction lasted";
}

TEST_F(DbusService, PrintOpensThePrintWindow) {
  const std::string sheet = out_ + "/print.lbl";
  fs::copy_file(qvtest::SheetFixturePath(), sheet, fs::copy_options::overwrite_existing);
  // The call waits for the print handler, which may hold a modal print
  // dialog open: it runs beside the test.
  const std::string answer = home_ + "/print-answer.txt";
  const pid_t call = MethodBeside("PrintDocuments", {"[" + Quoted(sheet) + "]"}, answer);
  ASSERT_NE(call, 0);
  EXPECT_TRUE(WindowShown("Print")) << Errors();
  // A dialog that waits for the user is cancelled; a window of its own
  // leaves the call answered by now.
  int status = WaitForExit(call, 5, false);
  if (status == -2) {
    qvtest::RunProgram({"xdotool", "search", "--name", "^Print$", "windowfocus", "--sync", "key", "Escape"});
    status = WaitForExit(call, 60);
  }
  EXPECT_GE(status, 0) << qvtest::ReadFile(answer);
}

TEST_F(DbusService, SwitchBringsTheSettingsWindowForward) {
  const std::string sheet = out_ + "/front.lbl";
  fs::copy_file(qvtest::SheetFixturePath(), sheet, fs::copy_options::overwrite_existing);
  ASSERT_EQ(Method("OpenDocuments", {"[" + Quoted(sheet) + "]"}).status, 0) << Errors();
  // The canvas came forward; the settings window is behind it.
  ASSERT_EQ(qvtest::RunProgram({"xdotool", "search", "--name", "^" + sheet + "$", "windowfocus", "--sync"}), 0);
  ASSERT_EQ(FocusedWindowName(), sheet);
  const Call c = Method("Switch", {});
  ASSERT_EQ(c.status, 0) << c.output << Errors();
  EXPECT_EQ(FocusedWindowName(), "Quorvel x11");
}

TEST_F(DbusService, MalformedCallsAreRefusedAndChangeNothing) {
  const std::string sheet = out_ + "/malformed.lbl";
  fs::copy_file(qvtest::SheetFixturePath(), sheet, fs::copy_options::overwrite_existing);
  const auto sheetPath = [&] { return sheet; };
  // The code in use: an EPS the program wrote, opened.
  const std::string inUse = out_ + "/in-use.eps";
  ASSERT_EQ(Method("DoScript", {Quoted(EanScript(inUse))}).status, 0) << Errors();
  ASSERT_EQ(Method("OpenDocuments", {"[" + Quoted(inUse) + "]"}).status, 0) << Errors();
  struct Case {
    const char* method;
    std::vector<std::string> args;
    const char* error;  // a part of the answer
  };
  const std::string fifo = out_ + "/fifo.lbl";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const Case cases[] = {
      {"OpenDocuments", {"['" + out_ + "/missing.lbl']"}, "there is no file"},
      {"OpenDocuments", {"['/dev/zero']"}, "\"/dev/zero\" is not a regular file"},
      {"OpenDocuments", {"['" + fifo + "']"}, "is not a regular file"},
      {"Verify", {Quoted(out_)}, "is not a regular file"},
      {"OpenDocuments", {"['relative.lbl']"}, "is not absolute"},
      {"OpenDocuments", {"@as []"}, "names no file"},
      {"Verify", {"'/nonexistent/x.eps'"}, "there is no file"},
      {"SetData", {Quoted("data:\"1\"")}, "Quorvel message 98"},  // no braces
      {"GetData", {"nokey"}, "is no key that GetData answers"},
      {"Make", {Quoted("{pnam:1}")}, "not a record"},
      {"DoScript", {Quoted("{data:\"\xE4\xB8\xAD\"}")}, "Mac Roman"},  // a CJK character
      {"NoSuchMethod", {}, "UnknownMethod"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.method + std::string(" ") + (k.args.empty() ? "" : k.args[0]));
    const Call c = Method(k.method, k.args);
    EXPECT_NE(c.status, 0);
    EXPECT_NE(c.output.find(k.error), std::string::npos) << c.output;
  }

  // Arguments of other types than the method's (which gdbus would convert
  // from its command line), and a script of 10 MB, longer than a command
  // line takes: through gio from here.
  const struct {
    QvBusCall call;
    const char* error;
  } raw[] = {
      {{"DoScript", "(as)", {"{data:\"1\"}"}}, "(s)"},
      {{"OpenDocuments", "(s)", {sheetPath()}}, "(as)"},
      {{"SetData", "(ss)", {"data", "1"}}, "(s)"},
      {{"Quit", "(s)", {"now"}}, "()"},
      {{"DoScript", "(s)", {"{data:\"" + std::string(10 << 20, '7') + "\"}"}}, "longer than 2047"},
  };
  for (const auto& k : raw) {
    SCOPED_TRACE(k.call.method + " " + k.call.signature);
    const QvBusAnswer answer = QvCallSessionBus(kBusName, kBusPath, kBusInterface, k.call, 120000);
    EXPECT_TRUE(answer.failed);
    EXPECT_EQ(answer.errorName, kBusErrorInvalidArgs);
    EXPECT_NE(answer.errorText.find(k.error), std::string::npos) << answer.errorText;
  }
  QvStopSessionBus();

  // Nothing changed, and the program answers.
  EXPECT_EQ(Method("GetData", {"data"}).output, "('590123412345',)\n");
}

// An import, by the bus or by a second launch, whether its files were
// written or not, leaves nothing of its records or template to the codes
// made after it.
TEST_F(DbusService, AnImportLeavesNothingOfItsRecordsToTheCodesAfterIt) {
  const std::string records = out_ + "/codes.csv";
  WriteText(records, "c1,590123412345\nc2,590123412346\nc3,590123412347\n");
  ASSERT_EQ(Method("DoScript", {Quoted(EanScript(out_ + "/before.eps"))}).status, 0) << Errors();
  struct Import {
    const char* how;
    std::string folder;
    bool secondLaunch;
    bool written;
  } imports[] = {
      {"DoScript", out_ + "/by-call", false, true},
      {"a second launch", out_ + "/by-launch", true, true},
      // Its folder would have to be made inside a file.
      {"files that cannot be written", records + "/into-a-file", false, false},
  };
  int n = 0;
  for (const Import& i : imports) {
    SCOPED_TRACE(i.how);
    if (i.written) fs::create_directories(i.folder);
    const std::string script = ImportScript(records, 3, i.folder);
    if (i.secondLaunch) {
      const pid_t launch = StartApp({"--script", script}, home_ + "/launch-stderr.txt");
      ASSERT_NE(launch, 0);
      EXPECT_EQ(WaitForExit(launch, 120), 0) << qvtest::ReadFile(home_ + "/launch-stderr.txt");
    } else {
      const Call c = Method("DoScript", {Quoted(script)});
      EXPECT_EQ(c.status == 0, i.written) << c.output;
    }
    if (i.written) {
      EXPECT_EQ(qvtest::FolderFiles(i.folder), (std::vector<std::string>{"c1", "c2", "c3"}));
    }
    // Neither a length byte nor the template is data.
    const Call data = Method("GetData", {"data"});
    EXPECT_EQ(data.output.find("\\u"), std::string::npos) << data.output;
    EXPECT_EQ(data.output.find("<<"), std::string::npos) << data.output;

    // The same EAN-13 as before, and a Code 128 of letters.
    const std::string ean = out_ + "/ean-" + std::to_string(n) + ".eps";
    Call c = Method("DoScript", {Quoted(EanScript(ean))});
    ASSERT_EQ(c.status, 0) << c.output;
    EXPECT_NE(qvtest::ReadFile(ean).find("data:\"590123412345\""), std::string::npos);
    const std::string code128 = out_ + "/code128-" + std::to_string(n++) + ".eps";
    c = Method("DoScript", {Quoted("{type:\"Code 128\", data:\"HELLO\", saved:\"eps\", export:\"" + code128 + "\"}")});
    ASSERT_EQ(c.status, 0) << c.output;
    EXPECT_NE(qvtest::ReadFile(code128).find("data:\"HELLO\""), std::string::npos);
    EXPECT_EQ(Method("GetData", {"data"}).output, "('HELLO',)\n");  // the last script's data lasts
  }
}

// What opening an EPS answers does not depend on a label being open, and a
// script that names the current code makes that code, not the open sheet.
TEST_F(DbusService, WithALabelOpenOpenAndMakeAnswerAsWithout) {
  struct Refused {
    const char* what;
    std::string comment;
    const char* message;
  } refused[] = {
      {"a refused size", "{type:\"EAN 13\",size:\"1e300\",data:\"590123412345\"}", "Quorvel message 79: "},
      {"a damaged settings comment", "garbage", "Quorvel message 87: "},
  };
  std::vector<std::string> paths;
  for (const Refused& r : refused) {
    paths.push_back(out_ + "/refused-" + std::to_string(paths.size()) + ".eps");
    WriteText(paths.back(), "%!PS-Adobe-3.0 EPSF-3.0\r%%BoundingBox: 0 0 100 50\r%%Creator: Quorvel\r%%Options: " +
                                r.comment + "\r%%EndComments\r");
  }
  const auto expectRefused = [&](const std::string& when) {
    for (size_t i = 0; i < paths.size(); ++i) {
      SCOPED_TRACE(when + ", " + refused[i].what);
      const Call c = Method("OpenDocuments", {"[" + Quoted(paths[i]) + "]"});
      EXPECT_NE(c.status, 0);
      EXPECT_NE(c.output.find(refused[i].message), std::string::npos) << c.output;
      EXPECT_EQ(c.output.find("no %%Options line)"), std::string::npos) << c.output;  // the file has one
      const pid_t launch = StartApp({paths[i]}, home_ + "/launch-stderr.txt");
      ASSERT_NE(launch, 0);
      EXPECT_EQ(WaitForExit(launch, 120), 1);
      EXPECT_NE(qvtest::ReadFile(home_ + "/launch-stderr.txt").find(refused[i].message), std::string::npos)
          << qvtest::ReadFile(home_ + "/launch-stderr.txt");
    }
  };
  expectRefused("no label open");

  // A code by script, the sheet opened, that code verified, then the same
  // code made again by create element.
  const std::string eps = out_ + "/made.eps";
  ASSERT_EQ(Method("DoScript", {Quoted(EanScript(eps))}).status, 0) << Errors();
  const std::string sheet = out_ + "/sheet.lbl";
  fs::copy_file(qvtest::SheetFixturePath(), sheet, fs::copy_options::overwrite_existing);
  ASSERT_EQ(Method("OpenDocuments", {"[" + Quoted(sheet) + "]"}).status, 0) << Errors();
  expectRefused("a label open");
  ASSERT_EQ(Method("Verify", {Quoted(eps)}).status, 0) << Errors();
  const std::string folder = qvtest::ScratchDir("dbus-make-with-label");
  const Call c = Method("Make", {Quoted("{pnam:\"590123412345\", PBTK:\"EAN 13\", bSav:\"eps\", bTat:\"" + folder + "\"}")});
  ASSERT_EQ(c.status, 0) << c.output << Errors();
  const std::vector<std::string> made = qvtest::FolderFiles(folder);
  ASSERT_EQ(made.size(), 1u);
  const std::string one = folder + "/" + made[0];
  EXPECT_NE(qvtest::ReadFile(one).find("%%Options: {type:\"EAN 13\""), std::string::npos);
  // One code, not the A4 sheet.
  const qvtest::GsBox box = qvtest::GhostscriptBbox(one);
  ASSERT_TRUE(box.ok) << box.log;
  EXPECT_LT(box.urx - box.llx, 150);
  EXPECT_LT(box.ury - box.lly, 100);
  // The code carries the frame of the label's last item drawn (the current
  // settings), which moves it by a point: read at 600 dpi, where its
  // 0.75 pt modules fall on whole pixels closely enough at any offset.
  const qvtest::GsRender r = qvtest::RenderWithGhostscript(one, 600);
  ASSERT_TRUE(r.ok) << r.log;
  EXPECT_EQ(qvtest::DecodeBitmap(r.bitmap, "EAN-13").text, "5901234123457");
}

// A script that names only the output, with a serial label open on the
// desktop: the call succeeds, and the open label's sheet is written, its
// labels ending with the code's last value (590123412003, the third of
// six). The message that says so is the caller's, as every message of a
// call is, and a successful call answers with none: no box waits.
TEST_F(DbusService, AScriptWritesAnOpenSerialLabelsSheetToItsLastValue) {
  LabelLayout sheet;
  const std::string label = qvtest::WriteSerialSheet(out_, &sheet);
  ASSERT_EQ(Method("OpenDocuments", {"[" + Quoted(label) + "]"}).status, 0) << Errors();
  const std::string pdf = out_ + "/serial.pdf";
  const Call c = Method("DoScript", {Quoted("{saved:\"pdf\", export:\"" + pdf + "\"}")});
  ASSERT_EQ(c.status, 0) << c.output << Errors();
  const std::vector<qvtest::PrintedLabel> labels = qvtest::ReadLabels(pdf, 1, sheet);
  ASSERT_EQ(labels.size(), 6u);
  // Row by row: the first column holds labels 1 to 3.
  for (size_t n = 0; n < labels.size(); ++n) {
    SCOPED_TRACE("label " + std::to_string(n + 1) + ": " + labels[n].code + " " + labels[n].text);
    if (n % 2 == 0) {
      EXPECT_EQ(labels[n].code, qvtest::Ean13Serial("59012341200", int(n / 2) + 1, 1));
    } else {
      EXPECT_FALSE(labels[n].inked) << "a label past the last value";
    }
  }
}

// The same with a merge label open whose import file holds two records for
// its four labels, the last ended by a line end: the sheet written as EPS
// and as PDF holds the two records and nothing after them.
TEST_F(DbusService, AScriptWritesAnOpenMergeLabelsSheetToItsLastRecord) {
  LabelLayout sheet;
  const std::string label = qvtest::WriteMergeSheet(out_, &sheet);
  ASSERT_TRUE(qvtest::WriteFile(out_ + "/records.csv", "1,QV-M1\n2,QV-M2\n"));
  ASSERT_EQ(Method("OpenDocuments", {"[" + Quoted(label) + "]"}).status, 0) << Errors();
  for (const char* kind : {"eps", "pdf"}) {
    SCOPED_TRACE(kind);
    const std::string file = out_ + "/merge." + kind;
    const Call c = Method("DoScript", {Quoted("{saved:\"" + std::string(kind) + "\", export:\"" + file + "\"}")});
    ASSERT_EQ(c.status, 0) << c.output << Errors();
    const std::vector<qvtest::PrintedLabel> labels =
        qvtest::ReadLabels(qvtest::SheetAsPdf(file, sheet), 1, sheet, "Code128");
    ASSERT_EQ(labels.size(), 4u);
    for (size_t n = 0; n < labels.size(); ++n) {
      SCOPED_TRACE("label " + std::to_string(n + 1) + ": " + labels[n].code + " " + labels[n].text);
      if (n < 2) {
        EXPECT_EQ(labels[n].code, "QV-M" + std::to_string(n + 1));
      } else {
        EXPECT_FALSE(labels[n].inked) << "a label past the last record";
        EXPECT_EQ(labels[n].text, "");
      }
    }
  }
}

// A label whose picture file has gone, open on the desktop: a script that
// writes it (as PDF, EPS, PICT, or its picture onto the clipboard) fails
// with message 105 naming the file, and no file is written.
TEST_F(DbusService, AnOpenLabelWhosePictureIsMissingIsWrittenByNoScript) {
  const std::string picture = out_ + "/logo.png", label = out_ + "/price.lbl";
  qvtest::WritePlacedEpsPriceLabel(label, picture, 1, 1, true);
  ASSERT_EQ(Method("OpenDocuments", {"[" + Quoted(label) + "]"}).status, 0) << Errors();
  for (const char* kind : {"pdf", "eps", "pictfile", "pictclip"}) {
    SCOPED_TRACE(kind);
    const std::string file = out_ + "/price." + kind;
    const Call c = Method("DoScript", {Quoted("{saved:\"" + std::string(kind) + "\", export:\"" + file + "\"}")});
    EXPECT_NE(c.status, 0);
    EXPECT_NE(c.output.find("Quorvel message 105: "), std::string::npos) << c.output;
    EXPECT_NE(c.output.find(picture), std::string::npos) << c.output;
    EXPECT_FALSE(fs::exists(file));
  }
}

// SetData takes a script string: the output kind and the path in one call,
// the label item by its index and its data in another.
TEST_F(DbusService, SetDataAppliesAScriptString) {
  const std::string folder = qvtest::ScratchDir("dbus-set-data");
  const std::string eps = folder + "/x.eps";
  Call c = Method("SetData", {Quoted("{saved:\"eps\", export:\"" + eps + "\"}")});
  ASSERT_EQ(c.status, 0) << c.output << Errors();
  EXPECT_EQ(qvtest::FolderFiles(folder), std::vector<std::string>{"x.eps"});
  EXPECT_EQ(qvtest::ReadFile(eps).rfind("%!PS-Adobe", 0), 0u);

  // On the sheet: item 1 is its Code 128; the export writes the label with
  // that item's new data and the other items as they were.
  const std::string sheet = out_ + "/set.lbl";
  fs::copy_file(qvtest::SheetFixturePath(), sheet, fs::copy_options::overwrite_existing);
  ASSERT_EQ(Method("OpenDocuments", {"[" + Quoted(sheet) + "]"}).status, 0) << Errors();
  c = Method("SetData", {Quoted("{item:\"1\", data:\"QV-NEW\"}")});
  ASSERT_EQ(c.status, 0) << c.output;
  const std::string label = folder + "/label.eps";
  c = Method("SetData", {Quoted("{saved:\"eps\", export:\"" + label + "\"}")});
  ASSERT_EQ(c.status, 0) << c.output;
  const qvtest::GsRender r = qvtest::RenderWithGhostscript(label, 300);
  ASSERT_TRUE(r.ok) << r.log;
  EXPECT_EQ(qvtest::DecodeBitmap(r.bitmap, "Code128").text, "QV-NEW");
  EXPECT_EQ(qvtest::DecodeBitmap(r.bitmap, "EAN-13").text, "5901234123457");
}

// SetData naming an item the open label has not, or one that holds no
// data, is refused with its message, and the label is written as it was.
TEST_F(DbusService, SetDataRefusesAnItemTheLabelHasNot) {
  const std::string sheet = out_ + "/items.lbl";
  fs::copy_file(qvtest::SheetFixturePath(), sheet, fs::copy_options::overwrite_existing);
  ASSERT_EQ(Method("OpenDocuments", {"[" + Quoted(sheet) + "]"}).status, 0) << Errors();
  const std::string data = Method("GetData", {"data"}).output;
  // Item 2 is the frame, which holds no data.
  const std::pair<const char*, const char*> refused[] = {{"7", "Quorvel message 100: "},
                                                          {"3", "Quorvel message 100: "},
                                                          {"-1", "Quorvel message 100: "},
                                                          {"abc", "Quorvel message 100: "},
                                                          {"2", "Quorvel message 207: "}};
  for (const auto& [index, message] : refused) {
    SCOPED_TRACE(index);
    const Call c = Method("SetData", {Quoted(std::string("{item:\"") + index + "\", data:\"QV-NEW\"}")});
    EXPECT_NE(c.status, 0);
    EXPECT_NE(c.output.find(message), std::string::npos) << c.output;
    EXPECT_EQ(Method("GetData", {"data"}).output, data);
  }
  const std::string label = out_ + "/items.eps";
  ASSERT_EQ(Method("SetData", {Quoted("{saved:\"eps\", export:\"" + label + "\"}")}).status, 0) << Errors();
  const qvtest::GsRender r = qvtest::RenderWithGhostscript(label, 300);
  ASSERT_TRUE(r.ok) << r.log;
  EXPECT_EQ(qvtest::DecodeBitmap(r.bitmap, "Code128").text, "QV-128");
  EXPECT_EQ(qvtest::DecodeBitmap(r.bitmap, "EAN-13").text, "5901234123457");
}

// PrintDocuments with a script string: its printing keys apply, then the
// print window opens; nothing is printed from here.
TEST_F(DbusService, PrintDocumentsAppliesAScriptAndOpensThePrintWindow) {
  const std::string sheet = out_ + "/print-script.lbl";
  fs::copy_file(qvtest::SheetFixturePath(), sheet, fs::copy_options::overwrite_existing);
  ASSERT_EQ(Method("OpenDocuments", {"[" + Quoted(sheet) + "]"}).status, 0) << Errors();
  Call c = Method("PrintDocuments", {"[" + Quoted("{number:\"0\"}") + "]"});
  EXPECT_NE(c.status, 0);
  EXPECT_NE(c.output.find("Quorvel message 172: "), std::string::npos) << c.output;
  // Printing here would fail for want of a printer queue: the call answers
  // at once, with no error.
  c = Method("PrintDocuments", {"[" + Quoted("{number:\"4\"}") + "]"});
  ASSERT_EQ(c.status, 0) << c.output << Errors();
  EXPECT_EQ(c.output, "()\n");
  EXPECT_TRUE(WindowShown("Print")) << Errors();
}

// A call made while a modal window waits for its answer waits with it, and
// runs when the window closes.
class DbusServiceBehindABox : public DbusService {
 protected:
  // A script the application refuses: its message box waits for OK.
  std::vector<std::string> LaunchArguments() const override { return {"--script", "{type:\"no such type\"}"}; }
};

TEST_F(DbusServiceBehindABox, CallsHeldByTheBoxRunWhenItCloses) {
  for (const char* program : {"dbus-monitor", "xdotool"})
    ASSERT_TRUE(qvtest::OnPath(program)) << program << " is missing: install the packages of quorvel-packages";
  ASSERT_TRUE(WindowShown("Quorvel Message")) << Errors();
  const BusMonitor monitor(AppEnvironment(), home_ + "/monitor.txt");
  ASSERT_TRUE(monitor.ok());
  const std::string first = out_ + "/m1.eps", second = out_ + "/m2.eps";
  const pid_t a = MethodBeside("DoScript", {Quoted(EanScript(first))}, home_ + "/m1.txt");
  const pid_t b = MethodBeside("DoScript", {Quoted(EanScript(second))}, home_ + "/m2.txt");
  ASSERT_TRUE(a && b);
  // Both calls have reached the application while its box is up.
  ASSERT_TRUE(qvtest::WaitUntil([&] { return monitor.Calls("DoScript") == 2; }, 60));
  EXPECT_TRUE(WindowShown("Quorvel Message"));
  // Return as a user presses it, into the focused box (a key sent to the
  // box's window itself could find it already gone by its key up).
  ASSERT_EQ(qvtest::RunProgram({"xdotool", "search", "--onlyvisible", "--name", "^Quorvel Message$", "windowfocus",
                                "--sync"}),
            0);
  ASSERT_EQ(qvtest::RunProgram({"xdotool", "key", "Return"}), 0);
  EXPECT_EQ(WaitForExit(a, 120), 0) << qvtest::ReadFile(home_ + "/m1.txt");
  EXPECT_EQ(WaitForExit(b, 120), 0) << qvtest::ReadFile(home_ + "/m2.txt");
  EXPECT_NE(qvtest::ReadFile(first).find("%%Options: {type:\"EAN 13\""), std::string::npos);
  EXPECT_NE(qvtest::ReadFile(second).find("%%Options: {type:\"EAN 13\""), std::string::npos);
}

// A label that cannot be made whole, open on the desktop: a code its type
// refuses, a merge label whose import file is missing, a placed file that
// is no PostScript. Every output kind, asked for by a script or by SetData's
// export, and the print refuse it with the one message the others give:
// no file is written, no job sent, and the system clipboard keeps what
// another program put there. So are exports of a whole label to a place
// that cannot be written; a SetData whose export failed leaves the item it
// gave data as it was.
class DbusServiceWritingKind : public DbusService {
 protected:
  // The output kind the program starts with, and its flavour.
  virtual int Kind() const = 0;
  virtual int Flavour() const = 0;
  void PrepareHome() override {
    const std::string kind = qvtest::HomeWritingKind("dbus-kind", Kind(), Flavour(), kPostEps);
    fs::copy(kind + "/.config", home_ + "/.config", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }

  // The sheet fixture with data its EAN-13 refuses, as refused.lbl.
  std::string RefusedCodeLabel() const {
    const std::string label = out_ + "/refused.lbl";
    fs::copy_file(qvtest::SheetFixturePath(), label, fs::copy_options::overwrite_existing);
    qvtest::ChangeLabelItem(label, 0, [](LabelItem* ean) {
      std::snprintf(ean->chMainCode, sizeof ean->chMainCode, "59012341234X\v\v");
    });
    return label;
  }

  // The message box shown, closed with Return as a user closes it.
  void CloseMessageBox(const qvtest::User& user) const {
    ASSERT_TRUE(WindowShown(qvtest::kMessageTitle)) << Errors();
    ASSERT_EQ(qvtest::RunProgram({"xdotool", "search", "--onlyvisible", "--name", "^Quorvel Message$", "windowfocus",
                                  "--sync"}),
              0);
    ASSERT_EQ(qvtest::RunProgram({"xdotool", "key", "Return"}), 0);
    ASSERT_TRUE(user.Gone(qvtest::kMessageTitle));
  }

  // What another program put on the clipboard: set, and read.
  void SetClipboard(const std::string& text) const {
    qvtest::WriteFile(out_ + "/clipboard.txt", text);
    ASSERT_EQ(qvtest::RunOnDisplay(xvfb_->display(), {"xclip", "-selection", "clipboard", "-i", out_ + "/clipboard.txt"}),
              0);
  }
  std::string Clipboard() const {
    std::string text;
    qvtest::RunOnDisplay(xvfb_->display(), {"xclip", "-selection", "clipboard", "-o"}, &text);
    return text;
  }

  // The merge sheet whose every record is refused (a character Mac Roman
  // has not), as merge/merge.lbl beside its records.csv.
  std::string RefusedRecordsLabel() const {
    LabelLayout sheet;
    fs::create_directories(out_ + "/merge");
    const std::string label = qvtest::WriteMergeSheet(out_ + "/merge", &sheet);
    qvtest::WriteFile(out_ + "/merge/records.csv", "1,QV-\xC5\x81" "1\n2,QV-\xC5\x81" "2\n");
    return label;
  }

  // Each label on the canvas, put out from the window in the kind the
  // program started with (File > Output from Preview): a label that lacks
  // its code (its canvas says so in a box as it opens), and a merge label
  // whose records are all refused. The output says why in its box before
  // any save panel is shown, and nothing is written; the clipboard keeps
  // what another program put there.
  void WindowsOutputWritesNothing() {
    ASSERT_TRUE(qvtest::OnPath("xclip")) << "xclip is missing: install the packages of quorvel-packages";
    const qvtest::User user(xvfb_->display(), app_, true);
    const struct {
      const char* what;
      std::string label;
      bool box;  // the canvas shows a box when it opens
    } labels[] = {{"a code its type refuses", RefusedCodeLabel(), true},
                  {"every record refused", RefusedRecordsLabel(), false}};
    for (const auto& l : labels) {
      SCOPED_TRACE(l.what);
      ASSERT_EQ(Method("OpenDocuments", {"[" + Quoted(l.label) + "]"}).status, 0) << Errors();
      if (l.box) CloseMessageBox(user);
      ASSERT_FALSE(HasFatalFailure());
      const std::string kept = "kept on the clipboard";
      SetClipboard(kept);
      const std::vector<std::string> files = qvtest::FolderFiles(out_);
      ASSERT_TRUE(user.FileMenu(4));  // Output from Preview
      // Its box, or the save panel of an output that goes on to write
      // (closed, so that the program quits at the end).
      ASSERT_TRUE(qvtest::WaitUntil(
          [&] { return user.Window(qvtest::kMessageTitle, 0) != 0 || user.Window("Save", 0) != 0; }, qvtest::kAppStep))
          << Errors();
      if (user.Window("Save", 0) != 0) {
        ADD_FAILURE() << "a save panel opened";
        user.Keys({"Escape"});
        EXPECT_TRUE(user.Gone("Save"));
        continue;
      }
      CloseMessageBox(user);
      ASSERT_FALSE(HasFatalFailure());
      user.Settle();
      EXPECT_EQ(user.Window("Save", 0), 0u);
      EXPECT_EQ(qvtest::FolderFiles(out_), files);
      EXPECT_EQ(Clipboard(), kept);
    }
  }
};

// The kind the program starts with writes TIFF files (no script word names
// it).
class DbusServiceWritingTiff : public DbusServiceWritingKind {
 protected:
  int Kind() const override { return kOutTiff; }
  int Flavour() const override { return kIllAi88; }
};

// The kind the program starts with writes the element string into a
// Unicode text file.
class DbusServiceWritingText : public DbusServiceWritingKind {
 protected:
  int Kind() const override { return kOutText; }
  int Flavour() const override { return kIllUnicodeText; }
};

TEST_F(DbusServiceWritingTiff, ALabelThatCannotBeMadeWholeIsRefusedOnEveryRoad) {
  ASSERT_TRUE(qvtest::OnPath("xclip")) << "xclip is missing: install the packages of quorvel-packages";
  const qvtest::CupsServer& cups = qvtest::PrivateCups();
  ASSERT_TRUE(cups.ok) << cups.error;
  const std::string refused = RefusedCodeLabel();
  LabelLayout sheet;
  const std::string merge = qvtest::WriteMergeSheet(out_, &sheet);  // its records.csv is not there
  const std::string gif = out_ + "/logo.eps", placed = out_ + "/placed.lbl";
  qvtest::WriteFile(gif, "GIF89a");
  qvtest::WritePlacedEpsLabel(placed, {gif});
  const std::string whole = out_ + "/whole.lbl";
  fs::copy_file(qvtest::SheetFixturePath(), whole, fs::copy_options::overwrite_existing);

  const std::string kept = "kept on the clipboard";
  SetClipboard(kept);
  const auto clipboard = [&] { return Clipboard(); };
  ASSERT_EQ(clipboard(), kept);

  const std::string written = out_ + "/written";
  fs::create_directories(written);
  struct Road {
    const char* method;
    std::string script;
  };
  // A road refused with the one message says, which writes no file and
  // leaves the clipboard as it was. A call without an answer (the program
  // waits behind a box for a person) ends the test.
  const auto refuses = [&](const Road& road, const std::string& says) {
    SCOPED_TRACE(std::string(road.method) + " " + road.script);
    const Call c = Method(road.method, {Quoted(road.script)});
    ASSERT_EQ(c.output.find("Timeout was reached"), std::string::npos) << Errors();
    EXPECT_NE(c.status, 0);
    EXPECT_NE(c.output.find(says), std::string::npos) << c.output;
    size_t messages = 0;
    for (size_t at = c.output.find("Quorvel message "); at != std::string::npos;
         at = c.output.find("Quorvel message ", at + 1))
      ++messages;
    EXPECT_EQ(messages, 1u) << c.output;
    EXPECT_TRUE(qvtest::FolderFiles(written).empty()) << ::testing::PrintToString(qvtest::FolderFiles(written));
    EXPECT_EQ(clipboard(), kept);
  };

  // A whole label, written where no file can be made: message 33 naming the
  // place. Item 1 is the sheet's Code 128, item 0 its EAN-13.
  ASSERT_EQ(Method("OpenDocuments", {"[" + Quoted(whole) + "]"}).status, 0) << Errors();
  const std::string underAFile = whole + "/out.pdf";
  const Road unwritable[] = {
      {"SetData", "{saved:\"pdf\", export:\"/proc/out.pdf\"}"},
      {"SetData", "{item:\"1\", data:\"QV-NEW\", saved:\"pdf\", export:\"/proc/out.pdf\"}"},
      {"SetData", "{item:\"1\", data:\"QV-NEW\", saved:\"pdf\", export:\"" + underAFile + "\"}"},
      {"SetData", "{data:\"400638133393\", saved:\"textfile\", export:\"" + underAFile + "\"}"},
      {"DoScript", "{saved:\"pdf\", export:\"/proc/out.pdf\"}"},
      {"DoScript", "{saved:\"eps\", export:\"" + underAFile + "\"}"},
  };
  for (const Road& road : unwritable) refuses(road, "Quorvel message 33: The file could not be created.");
  if (HasFatalFailure()) return;
  // The items kept their data: the label is written as it was.
  const std::string pdf = out_ + "/whole.pdf";
  ASSERT_EQ(Method("SetData", {Quoted("{saved:\"pdf\", export:\"" + pdf + "\"}")}).status, 0) << Errors();
  const qvtest::GsRender page = qvtest::RenderWithGhostscript(pdf, 300);
  ASSERT_TRUE(page.ok) << page.log;
  EXPECT_EQ(qvtest::DecodeBitmap(page.bitmap, "Code128").text, "QV-128");
  EXPECT_EQ(qvtest::DecodeBitmap(page.bitmap, "EAN-13").text, "5901234123457");
  EXPECT_EQ(clipboard(), kept);

  const auto exported = [&](const char* kind) {
    return std::string(*kind ? "saved:\"" + std::string(kind) + "\", " : "") + "export:\"" + written + "/out." +
           (*kind ? kind : "tif") + "\"";
  };
  std::vector<Road> roads;
  // The file kinds, and the home's TIFF; the clipboard kinds.
  for (const char* kind : {"eps", "eps5", "ps", "pjl", "pdf", "epsPC", "pictfile", "textfile", "textfileascii", ""}) {
    roads.push_back({"DoScript", "{" + exported(kind) + "}"});
    roads.push_back({"SetData", "{" + exported(kind) + "}"});
  }
  for (const char* kind : {"pictclip", "text"}) {
    roads.push_back({"DoScript", std::string("{saved:\"") + kind + "\"}"});
    roads.push_back({"SetData", "{" + exported(kind) + "}"});
  }
  const struct Label {
    const char* what;
    std::string path;
    std::string says;  // the one message of every road
    bool box;          // the canvas shows a box when it opens
  } labels[] = {
      {"a code its type refuses", refused,
       "Quorvel message 199: A code of the labels cannot be made; nothing was printed or written. (label 1: the "
       "data \"59012341234X\": EAN 13 needs 12 digits.)",
       true},
      {"a merge label without its import file", merge,
       "Quorvel message 197: The import file of the labels could not be opened; nothing was printed or written. "
       "(records.csv)",
       false},
      {"a placed file that is no PostScript", placed,
       "Quorvel message 105: A picture or placed EPS file of the label is missing or cannot be read; nothing was "
       "written or printed. (" + gif + ": it is not PostScript (it does not begin with %!PS))",
       false},
  };
  const qvtest::User user(xvfb_->display(), app_, true);
  for (const Label& label : labels) {
    SCOPED_TRACE(label.what);
    ASSERT_EQ(Method("OpenDocuments", {"[" + Quoted(label.path) + "]"}).status, 0) << Errors();
    // The canvas says why it cannot draw the code; OK.
    if (label.box) CloseMessageBox(user);
    if (HasFatalFailure()) return;
    for (const Road& road : roads) {
      refuses(road, label.says);
      if (HasFatalFailure()) return;
    }
    // The print, as from a terminal.
    const int jobs = qvtest::CupsJobsReceived();
    const qvtest::AppRun print = qvtest::RunApp({"--print", label.path, "--quit"}, "", out_);
    EXPECT_EQ(print.status, 1) << print.errors;
    EXPECT_NE(print.errors.find(label.says), std::string::npos) << print.errors;
    EXPECT_EQ(print.errors.find("Quorvel message "), print.errors.rfind("Quorvel message ")) << print.errors;
    EXPECT_EQ(qvtest::CupsJobsReceived(), jobs);
  }
}

TEST_F(DbusServiceWritingTiff, TheWindowsOutputOfALabelThatCannotBeMadeWholeWritesNothing) {
  WindowsOutputWritesNothing();
}

TEST_F(DbusServiceWritingText, TheWindowsOutputOfALabelThatCannotBeMadeWholeWritesNothing) {
  WindowsOutputWritesNothing();
}

// The kind the program starts with writes the text file of the codes, a
// line each (Output > Element Text File, which no script word names).
class DbusServiceWritingTextFile : public DbusServiceWritingKind {
 protected:
  int Kind() const override { return kOutTextFile; }
  int Flavour() const override { return kIllAi88; }
};

TEST_F(DbusServiceWritingTextFile, TheWindowsOutputOfALabelThatCannotBeMadeWholeWritesNothing) {
  WindowsOutputWritesNothing();
}

// Quit during a long import is answered once the run has stopped, between
// two of its records; the files written are whole.
TEST_F(DbusService, QuitDuringAnImportStopsItBetweenTwoRecords) {
  const int kRecords = 20000;
  const std::string records = out_ + "/many.csv";
  {
    std::ofstream out(records, std::ios::binary);
    for (int i = 0; i < kRecords; ++i) out << "r" << i << "," << 500000000000 + i << "\n";
  }
  const std::string folder = out_ + "/run";
  fs::create_directories(folder);
  const std::string answer = home_ + "/import-answer.txt";
  const pid_t run = MethodBeside("DoScript", {Quoted(ImportScript(records, kRecords, folder))}, answer);
  ASSERT_NE(run, 0);
  ASSERT_TRUE(qvtest::WaitUntil([&] { return qvtest::FolderFiles(folder).size() >= 3; }, 120)) << Errors();
  QuitApp();
  // The import's caller is told that the run stopped before its end.
  EXPECT_NE(WaitForExit(run, 120), 0);
  EXPECT_NE(qvtest::ReadFile(answer).find("Quorvel message 127: "), std::string::npos) << qvtest::ReadFile(answer);
  const std::vector<std::string> files = qvtest::FolderFiles(folder);
  EXPECT_LT(files.size(), size_t(kRecords / 4));
  for (const std::string& name : files) {
    const std::string eps = qvtest::ReadFile(folder + "/" + name);
    EXPECT_TRUE(eps.size() > 7 && eps.substr(eps.size() - 7) == "\r%%EOF\r") << name;
  }
}

// A second start on the display hands its arguments to the running program
// as a call does: a label changed only by calls (SetData on an item) gives
// way to it at once, and a person's edit on the canvas, made before or
// after the call's change, is asked about (Cancel: the second start fails
// with message 201, nothing of it is done and the edit stays; Don't Save:
// it goes on). A print script opens the print window on the label as it
// stands and is never asked about. Each thing a second start hands over,
// in each state of the label, against one running program; a second start
// that waits for good is reported, not waited for.
class SecondStart : public DbusService {
 protected:
  struct Outcome {
    bool asked = false;  // the save question holds it: it still runs
    int status = -1;     // else its exit status
    pid_t pid = 0;
  };
  // A second start with the arguments, until it ends or the running
  // program's save question shows.
  Outcome Start(const std::vector<std::string>& args, const std::string& errors) {
    Outcome o;
    o.pid = StartApp(args, errors);
    const bool settled = qvtest::WaitUntil(
        [&] {
          int s = 0;
          if (waitpid(o.pid, &s, WNOHANG) == o.pid) {
            o.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
            o.pid = 0;
            return true;
          }
          o.asked = Shown(qvtest::kQuestionTitle);
          return o.asked;
        },
        2 * qvtest::kAppStart);
    if (!settled) {
      ADD_FAILURE() << "the second start waits for good, and no question shows; " << qvtest::ReadFile(errors);
      kill(o.pid, SIGKILL);
      waitpid(o.pid, nullptr, 0);
      o.pid = 0;
    }
    return o;
  }
  bool Shown(const std::string& title) const { return qvtest::FindAppWindow(xvfb_->display(), app_, title) != 0; }
};

TEST_F(SecondStart, HandsOverAsACallDoesAndOnlyAPersonsEditIsAskedAbout) {
  const std::string sheet = out_ + "/sheet.lbl", other = out_ + "/other.lbl";
  fs::copy_file(qvtest::SheetFixturePath(), other, fs::copy_options::overwrite_existing);
  const std::string fixture = qvtest::ReadFile(qvtest::SheetFixturePath());
  const qvtest::User user(xvfb_->display(), app_, true);
  struct Handed {
    const char* what;
    std::vector<std::string> args;  // the second start's; OUT stands for the file a script writes
    bool replacesLabel;             // what a person's edit is asked about
    bool writes, opensOther, opensPrintWindow;
  } const handed[] = {
      {"a script", {"--script", "{type:\"EAN 13\", data:\"590123412345\", saved:\"eps\", export:\"OUT\"}"}, true,
       true, false, false},
      {"a label file", {"other.lbl"}, true, false, true, false},
      {"a print of a label file", {"--print", "other.lbl"}, true, false, true, true},
      {"a print script", {"--print", "{number:\"2\"}"}, false, false, false, true},
  };
  enum State { kCaller, kPersonThenCaller, kCallerThenPerson };
  const std::pair<State, const char*> states[] = {{kCaller, "a call's change"},
                                                  {kPersonThenCaller, "a person's edit, then a call's change"},
                                                  {kCallerThenPerson, "a call's change, then a person's edit"}};
  int row = 0;
  for (const Handed& h : handed) {
    for (const auto& [state, stateName] : states) {
      SCOPED_TRACE(std::string(h.what) + " over " + stateName);
      const std::string name = out_ + "/row-" + std::to_string(++row);
      const std::string out = name + ".eps", errors = name + "-stderr.txt";
      std::vector<std::string> args = h.args;
      for (std::string& a : args)
        if (const size_t at = a.find("OUT"); at != std::string::npos) a.replace(at, 3, out);

      // The label opened fresh by a call, then changed.
      fs::copy_file(qvtest::SheetFixturePath(), sheet, fs::copy_options::overwrite_existing);
      Call c = Method("OpenDocuments", {"[" + Quoted(sheet) + "]"});
      ASSERT_EQ(c.status, 0) << c.output << Errors();
      ASSERT_NE(user.Window(sheet), 0u) << Errors();
      const auto personEdits = [&] {
        // Item 1 dragged 30 points right on the canvas with the arrow.
        ASSERT_TRUE(user.Click("Tools", 16, 36));
        int left = 0, top = 0;
        ASSERT_TRUE(user.ContentOrigin(sheet, false, &left, &top));
        ASSERT_TRUE(user.PressAndReleaseAt(sheet, 122, 110, left + 152, top + 110));
      };
      if (state == kPersonThenCaller) personEdits();
      c = Method("SetData", {Quoted("{item:\"0\", data:\"4006381333931\"}")});
      ASSERT_EQ(c.status, 0) << c.output << Errors();
      if (state == kCallerThenPerson) personEdits();
      const bool person = state != kCaller;
      ASSERT_TRUE(user.Click(sheet, 600, 300));  // nothing selected
      user.Settle();
      ASSERT_TRUE(user.ShotOfContent(sheet, 0, 52, 400, 200, name + "-before.png"));
      // The person's edit is still there, with the call's change.
      const auto editKept = [&] {
        user.Settle();
        ASSERT_TRUE(user.ShotOfContent(sheet, 0, 52, 400, 200, name + "-kept.png"));
        EXPECT_EQ(qvtest::SamePictures(name + "-before.png", name + "-kept.png"), "") << "the label changed";
      };
      // What the second start is for, done.
      const auto done = [&] {
        if (h.writes) {
          EXPECT_NE(qvtest::ReadFile(out).find("%%Options: {type:\"EAN 13\""), std::string::npos);
        }
        if (h.opensOther) {
          EXPECT_NE(user.Window(other), 0u) << Errors();
        }
        if (h.opensPrintWindow) {
          // Escape as a user presses it, into the focused window (a key
          // sent to the window itself would find it gone by its key up).
          ASSERT_NE(user.Window(qvtest::kPrintTitle), 0u) << Errors();
          ASSERT_EQ(qvtest::RunProgram({"xdotool", "search", "--onlyvisible", "--name", "^Print$", "windowfocus",
                                        "--sync"}),
                    0);
          ASSERT_TRUE(user.Keys({"Escape"}));
          EXPECT_TRUE(user.Gone(qvtest::kPrintTitle));
        }
      };

      Outcome o = Start(args, errors);
      EXPECT_EQ(o.asked, person && h.replacesLabel) << "the save question";
      if (!o.asked) {
        EXPECT_EQ(o.status, 0) << qvtest::ReadFile(errors);
        EXPECT_EQ(qvtest::ReadFile(errors).find("Quorvel message"), std::string::npos) << qvtest::ReadFile(errors);
        done();
        if (person) {
          editKept();
          // Saved, so that the next row's call opens its label.
          ASSERT_TRUE(user.Click(sheet, 600, 300));
          ASSERT_TRUE(user.Keys({"ctrl+s"}));
          ASSERT_TRUE(qvtest::WaitUntil([&] { return qvtest::ReadFile(sheet) != fixture; }, qvtest::kAppStep));
        }
        continue;
      }
      // Cancel: the second start fails with message 201 and nothing of it
      // is done.
      ASSERT_TRUE(user.Keys({"Escape"}));
      EXPECT_TRUE(user.Gone(qvtest::kQuestionTitle));
      EXPECT_EQ(WaitForExit(o.pid, 120), 1);
      EXPECT_NE(qvtest::ReadFile(errors).find("Quorvel message 201: "), std::string::npos) << qvtest::ReadFile(errors);
      EXPECT_FALSE(fs::exists(out)) << "the script ran";
      EXPECT_FALSE(Shown(other)) << "the other label opened";
      EXPECT_FALSE(Shown(qvtest::kPrintTitle)) << "the print window opened";
      editKept();
      // Again, and Don't Save: it goes on.
      const std::string again = name + "-again-stderr.txt";
      o = Start(args, again);
      ASSERT_TRUE(o.asked) << qvtest::ReadFile(again);
      ASSERT_TRUE(user.Keys({"ctrl+d"}));
      EXPECT_TRUE(user.Gone(qvtest::kQuestionTitle));
      EXPECT_EQ(WaitForExit(o.pid, 120), 0) << qvtest::ReadFile(again);
      done();
    }
  }
}

// A label that takes the place of one a call changed shows its own items on
// the canvas, on every road that opens a label file: the canvas's Code 128,
// read from the screen, is the file's, not the change's. The print roads
// open the print window, which holds the canvas's drawing back until it
// closes (Escape): the part of the canvas beside it shows the opened label
// already (its EAN-13 changed too), as after it closed. A label opened while
// the print window shows (File > Print) is shown once it closes.
TEST_F(SecondStart, EveryRoadThatOpensALabelShowsItsOwnItemsOnTheCanvas) {
  const qvtest::User user(xvfb_->display(), app_, true);
  struct Road {
    const char* what;
    std::vector<std::string> args;  // a second start's, FILE the label file
    const char* method;             // else a call's
    bool printWindow;               // the road opens the print window
    bool printFirst;                // the print window shows before the road
  } const roads[] = {
      {"OpenDocuments", {}, "OpenDocuments", false, false},
      {"a second start with the file", {"FILE"}, nullptr, false, false},
      {"a second start's --print", {"--print", "FILE"}, nullptr, true, false},
      {"PrintDocuments", {}, "PrintDocuments", true, false},
      {"OpenDocuments while the print window shows", {}, "OpenDocuments", false, true},
  };
  const auto canvasCode = [&](const std::string& title, const std::string& shot) {
    user.Settle();
    qvtest::Bitmap picture;
    if (!user.ShotOfContent(title, 0, 52, 400, 200, shot) || !qvtest::ReadPngGray(shot, &picture)) return std::string();
    return qvtest::DecodeBitmap(picture, "Code128").text;
  };
  int row = 0;
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    const std::string name = out_ + "/road-" + std::to_string(++row);
    const std::string changed = name + "-changed.lbl", opened = name + "-opened.lbl";
    fs::copy_file(qvtest::SheetFixturePath(), changed, fs::copy_options::overwrite_existing);
    fs::copy_file(qvtest::SheetFixturePath(), opened, fs::copy_options::overwrite_existing);
    ASSERT_EQ(Method("OpenDocuments", {"[" + Quoted(changed) + "]"}).status, 0) << Errors();
    ASSERT_EQ(Method("SetData", {Quoted("{item:\"0\", data:\"4006381333931\"}")}).status, 0) << Errors();
    ASSERT_EQ(Method("SetData", {Quoted("{item:\"1\", data:\"QV-CALL\"}")}).status, 0) << Errors();
    ASSERT_NE(user.Window(changed), 0u) << Errors();
    ASSERT_EQ(canvasCode(changed, name + "-changed.png"), "QV-CALL");
    if (road.printFirst) {
      ASSERT_TRUE(user.Click(changed, 600, 300));
      ASSERT_TRUE(user.Keys({"ctrl+p"}));
      ASSERT_NE(user.Window(qvtest::kPrintTitle), 0u) << Errors();
    }

    pid_t beside = 0;
    if (road.method) {
      const std::string answer = name + "-answer.txt";
      beside = MethodBeside(road.method, {"[" + Quoted(opened) + "]"}, answer);
    } else {
      std::vector<std::string> args = road.args;
      for (std::string& a : args)
        if (a == "FILE") a = opened;
      beside = StartApp(args, name + "-stderr.txt");
    }
    ASSERT_NE(beside, 0);
    ASSERT_NE(user.Window(opened), 0u) << Errors();
    // The canvas beside the print window: its left part, up to the window.
    int besideWidth = 0;
    const std::string besideOpen = name + "-beside-open.png", besideClosed = name + "-beside-closed.png";
    if (road.printWindow) {
      ASSERT_NE(user.Window(qvtest::kPrintTitle), 0u) << Errors();
      int canvasLeft = 0, printLeft = 0, top = 0;
      ASSERT_TRUE(user.ContentOrigin(opened, false, &canvasLeft, &top));
      ASSERT_TRUE(user.ContentOrigin(qvtest::kPrintTitle, false, &printLeft, &top));
      besideWidth = std::min(400, printLeft - canvasLeft - 4);
      ASSERT_GE(besideWidth, 80) << "the print window covers the label";
      user.Settle();
      ASSERT_TRUE(user.ShotOfContent(opened, 0, 52, besideWidth, 200, besideOpen));
    }
    if (road.printWindow || road.printFirst) {
      ASSERT_EQ(qvtest::RunProgram({"xdotool", "search", "--onlyvisible", "--name", "^Print$", "windowfocus", "--sync"}),
                0);
      ASSERT_TRUE(user.Keys({"Escape"}));
      ASSERT_TRUE(user.Gone(qvtest::kPrintTitle));
    }
    EXPECT_EQ(WaitForExit(beside, 120), 0) << qvtest::ReadFile(name + "-stderr.txt")
                                           << qvtest::ReadFile(name + "-answer.txt");
    EXPECT_EQ(canvasCode(opened, name + "-opened.png"), "QV-128") << "the canvas shows another label's items";
    if (besideWidth > 0) {
      ASSERT_TRUE(user.ShotOfContent(opened, 0, 52, besideWidth, 200, besideClosed));
      EXPECT_EQ(qvtest::SamePictures(besideOpen, besideClosed), "") << "beside the print window another label showed";
    }
  }
}

}  // namespace
