// The shell's services: the HTTP service answering a real socket client,
// the shell-tool runner and the printer queues, script files run from the
// Scripts menu, programs started with argument vectors only, hover tags and
// the spare check-digit routines.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <fstream>
#include <string>

#include "app/EventHandlers.h"
#include "app/Services.h"
#include "common/Decode.h"
#include "common/Ghostscript.h"
#include "common/Messages.h"
#include "common/TestKit.h"
#include "label/LabelItems.h"
#include "state/Shared.h"
#include "toolbox/Events.h"
#include "toolbox/Menus.h"
#include "toolbox/Resources.h"
#include "toolbox/Programs.h"
#include "toolbox/Windows.h"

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
  std::string Arguments() const { return qvtest::ReadFile(log_); }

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

TEST(ShellTools, PrinterQueuesAsTheSchedulerListsThem) {
  // lpstat -e names the destinations, one a line.
  std::string listed;
  const char* lpstat[] = {"lpstat", "-e", nullptr};
  if (QvRunProgramOutput(lpstat, &listed, 1 << 20) < 0) GTEST_SKIP() << "no lpstat";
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
  // The page opens in the browser as a file URL of the bundle's help page.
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
  // No Scripts folder: an empty menu.
  EXPECT_EQ(BuildScriptMenu(menu18, 0), 0);
  EXPECT_EQ(CountMenuItems(menu18), 0);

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
  if (qvtest::HaveDecoder()) {
    const qvtest::Decoded d = qvtest::DecodeBitmap(r.bitmap, "EAN-13");
    EXPECT_EQ(d.text, "5901234123457");
  }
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
