// Launch arguments, high-level event dispatch, unattended runs, and the
// application binary run without a display.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "WindowFixture.h"
#include "common/AppRun.h"
#include "common/Decode.h"
#include "common/TestKit.h"

// Follows a command line from its arguments to the handlers that act on it. QvParseLaunchArguments
// turns argv into AppleEvent records, and Describe flattens those into strings a table can
// compare. The dispatch test queues such records, takes them back through WaitNextEvent and hands
// them to AEProcessAppleEvent. Recorder and Other return different results, so a result tells
// which one ran; Recorder also leaves what it saw in file-level variables. The last test starts
// the built program as a process of its own and judges it by exit status, output and files
// written.
extern char** environ;

namespace {

std::string Describe(const AppleEvent& e) {
  // The code is unpacked from its high byte down, so 0x61657674 reads "aevt" whatever the byte
  // order of the machine.
  auto code = [](FourCharCode c) {
    return std::string{char(c >> 24), char(c >> 16), char(c >> 8), char(c)};
  };
  std::string out = code(e.eventClass) + "/" + code(e.eventID);
  // Brackets keep an empty item visible: a script of "" gives "misc/dosc []", which differs from
  // an event with no direct object.
  for (const std::string& item : e.directObject) out += " [" + item + "]";
  return out;
}

TEST(LaunchArguments, Table) {
  struct Case {
    std::vector<const char*> args;
    std::vector<std::string> events;  // empty: an error is expected
    // This pointer, not the empty list above, picks the branch in the loop. It holds only a piece
    // of the message, which is searched for, so the words around it may change.
    const char* error;
  };
  // Every accepted row starts with aevt/oapp, even the one without arguments, and the other events
  // follow in argument order. --reset-defaults adds no event unless it comes after --, where it is
  // a file name.
  const Case cases[] = {
      {{}, {"aevt/oapp"}, nullptr},
      {{"a.lbl", "b.eps"}, {"aevt/oapp", "aevt/odoc [a.lbl]", "aevt/odoc [b.eps]"}, nullptr},
      {{"--script", "{}", "--quit"}, {"aevt/oapp", "misc/dosc [{}]", "aevt/quit"}, nullptr},
      {{"--print", "x.lbl", "one.lbl", "--script", "", "--quit"},
       {"aevt/oapp", "aevt/pdoc [x.lbl]", "aevt/odoc [one.lbl]", "misc/dosc []", "aevt/quit"},
       nullptr},
      // Nothing after --quit would be read: such a run is refused whole.
      {{"--script", "{}", "--quit", "two.lbl"}, {}, "--quit comes last"},
      {{"--quit", "--quit"}, {}, "--quit comes last"},
      {{"--quit", "--", "a.lbl"}, {}, "--quit comes last"},
      {{"--", "--quit", "-x"}, {"aevt/oapp", "aevt/odoc [--quit]", "aevt/odoc [-x]"}, nullptr},
      {{"--script"}, {}, "--script needs a script string"},
      {{"--script", "--quit"}, {}, "--script needs a script string"},
      {{"a.lbl", "--print"}, {}, "--print needs the name of the file"},
      {{"--print", ""}, {}, "--print needs the name of the file"},
      {{"--frobnicate"}, {}, "unknown option --frobnicate"},
      {{"--reset-defaults", "a.eps"}, {"aevt/oapp", "aevt/odoc [a.eps]"}, nullptr},
      {{"--", "--reset-defaults"}, {"aevt/oapp", "aevt/odoc [--reset-defaults]"}, nullptr},
      {{""}, {}, "an empty file name"},
      // UTF-8 arguments enter as Mac Roman: é is 0x8E, ö 0x9A, ß 0xA7.
      {{"\xC3\xA9t\xC3\xA9.eps", "--script", "{data:\"Gr\xC3\xB6\xC3\x9F" "e\"}"},
       {"aevt/oapp", "aevt/odoc [\x8Et\x8E.eps]", "misc/dosc [{data:\"Gr\x9A\xA7" "e\"}]"},
       nullptr},
      {{"--print", "\xC3\xA9.lbl"}, {"aevt/oapp", "aevt/pdoc [\x8E.lbl]"}, nullptr},
      // A character Mac Roman has not, and bytes that are no UTF-8, would
      // become other names or other data.
      {{"\xE4\xB8\xAD.eps"}, {}, "Mac Roman cannot hold"},
      {{"--script", "{data:\"\xE9\"}"}, {}, "Mac Roman cannot hold"},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"quorvel"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // The list starts with one blank event, so a parser that only appended would fail both
    // branches: the result must be exact on success and empty on error.
    std::vector<AppleEvent> events{AppleEvent{}};
    std::string error;
    bool ok = QvParseLaunchArguments(int(argv.size()), argv.data(), &events, &error);
    std::string label = c.args.empty() ? "(none)" : c.args[0];
    if (!c.error) {
      ASSERT_TRUE(ok) << label << ": " << error;
      std::vector<std::string> got;
      for (const AppleEvent& e : events) got.push_back(Describe(e));
      EXPECT_EQ(got, c.events) << label;
    } else {
      EXPECT_FALSE(ok) << label;
      EXPECT_NE(error.find(c.error), std::string::npos) << label << ": " << error;
      EXPECT_TRUE(events.empty()) << label;
    }
  }
}

TEST(LaunchArguments, ResetDefaultsIsAnOptionNotAnEvent) {
  const char* with[] = {"quorvel", "--script", "{}", "--reset-defaults"};
  const char* without[] = {"quorvel", "--", "--reset-defaults"};
  std::vector<AppleEvent> events;
  std::string error;
  QvLaunchOptions options;
  ASSERT_TRUE(QvParseLaunchArguments(4, with, &events, &error, &options));
  EXPECT_TRUE(options.resetDefaults);
  // The flag is preset to true, so this passes only if the parser clears options left from an
  // earlier call.
  options = QvLaunchOptions{true};
  ASSERT_TRUE(QvParseLaunchArguments(3, without, &events, &error, &options));
  EXPECT_FALSE(options.resetDefaults);

  const char* help[] = {"quorvel", "a.eps", "--help"};
  ASSERT_TRUE(QvParseLaunchArguments(3, help, &events, &error, &options));
  EXPECT_TRUE(options.help);
  // The same options object goes in again with help still set, and must come back with it cleared.
  ASSERT_TRUE(QvParseLaunchArguments(3, without, &events, &error, &options));
  EXPECT_FALSE(options.help);
}

int sCalls = 0;
std::string sSeen;
long sRefCon = 0;

// The text is fetched only when the count succeeds and is above zero, so an event without a direct
// object still gets a reply and the result 42. Items count from 1.
OSErr Recorder(const AppleEvent* event, AppleEvent* reply, long refCon) {
  ++sCalls;
  sRefCon = refCon;
  long n = 0;
  if (AECountItems(event, &n) == noErr && n > 0) QvGetDirectText(event, 1, &sSeen);
  reply->replyText = "done";
  return 42;
}

OSErr Other(const AppleEvent*, AppleEvent*, long) { return 7; }

TEST_F(WindowTest, HighLevelEventsReachTheirHandlers) {
  sCalls = 0;
  sSeen.clear();
  std::vector<const char*> argv{"quorvel", "--script", "code=EAN13", "--quit"};
  std::vector<AppleEvent> events;
  std::string error;
  ASSERT_TRUE(QvParseLaunchArguments(int(argv.size()), argv.data(), &events, &error));
  for (const AppleEvent& e : events) QvQueueAppleEvent(e);
  ASSERT_EQ(AEInstallEventHandler(kAEMiscStandards, kAEDoScript, Other, 1, false), noErr);
  // The same class and ID are installed twice. The result 42 and refCon 5 below show that the
  // second entry took the place of the first, whose values would be 7 and 1.
  ASSERT_EQ(AEInstallEventHandler(kAEMiscStandards, kAEDoScript, Recorder, 5, false), noErr);  // replaces

  std::vector<OSErr> results;
  EventRecord e;
  while (WaitNextEvent(everyEvent, &e, 0, nullptr)) {
    ASSERT_EQ(e.what, kHighLevelEvent);
    results.push_back(AEProcessAppleEvent(&e));
    // The refused second call must not run the handler again either; sCalls stays at 1 below.
    EXPECT_EQ(AEProcessAppleEvent(&e), paramErr);  // handled already
  }
  // Open application and quit have no handler here.
  EXPECT_EQ(results, (std::vector<OSErr>{errAEEventNotHandled, 42, errAEEventNotHandled}));
  EXPECT_EQ(sCalls, 1);
  EXPECT_EQ(sSeen, "code=EAN13");
  EXPECT_EQ(sRefCon, 5);

  // Built by hand with no direct object: dispatch still reaches Recorder, while asking for its
  // items gives errAEDescNotFound.
  AppleEvent direct;
  direct.eventClass = kAEMiscStandards;
  direct.eventID = kAEDoScript;
  AppleEvent reply;
  EXPECT_EQ(QvDispatchAppleEvent(direct, &reply), 42);
  EXPECT_EQ(reply.replyText, "done");
  long n = -1;
  EXPECT_EQ(AECountItems(&direct, &n), errAEDescNotFound);
  std::string text;
  EXPECT_EQ(QvGetDirectText(&direct, 1, &text), errAEDescNotFound);

  EXPECT_EQ(AERemoveEventHandler(kAEMiscStandards, kAEDoScript, Recorder, false), noErr);
  EXPECT_EQ(QvDispatchAppleEvent(direct, &reply), errAEEventNotHandled);
  EXPECT_EQ(AEInstallEventHandler(kCoreEventClass, kAEQuitApplication, nullptr, 0, false), paramErr);
}

TEST_F(WindowTest, UnattendedNeedsArgumentsAndNoDisplay) {
  ASSERT_FALSE(QvHasDisplay());  // the tests run on the offscreen driver
  EXPECT_FALSE(QvIsUnattended());
  QvSetLaunchedWithArguments(true);
  // The display state is the same before and after, so the launch arguments alone turn the answer.
  EXPECT_TRUE(QvIsUnattended());
  EXPECT_EQ(QvFailureCount(), 0);
  QvRecordFailure();
  QvRecordFailure();
  EXPECT_EQ(QvFailureCount(), 2);
}

TEST(AppBinary, RunsUnattendedAndEndsByItself) {
  using qvtest::AppBinary;
  using qvtest::RunApp;
  ASSERT_TRUE(std::filesystem::exists(AppBinary())) << AppBinary();

  // A script that names an unknown code type makes no code: the run says
  // why and fails, but it ends.
  qvtest::AppRun r = RunApp({"--script", "{type:\"nonsense\"}", "--quit"});
  // Status 1 means the run started and something in it failed; the refused command lines below end
  // with 2.
  EXPECT_EQ(r.status, 1) << r.errors;
  EXPECT_NE(r.errors.find("do-script event failed"), std::string::npos) << r.errors;

  r = RunApp({"--quit"});
  EXPECT_EQ(r.status, 0) << r.errors;

  // Without a quit event an unattended run still ends once nothing is left.
  r = RunApp({"--script", "{type:\"nonsense\"}"});
  EXPECT_EQ(r.status, 1) << r.errors;

  // --help: the usage on standard output, status 0, nothing run.
  std::string out, err;
  EXPECT_EQ(qvtest::RunCapture({AppBinary(), "--help"}, &out, &err), 0) << err;
  // rfind with position 0 matches at the very start only, so this is a prefix test.
  EXPECT_EQ(out.rfind("usage: quorvel", 0), 0u) << out;
  EXPECT_EQ(err, "");

  // A label named after --quit is not opened, so its export would be of
  // another code: the run is refused and writes nothing.
  const std::string work = qvtest::ScratchDir("quit-last");
  // The export name is relative, so the file is looked for in the work directory handed to RunApp.
  r = RunApp({"--script", "{saved:\"pdf\", export:\"x.pdf\"}", "--quit", std::string(QV_FIXTURES) + "/label/sheet.lbl"},
             "", work);
  EXPECT_EQ(r.status, 2) << r.errors;
  EXPECT_NE(r.errors.find("--quit comes last"), std::string::npos) << r.errors;
  EXPECT_FALSE(std::filesystem::exists(work + "/x.pdf"));

  r = RunApp({"--script"});
  EXPECT_EQ(r.status, 2) << r.errors;
  EXPECT_NE(r.errors.find("--script needs a script string"), std::string::npos) << r.errors;
  EXPECT_NE(r.errors.find("usage:"), std::string::npos) << r.errors;
}

}  // namespace
