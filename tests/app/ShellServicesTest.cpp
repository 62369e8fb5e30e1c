// The shell's services: the HTTP service answering a real socket client,
// the shell-tool runner and the printer queues, script files run from the
// Scripts menu, programs started with argument vectors only, hover tags and
// the spare check-digit routines.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <fstream>
#include <string>
#include <vector>

#include "app/EventHandlers.h"
#include "app/ScriptStrings.h"
#include "app/ShellWindows.h"
#include "app/Services.h"
#include "app/StandardMenus.h"
#include "common/Decode.h"
#include "common/Ghostscript.h"
#include "common/Messages.h"
#include "common/TestKit.h"
#include "label/LabelItems.h"
#include "state/Shared.h"
#include "support/Support.h"
#include "toolbox/Drawing.h"
#include "toolbox/Events.h"
#include "toolbox/Files.h"
#include "toolbox/Handles.h"
#include "toolbox/Menus.h"
#include "toolbox/Resources.h"
#include "toolbox/Programs.h"
#include "toolbox/Windows.h"
#include "ui/Canvas.h"
#include "ui/Settings.h"

extern char** environ;

namespace {

// Sends the request to the loopback port and reads what comes back until
// the server closes the connection (or 5 seconds pass), or with headOnly
// until the end of the reply's header. -1: no connection.
int Exchange(int port, const std::string& request, std::string* reply, bool headOnly = false) {
  reply->clear();
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  timeval timeout{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(uint16_t(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  size_t sent = 0;
  while (sent < request.size()) {
    const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += size_t(n);
  }
  char buffer[4096];
  for (;;) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    reply->append(buffer, size_t(n));
    if (headOnly && reply->find("\r\n\r\n") != std::string::npos) break;
  }
  close(fd);
  return 0;
}

// The local address the port listens on, from the kernel's socket table
// ("0100007F" is 127.0.0.1); empty when nothing listens there.
std::string ListeningAddress(int port) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  char wanted[8];
  std::snprintf(wanted, sizeof wanted, ":%04X", port);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    if (state == "0A" && local.size() > 5 && local.substr(local.size() - 5) == wanted)
      return local.substr(0, local.size() - 5);
  }
  return "";
}

TEST(HttpService, AnswersOnLoopbackOnlyAndStops) {
  EXPECT_FALSE(QvHttpServiceRunning());  // off unless started
  const int port = QvStartHttpService("0");
  ASSERT_GT(port, 0);
  EXPECT_EQ(ListeningAddress(port), "0100007F");

  std::string reply;
  ASSERT_EQ(Exchange(port, "GET /anything?x=1 HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n", &reply), 0);
  EXPECT_EQ(reply, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n");

  // A POST gets nothing back.
  ASSERT_EQ(Exchange(port,
                     "POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello",
                     &reply),
            0);
  EXPECT_EQ(reply, "");

  // A body over the limit is refused unread (civetweb would then wait for
  // the body it announced: the client hangs up once it has the answer).
  const std::string big = std::to_string(kHttpBodyLimit + 1);
  ASSERT_EQ(Exchange(port, "POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: " + big + "\r\n\r\n", &reply, true),
            0);
  EXPECT_EQ(reply.rfind("HTTP/1.1 413", 0), 0u) << reply;

  stopserv();
  EXPECT_FALSE(QvHttpServiceRunning());
  EXPECT_EQ(Exchange(port, "GET / HTTP/1.1\r\n\r\n", &reply), -1);
  EXPECT_EQ(ListeningAddress(port), "");
  stopserv();  // stopping twice is harmless
}

// A name no shell would take as one word.
const std::string kShellName = "a b;$(touch pwned)`touch pwned2`'\"&|<>*?.txt";

// Puts a stand-in for a desktop program first on PATH: it writes each of its
// arguments on a line of its own into log.
class FakeProgram {
 public:
  FakeProgram(const std::string& name, const std::string& dir) : log_(dir + "/" + name + ".log") {
    const std::string bin = dir + "/bin";
    std::filesystem::create_directories(bin);
    const std::string path = bin + "/" + name;
    std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << log_ << "'\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    const char* old = std::getenv("PATH");
    oldPath_ = old ? old : "";
    setenv("PATH", (bin + ":" + oldPath_).c_str(), 1);
  }
  ~FakeProgram() { setenv("PATH", oldPath_.c_str(), 1); }
  // What it was given, once every opener started has ended.
  std::string Arguments() const {
    QvTellFailedOpeners(true);
    return qvtest::ReadFile(log_);
  }

 private:
  std::string log_, oldPath_;
};

TEST(ShellTools, ProgramsGetArgumentVectorsNeverAShell) {
  const std::string dir = qvtest::ScratchDir("shell-tools");
  const std::string file = dir + "/" + kShellName;
  std::ofstream(file) << "x";
  const std::string cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  {
    FakeProgram opener("xdg-open", dir);
    TestCAppleScript(file.c_str());  // a document opened with its program
    EXPECT_EQ(opener.Arguments(), file + "\n");
    CPURLHandlerLaunchURL("https://example.org/a b?c=$(x)&d='e'");
    EXPECT_EQ(opener.Arguments(), "https://example.org/a b?c=$(x)&d='e'\n");
    // An address the opener would read as an option of its own is not handed over.
    std::filesystem::remove(dir + "/xdg-open.log");
    CPURLHandlerLaunchURL("--help");
    EXPECT_EQ(opener.Arguments(), "");
  }
  // The runner keeps the output of a program given as an argument vector.
  char out[kToolOutputLimit];
  std::strcpy(out, "untouched");
  const char* printArgs[] = {"printf", "%s|%s", kShellName.c_str(), "second", nullptr};
  ASSERT_EQ(InvokeTool(printArgs, out), out);
  EXPECT_EQ(std::string(out), kShellName + "|second");
  // What cannot be started leaves the buffer as it was.
  std::strcpy(out, "untouched");
  const char* missing[] = {"no-such-program-of-quorvel", nullptr};
  EXPECT_EQ(InvokeTool(missing, out), nullptr);
  EXPECT_STREQ(out, "untouched");
  // Output past the buffer is cut, not overrun.
  const char* many[] = {"seq", "1", "30000", nullptr};
  std::string whole;
  ASSERT_EQ(QvRunProgramOutput(many, &whole, 1 << 20), 0);
  ASSERT_EQ(InvokeTool(many, out), out);
  EXPECT_EQ(std::string(out), whole.substr(0, kToolOutputLimit - 1));
  std::filesystem::current_path(cwd);
  EXPECT_FALSE(std::filesystem::exists(dir + "/pwned"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/pwned2"));
}

TEST(ShellTools, TheSystemFrameworkIsFoundAndNoOther) {
  EXPECT_TRUE(RunningOnCarbonX());
  const char* bundle = "stale";
  EXPECT_EQ(LoadFrameworkBundle("System.framework", &bundle), 0);
  EXPECT_STREQ(bundle, "System.framework");
  for (const char* other : {"Carbon.framework", "", "system.framework"}) {
    bundle = "stale";
    EXPECT_EQ(LoadFrameworkBundle(other, &bundle), -4960) << other;
    EXPECT_EQ(bundle, nullptr) << other;
  }
  EXPECT_EQ(LoadFrameworkBundle("System.framework", nullptr), -1);
}

TEST(ShellTools, PipeFunctionsRunAnArgumentVectorNeverAShell) {
  maintools();
  ASSERT_NE(BSDpopenFunc, nullptr);
  ASSERT_NE(BSDfread, nullptr);
  ASSERT_NE(BSDpclose, nullptr);
  const std::string dir = qvtest::ScratchDir("tool-pipes");
  const std::string marker = dir + "/pwned";
  const std::string shellText = "x; touch " + marker + "; $(touch " + marker + ")";
  struct Case {
    std::vector<const char*> argv;
    const char* mode;
    bool opens;
    std::string output;
    int status;
  };
  const Case cases[] = {
      {{"printf", "%s|", shellText.c_str()}, "r", true, shellText + "|", 0},
      {{"sh", "-c", "printf partial; exit 3"}, "r", true, "partial", 3},
      {{"no-such-program-of-quorvel"}, "r", false, "", 0},
      {{"printf", "x"}, "w", false, "", 0},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = c.argv;
    argv.push_back(nullptr);
    FILE* pipe = BSDpopenFunc(argv.data(), c.mode);
    ASSERT_EQ(pipe != nullptr, c.opens) << c.argv[0];
    if (!pipe) continue;
    char buffer[kToolOutputLimit];
    const size_t n = BSDfread(buffer, 1, sizeof buffer, pipe);
    EXPECT_EQ(std::string(buffer, n), c.output);
    EXPECT_EQ(BSDpclose(pipe), c.status);
  }
  EXPECT_FALSE(std::filesystem::exists(marker));
  // A file the runner did not open is not closed by it.
  FILE* other = std::tmpfile();
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(BSDpclose(other), -1);
  std::fclose(other);
  // Output past the limit is dropped, not kept without bound.
  const char* many[] = {"seq", "1", "30000", nullptr};
  FILE* pipe = BSDpopenFunc(many, "r");
  ASSERT_NE(pipe, nullptr);
  std::vector<char> all(1 << 17);
  EXPECT_EQ(BSDfread(all.data(), 1, all.size(), pipe), size_t(kToolOutputLimit));
  EXPECT_EQ(BSDpclose(pipe), 0);
}

TEST(ShellTools, PasteFromClipboardGivesAnEmptyHandle) {
  Handle h = PasteFromClipboard();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetHandleSize(h), 0);
  DisposeHandle(h);
}

TEST(ShellTools, PrinterQueuesAsTheSchedulerListsThem) {
  // lpstat -e names the destinations, one a line.
  std::string listed;
  const char* lpstat[] = {"lpstat", "-e", nullptr};
  ASSERT_GE(QvRunProgramOutput(lpstat, &listed, 1 << 20), 0) << "lpstat cannot run (Debian package cups-client)";
  std::string expected;
  size_t at = 0;
  while (at < listed.size()) {
    size_t end = listed.find('\n', at);
    if (end == std::string::npos) end = listed.size();
    const std::string name = listed.substr(at, end - at);
    if (!name.empty() && name.find('/') == std::string::npos) expected += name + "\r";
    at = end + 1;
  }
  char out[kToolOutputLimit];
  ASSERT_EQ(GetPrinterPorts(out), out);
  EXPECT_EQ(std::string(out), expected);
}

// Posts a click at a local point of a window and lets the help window take
// the events, as the event loop does.
void ClickHelp(Point local) {
  QvPostMouseDown(QvHelpWindow(), local, 0);
  QvPostMouseUp(QvHelpWindow(), local, 0);
  EventRecord e;
  for (int i = 0; i < 20 && QvHelpWindow() && GetNextEvent(everyEvent, &e); ++i) QvHelpWindowEvent(e);
}
Point Middle(const Rect& r) { return Point{short((r.top + r.bottom) / 2), short((r.left + r.right) / 2)}; }

TEST(HelpWindow, CheckBoxSetsTheStartUpChoiceAndCloseLeavesIt) {
  const std::string dir = qvtest::ScratchDir("help-window");
  FakeProgram opener("xdg-open", dir);
  iBrow = 0;
  QvShowHelp();
  ASSERT_NE(QvHelpWindow(), nullptr);
  // Showing the window starts no browser; its button opens the page, a file
  // URL of the bundle's help page.
  EXPECT_EQ(opener.Arguments(), "");
  ClickHelp(Middle(QvHelpPagesButton()));
  const std::string url = opener.Arguments();
  EXPECT_EQ(url.rfind("file:///", 0), 0u) << url;
  EXPECT_NE(url.find("/help/index.html\n"), std::string::npos) << url;
  EXPECT_TRUE(std::filesystem::exists(QvResourcesDir() + "/help/index.html"));

  // Opened while iBrow is 0, the box is ticked: unticking it keeps the window
  // closed at the next start, ticking it again opens it.
  ClickHelp(Middle(QvHelpCheckBox()));
  EXPECT_EQ(iBrow, 1);
  ClickHelp(Middle(QvHelpCheckBox()));
  EXPECT_EQ(iBrow, 0);
  ClickHelp(Middle(QvHelpCheckBox()));
  EXPECT_EQ(iBrow, 1);
  ClickHelp(Middle(QvHelpCloseButton()));
  EXPECT_EQ(QvHelpWindow(), nullptr);
  EXPECT_EQ(iBrow, 1);
  // Opened from the Help menu while iBrow is 1, the box starts unticked.
  ASSERT_TRUE(QvShellMenuCommand(131, 6));
  ASSERT_NE(QvHelpWindow(), nullptr);
  ClickHelp(Middle(QvHelpCheckBox()));
  EXPECT_EQ(iBrow, 0);
  QvCloseHelpWindow();
}

TEST(HelpWindow, AnOpenerThatFailsIsToldInAMessage) {
  const std::string dir = qvtest::ScratchDir("help-no-browser");
  const std::string bin = dir + "/bin";
  std::filesystem::create_directories(bin);
  // xdg-open's answer when it finds no browser.
  std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nexit 3\n";
  std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
  qvtest::CaptureMessages();
  QvShowHelp();
  EXPECT_TRUE(qvtest::Messages().empty()) << "the window alone asks for no browser";
  ClickHelp(Middle(QvHelpPagesButton()));
  QvTellFailedOpeners(true);
  ASSERT_EQ(qvtest::Messages().size(), 1u);
  EXPECT_EQ(qvtest::Messages()[0].number, 176);
  QvShellMenuCommand(131, 1);  // Help > Manual
  QvTellFailedOpeners(true);
  EXPECT_EQ(qvtest::Messages().size(), 2u);
  // No opener at all: told at once.
  setenv("PATH", bin.c_str(), 1);
  std::filesystem::remove(bin + "/xdg-open");
  ClickHelp(Middle(QvHelpPagesButton()));
  EXPECT_EQ(qvtest::Messages().size(), 3u);
  setenv("PATH", oldPath.c_str(), 1);
  QvCloseHelpWindow();
}

TEST(HelpWindow, TheBrowserIsNotWaitedFor) {
  const std::string dir = qvtest::ScratchDir("help-browser-stays");
  const std::string bin = dir + "/bin", fifo = dir + "/release", ended = dir + "/ended";
  std::filesystem::create_directories(bin);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A browser that stays in the foreground until the test lets it go (or
  // 20 seconds have passed).
  std::ofstream(bin + "/xdg-open") << "#!/bin/sh\ntimeout 20 sh -c 'read line < \"$1\"' sh '" << fifo
                                   << "'\ntouch '" << ended << "'\n";
  std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
  qvtest::CaptureMessages();
  QvShowHelp();
  ClickHelp(Middle(QvHelpPagesButton()));
  EXPECT_FALSE(std::filesystem::exists(ended)) << "the click waited for the browser to end";
  // Lets the stand-in end (the open waits for it to read).
  if (!std::filesystem::exists(ended)) std::ofstream(fifo) << "go\n";
  QvTellFailedOpeners(true);
  EXPECT_TRUE(std::filesystem::exists(ended));
  EXPECT_TRUE(qvtest::Messages().empty());
  setenv("PATH", oldPath.c_str(), 1);
  QvCloseHelpWindow();
}

TEST(HelpWindow, WithoutItsWindowNothingIsShown) {
  const std::string dir = qvtest::ScratchDir("help-nothing");
  FakeProgram opener("xdg-open", dir);
  QvCloseHelpWindow();
  // No controller window: loading and ticking do nothing.
  EXPECT_EQ(DisplayCocoaWebWindow(QvHelpPageURL(), 1), 0);
  EXPECT_EQ(DisplayCocoaWebWindowdd(QvHelpPageURL()), 0);
  EXPECT_EQ(changeText("other"), 0);
  EXPECT_EQ(opener.Arguments(), "");
  EXPECT_EQ(QvHelpWindow(), nullptr);
}

TEST(HelpWindow, DemonstrationWindowEndsAtCommandQ) {
  QvResetEvents();
  WindowPtr before = FrontWindow();
  QvPostKey('q', 0x0C, cmdKey);
  QvPostKey('x', 0x07, 0);
  EXPECT_EQ(maini(), 0);
  EXPECT_EQ(FrontWindow(), before);
  // The window's loop ended at Command-Q: the key after it is still waiting.
  EventRecord e;
  ASSERT_TRUE(GetNextEvent(keyDownMask, &e));
  EXPECT_EQ(e.message & charCodeMask, 'x');
  QvResetEvents();
}

class ScriptFiles : public testing::Test {
 protected:
  void SetUp() override {
    QvResetAppleEvents();
    InstallHandlers();
    qvtest::CaptureMessages();
    dir_ = qvtest::ScratchDir(std::string("script-files-") + testing::UnitTest::GetInstance()->current_test_info()->name());
    cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    static const unsigned char kTitle[] = "\x07Scripts";
    menu18 = NewMenu(155, kTitle);
  }
  void TearDown() override {
    std::filesystem::current_path(cwd_);
    killLabelItems();
    QvResetAppleEvents();
  }
  static std::string Item(short n) {
    Str255 text;
    GetMenuItemText(menu18, n, text);
    return std::string(reinterpret_cast<char*>(text + 1), text[0]);
  }
  std::string dir_, cwd_;
};

TEST_F(ScriptFiles, MenuListsTheFilesAndAChoiceMakesItsCode) {
  // No Scripts folder, or a file of that name: an empty menu.
  EXPECT_EQ(BuildScriptMenu(menu18, 0), 0);
  EXPECT_EQ(CountMenuItems(menu18), 0);
  EXPECT_EQ(GetScriptDirItems(), fnfErr);
  std::ofstream(dir_ + "/Scripts") << "not a folder";
  EXPECT_EQ(GetScriptDirItems(), dirNFErr);
  EXPECT_EQ(CountMenuItems(menu18), 0);
  std::filesystem::remove(dir_ + "/Scripts");

  std::filesystem::create_directories(dir_ + "/Scripts/a subfolder");
  const std::string out = dir_ + "/from-menu.eps";
  // Written by an editor: a line end after the script.
  std::ofstream(dir_ + "/Scripts/EAN (13); shop") << "{type:\"EAN 13\", data:\"590123412345\", size:\"100\", height:\"22\", saved:\"eps\", export:\""
                                                  << out << "\"}\n";
  std::ofstream(dir_ + "/Scripts/.hidden") << "{data:\"1\"}";
  std::ofstream(dir_ + "/Scripts/broken") << "no braces here";
  // Rebuilding removes what was there, however much.
  static const unsigned char kOld[] = "\x0Bone;two;six";
  AppendMenu(menu18, kOld);
  BuildScriptMenu(menu18, 0);
  ASSERT_EQ(CountMenuItems(menu18), 3);
  EXPECT_EQ(Item(1), ".hidden");
  EXPECT_EQ(Item(2), "EAN (13); shop");  // the name as it stands, no menu metacharacters read
  EXPECT_EQ(Item(3), "broken");

  ASSERT_TRUE(QvShellMenuCommand(155, 2));
  const qvtest::GsRender r = qvtest::RenderWithGhostscript(out, 400);
  ASSERT_TRUE(r.ok) << r.log;
  const qvtest::Decoded d = qvtest::DecodeBitmap(r.bitmap, "EAN-13");
  EXPECT_EQ(d.text, "5901234123457");
  EXPECT_TRUE(qvtest::MessagesBesidesPendingEncoders().empty());

  // A file that holds no script string runs as the event would: message 98.
  EXPECT_NE(GetScriptMenuItem(3), noErr);
  ASSERT_FALSE(qvtest::Messages().empty());
  EXPECT_EQ(qvtest::Messages().back().number, 98);
  // A file far longer than any script is not read.
  std::ofstream(dir_ + "/Scripts/broken") << std::string(100000, '{');
  qvtest::CaptureMessages();
  EXPECT_NE(GetScriptMenuItem(3), noErr);
  ASSERT_EQ(qvtest::Messages().size(), 1u);
  EXPECT_EQ(qvtest::Messages()[0].number, kMsgScriptFileUnreadable);
  // Items past the menu do nothing.
  EXPECT_EQ(GetScriptMenuItem(9), paramErr);
}

TEST(HoverTags, TextsByWindowAndPlace) {
  const Rect toolBounds{100, 100, 260, 142}, mainBounds{100, 300, 400, 700}, otherBounds{50, 50, 90, 90};
  static const unsigned char kTitle[] = "\x01T";
  ToolWin = NewCWindow(nullptr, &toolBounds, kTitle, true, noGrowDocProc, kQvInFront, false, 0);
  wp = NewCWindow(nullptr, &mainBounds, kTitle, true, noGrowDocProc, kQvInFront, false, 0);
  WindowPtr other = NewCWindow(nullptr, &otherBounds, kTitle, true, noGrowDocProc, kQvInFront, false, 0);
  struct Case {
    WindowPtr* window;
    short h, v;
    const char* tag;
  } cases[] = {
      {&ToolWin, 10, 5, "Selection Tool"},    {&ToolWin, 30, 5, "Text Tool"},
      {&ToolWin, 10, 85, "Rotate Tool"},        {&ToolWin, 30, 85, ""},  // cell 10 has no tool
      {&ToolWin, 20, 45, "Rectangle Tool"}, {&ToolWin, 30, 65, "Line Tool"},     {&ToolWin, 10, 110, "Align Items on Page"},
      {&ToolWin, 10, 150, "Lock items on Page"},
      {&wp, 10, 10, "Numbers/Barcodes Switch"}, {&wp, 10, 290, "Information"},
      {&wp, 130, 290, "Sizes & Grid"},        {&wp, 200, 290, ""},
      {&wp, 50, 270, "Serial Numbers"},       {&wp, 200, 100, ""},
      {&other, 10, 10, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(QvHoverTagText(*c.window, Point{c.v, c.h}), c.tag) << c.h << "," << c.v;
  background = 1;  // the switch is on the single-code panel only
  EXPECT_EQ(QvHoverTagText(wp, Point{10, 10}), "");
}

TEST(SpareCheckDigits, LuhnAndCalccheck) {
  for (const char* good : {"4539578763621486", "79927398713", "0", "18"}) EXPECT_EQ(CreditCardCheckDigit(good), 1) << good;
  for (const char* bad : {"4539578763621487", "79927398710", "19"}) EXPECT_EQ(CreditCardCheckDigit(bad), 0) << bad;

  char ab[8] = "AB";
  calccheck(ab);
  EXPECT_EQ(static_cast<unsigned char>(ab[2]), 65);
  EXPECT_EQ(static_cast<unsigned char>(ab[3]), 19);
  EXPECT_EQ(ab[4], 0);
  // An odd length: the terminating zero counts in the second sum.
  char abc[8] = "ABC";
  calccheck(abc);
  EXPECT_EQ(static_cast<unsigned char>(abc[3]), (65 + 67) % 79);
  EXPECT_EQ(static_cast<unsigned char>(abc[4]), 66 % 47);
  // A long text is cut to its first 20 characters first.
  char text[32] = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  calccheck(text);
  EXPECT_EQ(std::string(text, 20), "ABCDEFGHIJKLMNOPQRST");
  unsigned a = 0, b = 0;
  for (int i = 0; i < 20; i += 2) a += unsigned('A' + i);
  for (int i = 1; i < 20; i += 2) b += unsigned('A' + i);
  EXPECT_EQ(static_cast<unsigned char>(text[20]), a % 79);
  EXPECT_EQ(static_cast<unsigned char>(text[21]), b % 47);
  EXPECT_EQ(text[22], 0);
}

}  // namespace

namespace {

// A script string that writes an EAN-13 as EPS to out.
std::string EanScript(const std::string& out) {
  return "{type:\"EAN 13\", data:\"590123412345\", size:\"100\", height:\"22\", saved:\"eps\", export:\"" + out +
         "\"}";
}

// A file with type and creator and its data; with fork, a resource fork too.
void MakeTypedFile(const std::string& path, OSType type, const std::string& data,
                   const std::vector<unsigned char>* fork = nullptr) {
  ASSERT_EQ(QvCreateFile(path, 0, 0, FOUR_CHAR_CODE("QVLT"), type), noErr) << path;
  short ref = 0;
  ASSERT_EQ(QvOpenFile(path, 0, 0, fsRdWrPerm, &ref), noErr);
  long count = long(data.size());
  if (count) FSWrite(ref, &count, data.data());
  if (fork) QvSetFileAttribute(ref, kQvResourceForkAttribute, fork->data(), fork->size());
  FSClose(ref);
}

class ScriptRunner : public testing::Test {
 protected:
  void SetUp() override {
    QvResetEvents();
    QvResetAppleEvents();
    InstallHandlers();
    qvtest::CaptureMessages();
    dir_ = qvtest::ScratchDir(std::string("script-runner-") +
                              testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override {
    killLabelItems();
    QvResetEvents();
    QvResetAppleEvents();
  }
  std::string dir_;
};

TEST_F(ScriptRunner, CompilesAScriptStringAndExecutesItAsTheEventWould) {
  const std::string out = dir_ + "/runner.eps";
  ASSERT_EQ(CAppleScriptCAppleScript(EanScript(out).c_str(), 0), noErr);
  EXPECT_NE(fScriptID, 0);
  EXPECT_EQ(fAppleScript.type, FOUR_CHAR_CODE("TEXT"));
  EXPECT_EQ(fScriptingComponent, 1);
  EXPECT_EQ(CAppleScriptExecute(), noErr);
  EXPECT_NE(fResultID, 0);
  EXPECT_EQ(fgLastError, 0);
  const qvtest::GsRender r = qvtest::RenderWithGhostscript(out, 400);
  ASSERT_TRUE(r.ok) << r.log;
  EXPECT_EQ(qvtest::DecodeBitmap(r.bitmap, "EAN-13").text, "5901234123457");
  CAppleScriptKill();
  EXPECT_EQ(fScriptID, 0);
  EXPECT_EQ(fResultID, 0);
  EXPECT_TRUE(fAppleScript.data.empty());
  EXPECT_TRUE(qvtest::MessagesBesidesPendingEncoders().empty());
}

TEST_F(ScriptRunner, WhatDoesNotCompileOrRunLeavesItsErrorDetails) {
  // Not a script string: compiling fails (said as the event would say it),
  // and executing it anyway fails with the syntax error over the whole text.
  const char* broken = "tell application \"Finder\"";
  EXPECT_EQ(CAppleScriptCAppleScript(broken, 0), errOSAScriptError);
  EXPECT_EQ(fScriptID, 0);
  ASSERT_EQ(qvtest::Messages().size(), 1u);
  EXPECT_EQ(qvtest::Messages()[0].number, kMsgScriptUnreadable);
  EXPECT_EQ(CAppleScriptExecute(), OSASyntaxError);
  EXPECT_EQ(fgLastError, OSASyntaxError);
  EXPECT_EQ(fExecuteError, OSASyntaxError);
  EXPECT_GT(fgLastErrorStr[0], 0);
  EXPECT_EQ(fErrorStr, std::string(reinterpret_cast<char*>(fgLastErrorStr + 1), fgLastErrorStr[0]));
  EXPECT_EQ(fStartPos, 0);
  EXPECT_EQ(fEndPos, short(std::strlen(broken)));
  // A script string the handler refuses: its error number stands.
  qvtest::CaptureMessages();
  const std::string unknown = "{type:\"No Such Code\", data:\"1\"}";
  const short handlerResult = qvtest::DoScript(unknown);
  ASSERT_NE(handlerResult, noErr);
  ASSERT_EQ(CAppleScriptCAppleScript(unknown.c_str(), 0), noErr);
  EXPECT_EQ(CAppleScriptExecute(), handlerResult);
  EXPECT_EQ(fgLastError, handlerResult);
  EXPECT_EQ(fResultID, 0);
  // The next run starts with the error state cleared.
  ASSERT_EQ(CAppleScriptCAppleScript("{data:\"5\"}", 0), noErr);
  EXPECT_EQ(fgLastError, 0);
  EXPECT_EQ(fgLastErrorStr[0], 0);
  // Nothing compiled at all: no script to run.
  CAppleScriptKill();
  CAppleScriptInitialize(0);
  EXPECT_EQ(CAppleScriptExecute(), errOSAInvalidID);
}

TEST_F(ScriptRunner, ScriptFilesByTypeCompiledTextOrNeither) {
  struct Case {
    const char* name;
    OSType type;
    bool inFork;   // the script in resource 'scpt' 128
    bool runs;
  } cases[] = {
      {"compiled", FOUR_CHAR_CODE("osas"), true, true},
      {"text", FOUR_CHAR_CODE("TEXT"), false, true},
      {"picture", FOUR_CHAR_CODE("PICT"), false, false},       // neither: nothing
      {"compiled-empty", FOUR_CHAR_CODE("osas"), false, false},  // no 'scpt' 128: not loaded
  };
  for (const Case& c : cases) {
    qvtest::CaptureMessages();
    const std::string out = dir_ + "/" + c.name + ".eps";
    const std::string script = EanScript(out);
    const std::string path = dir_ + "/" + c.name;
    if (c.inFork) {
      const std::vector<unsigned char> fork =
          QvSingleResourceFork(FOUR_CHAR_CODE("scpt"), 128, std::vector<unsigned char>(script.begin(), script.end()));
      MakeTypedFile(path, c.type, "", &fork);
    } else {
      MakeTypedFile(path, c.type, c.type == FOUR_CHAR_CODE("osas") ? "" : script);
    }
    CAppleScriptCAppleScriptFile(path, 0);
    EXPECT_EQ(std::filesystem::exists(out), c.runs) << c.name;
    EXPECT_EQ(fScriptID, 0) << c.name << ": released after the run";
    const bool unreadable = !qvtest::Messages().empty() && qvtest::Messages()[0].number == kMsgScriptFileUnreadable;
    EXPECT_EQ(unreadable, std::string(c.name) == "compiled-empty") << c.name;
  }
  // A text file that cannot be opened for writing is not run.
  const std::string out = dir_ + "/read-only.eps";
  const std::string path = dir_ + "/read-only";
  MakeTypedFile(path, FOUR_CHAR_CODE("TEXT"), EanScript(out));
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  qvtest::CaptureMessages();
  if (access(path.c_str(), W_OK) != 0) {  // (a privileged user writes anyway)
    EXPECT_NE(QvRunScriptFile(path, 0), noErr);
    EXPECT_FALSE(std::filesystem::exists(out));
    ASSERT_EQ(qvtest::Messages().size(), 1u);
    EXPECT_EQ(qvtest::Messages()[0].number, kMsgScriptFileUnreadable);
  }
}

TEST_F(ScriptRunner, EscapeOrCommandPeriodCancels) {
  struct Case {
    unsigned char key;
    EventModifiers modifiers;
    OSErr result;
  } cases[] = {{27, 0, userCanceledErr}, {'.', cmdKey, userCanceledErr}, {'.', 0, noErr}, {'a', cmdKey, noErr}};
  EXPECT_EQ(CAppleScriptActiveProc(0), noErr);
  for (const Case& c : cases) {
    QvResetEvents();
    QvPostKey(c.key, 0, c.modifiers);
    EXPECT_EQ(CAppleScriptActiveProc(0), c.result) << int(c.key);
  }
}

TEST_F(ScriptRunner, PstopdfDropsTheVolumeNameAndMakesThePdfBeside) {
  std::filesystem::create_directories(dir_ + "/Out");
  const std::string eps = dir_ + "/Out/x.eps";
  ASSERT_EQ(qvtest::DoScript(EanScript(eps)), noErr);
  // The colon path of the file on a volume whose name holds a blank.
  std::string colon = "My Disk" + dir_ + "/Out/x.eps";
  std::replace(colon.begin(), colon.end(), '/', ':');
  pstopdf(colon.c_str());
  const std::string pdf = qvtest::ReadFile(dir_ + "/Out/x.pdf");
  EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
  // A path without any ":" runs nothing.
  std::filesystem::remove(dir_ + "/Out/x.pdf");
  pstopdf(eps.c_str());
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/Out/x.pdf"));
}

class Launching : public testing::Test {
 protected:
  void SetUp() override {
    QvResetAppleEvents();
    QvResetEvents();
    dir_ = qvtest::ScratchDir(std::string("launching-") + testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override { QvResetAppleEvents(); }
  std::string dir_;
};

TEST_F(Launching, LinkBlockDrawsFiveRowsAndItsLinksOpenTheirAddresses) {
  const Rect bounds{100, 100, 220, 340};
  static const unsigned char kTitle[] = "\x05Links";
  WindowPtr w = NewCWindow(nullptr, &bounds, kTitle, true, noGrowDocProc, kQvInFront, false, 0);
  ASSERT_NE(w, nullptr);
  carbSetPort(w);
  const RGBColor white{65535, 65535, 65535};
  RGBBackColor(&white);
  Rect all;
  GetWindowPortBounds(w, &all);
  EraseRect(&all);
  constexpr int x = 20, y = 10;
  DrawLinkBlock(x, y);
  // Which inks each row holds: red text in rows 1, 3, 4 and 5, black in row 2.
  for (int row = 0; row < 5; ++row) {
    int red = 0, black = 0;
    for (short v = short(y + 16 * row); v < y + 16 * (row + 1); ++v)
      for (short h = x; h < x + 190; ++h) {
        RGBColor c;
        GetCPixel(h, v, &c);
        red += c.red > 0xC000 && c.green < 0x4000 && c.blue < 0x4000;
        black += c.red < 0x4000 && c.green < 0x4000 && c.blue < 0x4000;
      }
    EXPECT_EQ(red > 0, row != 1) << "row " << row + 1;
    EXPECT_EQ(black > 0, row == 1) << "row " << row + 1;
  }
  RGBColor pen;
  GetForeColor(&pen);
  EXPECT_EQ(pen.red | pen.green | pen.blue, 0) << "the pen is black again";

  FakeProgram opener("xdg-open", dir_);
  struct Case {
    short h, v;
    const char* address;  // opened, or nullptr
  } cases[] = {
      {x + 5, y + 5, nullptr},          {x + 5, y + 20, nullptr},  // rows 1 and 2
      {x + 5, y + 40, "https://quorvel.example.org/"}, {x + 180, y + 60, "https://quorvel.example.org/support"},
      {x + 5, y + 79, "https://quorvel.example.org/updates"},
      {x + 5, y + 80, nullptr},  {x - 1, y + 40, nullptr}, {x + 190, y + 40, nullptr},  // below, left, right
  };
  for (const Case& c : cases) {
    std::filesystem::remove(dir_ + "/xdg-open.log");
    ClickLinkBlock(x, y, Point{c.v, c.h});
    EXPECT_EQ(opener.Arguments(), c.address ? std::string(c.address) + "\n" : "") << c.h << "," << c.v;
  }
  DisposeWindow(w);
}

// Starts a program of that name (a script that waits) and ends it at the end.
class NamedProcess {
 public:
  NamedProcess(const std::string& dir, const std::string& name) {
    const std::string path = dir + "/" + name;
    std::ofstream(path) << "#!/bin/sh\nsleep 30\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    const char* argv[] = {path.c_str(), nullptr};
    // In a process group of its own, so that its sleep ends with it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    if (posix_spawn(&pid_, path.c_str(), nullptr, &attributes, const_cast<char**>(argv), environ) != 0) pid_ = 0;
    posix_spawnattr_destroy(&attributes);
    // Until it runs as itself (not yet as the test's copy).
    for (int i = 0; i < 200 && pid_ && Name() != name; ++i) usleep(5000);
  }
  ~NamedProcess() {
    if (!pid_) return;
    kill(-pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  pid_t pid() const { return pid_; }
  std::string Name() const {
    std::string name;
    std::getline(std::ifstream("/proc/" + std::to_string(pid_) + "/comm"), name);
    return name;
  }

 private:
  pid_t pid_ = 0;
};

TEST_F(Launching, FindAProcessByTypeAndSignature) {
  ProcessSerialNumber psn;
  ASSERT_EQ(FindAProcess(FOUR_CHAR_CODE("APPL"), FOUR_CHAR_CODE("QVLT"), &psn), noErr);
  EXPECT_EQ(psn.lowLongOfPSN, UInt32(getpid()));
  EXPECT_EQ(FindAProcess(FOUR_CHAR_CODE("FNDR"), FOUR_CHAR_CODE("QVLT"), &psn), procNotFound);  // type and signature
  EXPECT_EQ(FindAProcess(FOUR_CHAR_CODE("APPL"), FOUR_CHAR_CODE("zzq9"), &psn), procNotFound);

  NamedProcess fileManager(dir_, "thunar");
  ASSERT_EQ(fileManager.Name(), "thunar");
  ASSERT_EQ(FindAProcess(FOUR_CHAR_CODE("FNDR"), FOUR_CHAR_CODE("MACS"), &psn), noErr);
  EXPECT_EQ(psn.lowLongOfPSN, UInt32(fileManager.pid()));
  // Any other program by the first four characters of its name.
  NamedProcess other(dir_, "qvwaiter");
  ASSERT_EQ(FindAProcess(FOUR_CHAR_CODE("APPL"), FOUR_CHAR_CODE("qvwa"), &psn), noErr);
  EXPECT_EQ(psn.lowLongOfPSN, UInt32(other.pid()));
}

std::vector<std::string> sOpened;
OSErr RecordOpen(const AppleEvent* event, AppleEvent*, long) {
  sOpened = event->directObject;
  return noErr;
}

TEST_F(Launching, DocumentsOpenWithTheirApplicationAndFilesShowInTheirFolder) {
  FakeProgram opener("xdg-open", dir_);
  const std::string folder = dir_ + "/a b;$(x)";
  std::filesystem::create_directories(folder);
  const std::string file = folder + "/" + kShellName;
  std::ofstream(file) << "x";
  EXPECT_EQ(OpenSelection(file), noErr);
  EXPECT_EQ(opener.Arguments(), folder + "\n");
  selectfileinfinder(QvPosixToColon(file).c_str());
  EXPECT_EQ(opener.Arguments(), folder + "\n");
  EXPECT_EQ(OpenSelection(folder + "/missing"), fnfErr);

  // A document of ours comes to this application as an open-documents event;
  // another opens with the desktop's program.
  sOpened.clear();
  AEInstallEventHandler(kCoreEventClass, kAEOpenDocuments, RecordOpen, 0, false);
  const std::string ours = folder + "/label.lbl";
  MakeTypedFile(ours, FOUR_CHAR_CODE("QLBL"), "x");
  std::filesystem::remove(dir_ + "/xdg-open.log");
  EXPECT_EQ(OpenSpecifiedDocument(ours), noErr);
  EXPECT_EQ(sOpened, std::vector<std::string>{ours});
  EXPECT_EQ(opener.Arguments(), "");
  sOpened.clear();
  EXPECT_EQ(OpenSpecifiedDocument(file), noErr);
  EXPECT_TRUE(sOpened.empty());
  EXPECT_EQ(opener.Arguments(), file + "\n");
  EXPECT_EQ(OpenSpecifiedDocument(folder + "/missing"), fnfErr);
  // Only this application takes events.
  const ProcessSerialNumber elsewhere{0, 1};
  EXPECT_EQ(SendOpenDocumentEventToProcess(elsewhere, &ours, 1), procNotFound);
}

TEST(DesktopEntries, ApplicationOfADocumentIsTheOneXdgMimeNames) {
  const std::string dir = qvtest::ScratchDir("find-application");
  // A stand-in xdg-mime: text files are text/x-qv, whose default entry is
  // the one named in the file "default".
  const std::string bin = dir + "/bin";
  std::filesystem::create_directories(bin);
  std::ofstream(bin + "/xdg-mime") << "#!/bin/sh\n"
                                      "case \"$2 $3\" in\n"
                                      "  'filetype '*.txt) echo text/x-qv ;;\n"
                                      "  'filetype '*) echo application/x-other ;;\n"
                                      "  'default text/x-qv') cat '" << dir << "/default' ;;\n"
                                      "esac\n";
  std::filesystem::permissions(bin + "/xdg-mime", std::filesystem::perms::owner_all);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  const char* oldData = std::getenv("XDG_DATA_HOME");
  const std::string keptData = oldData ? oldData : "";
  setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
  setenv("XDG_DATA_HOME", (dir + "/share").c_str(), 1);
  std::filesystem::create_directories(dir + "/share/applications");
  std::ofstream(dir + "/share/applications/qv-editor.desktop") << "[Desktop Entry]\n";
  std::ofstream(dir + "/note.txt") << "x";
  std::ofstream(dir + "/picture.bin") << "x";

  struct Case {
    const char* document;
    const char* entry;  // what xdg-mime names
    OSErr result;
  };
  const Case cases[] = {
      {"note.txt", "qv-editor.desktop", noErr},
      {"note.txt", "missing.desktop", fnfErr},     // named but installed nowhere
      {"note.txt", "../qv-editor.desktop", fnfErr}, // not a plain entry name
      {"picture.bin", "qv-editor.desktop", fnfErr}, // no default for its type
      {"absent.txt", "qv-editor.desktop", fnfErr},  // no such document
  };
  for (const Case& c : cases) {
    std::ofstream(dir + "/default") << c.entry << "\n";
    std::string application = "unchanged";
    EXPECT_EQ(FindApplicationFromDocument(dir + "/" + c.document, &application), c.result) << c.document << " " << c.entry;
    EXPECT_EQ(application, c.result == noErr ? dir + "/share/applications/qv-editor.desktop" : "unchanged") << c.entry;
  }
  EXPECT_EQ(FindApplicationFromDocument(dir + "/note.txt", nullptr), paramErr);
  setenv("PATH", oldPath.c_str(), 1);
  if (oldData) setenv("XDG_DATA_HOME", keptData.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
}

}  // namespace

namespace {

// The pixels of a rectangle of the current port.
std::vector<uint32_t> Pixels(const Rect& r) {
  std::vector<uint32_t> out;
  for (short v = r.top; v < r.bottom; ++v)
    for (short h = r.left; h < r.right; ++h) {
      RGBColor c;
      GetCPixel(h, v, &c);
      out.push_back(uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8));
    }
  return out;
}

TEST(HoverTags, ARestingPointerGetsItsTagAtMostEveryTwoSeconds) {
  QvResetEvents();
  const Rect toolBounds{100, 100, 260, 142};
  static const unsigned char kTitle[] = "\x01T";
  ToolWin = NewCWindow(nullptr, &toolBounds, kTitle, true, noGrowDocProc, kQvInFront, false, 0);
  ASSERT_NE(ToolWin, nullptr);
  carbSetPort(ToolWin);
  // The pointer comes to rest over the selection tool.
  auto moveTo = [](Point local) {
    QvPostMouseDown(ToolWin, local, 0);
    QvPostMouseUp(ToolWin, local, 0);
    EventRecord e;
    while (GetNextEvent(everyEvent, &e)) {
    }
  };
  moveTo(Point{5, 10});
  CheckStickyWins();  // it moved: no tag
  EXPECT_TRUE(PopWin == nullptr || !IsWindowVisible(PopWin));
  // Resting past 120 ticks since the last decision shows the tag above it.
  const UInt32 until = TickCount() + 125;
  while (TickCount() < until) Delay(5, nullptr);
  CheckStickyWins();
  ASSERT_NE(PopWin, nullptr);
  EXPECT_TRUE(IsWindowVisible(PopWin));
  Rect tag = QvContentRect(PopWin);
  EXPECT_EQ(tag.bottom, 100 + 5 - 3);
  EXPECT_EQ(tag.right - tag.left, int(std::strlen("Selection Tool")) * 7 + 10);
  // Still resting, within 120 ticks: not shown again.
  HideWindow(PopWin);
  CheckStickyWins();
  EXPECT_FALSE(IsWindowVisible(PopWin));
  // Moving hides a tag that shows.
  ShowWindow(PopWin);
  moveTo(Point{5, 30});
  CheckStickyWins();
  EXPECT_FALSE(IsWindowVisible(PopWin));
  QvResetEvents();
}

TEST(ShellDrawing, UpdateAllRedrawsTheSettingsWindowAndLeavesItsCornerToUpdate) {
  QvResetEvents();
  Create_Window();
  ASSERT_NE(wp, nullptr);
  doUpdate();
  carbSetPort(wp);
  Rect all;
  GetWindowPortBounds(wp, &all);
  const std::vector<uint32_t> drawn = Pixels(all);
  // Scribbled over, then redrawn whole.
  const RGBColor scribble{0, 65535, 0};
  RGBForeColor(&scribble);
  PaintRect(&all);
  ForeColor(blackColor);
  EventRecord e;
  while (GetNextEvent(updateMask, &e)) {
  }
  EXPECT_EQ(UpdateAll(), 0);
  carbSetPort(wp);
  EXPECT_EQ(Pixels(all), drawn);
  // The corner waits for its update event.
  ASSERT_TRUE(GetNextEvent(updateMask, &e));
  EXPECT_EQ(reinterpret_cast<WindowPtr>(e.message), wp);
  QvDisposeSettingsWindow();
  QvResetEvents();
}

TEST(ShellDrawing, ButtonclickShowsThePressedButtonForFiveTicksAndEndsReleased) {
  const Rect bounds{100, 100, 160, 220};
  static const unsigned char kTitle[] = "\x01" "B";
  WindowPtr w = NewCWindow(nullptr, &bounds, kTitle, true, noGrowDocProc, kQvInFront, false, 0);
  ASSERT_NE(w, nullptr);
  carbSetPort(w);
  Rect all;
  GetWindowPortBounds(w, &all);
  Rect button{10, 10, 40, 100};
  static const unsigned char kOK[] = "\x02OK";
  EraseRect(&all);
  Draw3dButton(kOK, &button, 1);
  const std::vector<uint32_t> pressed = Pixels(all);
  EraseRect(&all);
  Draw3dButton(kOK, &button, 0);
  const std::vector<uint32_t> released = Pixels(all);
  ASSERT_NE(pressed, released);
  EraseRect(&all);
  const UInt32 start = TickCount();
  EXPECT_EQ(buttonclick(&button, kOK), 0);
  EXPECT_GE(TickCount() - start, 5u);
  EXPECT_EQ(Pixels(all), released);
  DisposeWindow(w);
}

}  // namespace
