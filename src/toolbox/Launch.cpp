// Launch arguments become high-level events; unattended runs count failures.
#include "toolbox/Launch.h"

#include <cstring>

#include "toolbox/Fonts.h"
#include "toolbox/Windows.h"

namespace {

bool sLaunched = false;
int sFailures = 0;

AppleEvent Event(AEEventClass c, AEEventID id) {
  AppleEvent e;
  e.eventClass = c;
  e.eventID = id;
  return e;
}

// The bytes reach directObject as given, so the text must already be Mac Roman; the parser
// converts before it calls this.
AppleEvent WithText(AEEventClass c, AEEventID id, const char* text) {
  AppleEvent e = Event(c, id);
  e.hasDirectObject = true;
  e.directObject.emplace_back(text);
  return e;
}

constexpr const char* kNotMacRoman = "holds a character that Mac Roman cannot hold, or is not UTF-8";

// Two dashes are enough, so a bare "--" counts as an option too, while "-x" with one dash does not
// and is taken as a file name.
bool IsOption(const char* arg) { return std::strncmp(arg, "--", 2) == 0; }

}  // namespace

const char* QvLaunchUsage() {
  return "usage: quorvel [--reset-defaults] [FILE ...] [--script SCRIPT] [--print FILE] [--quit | -- FILE ...]\n"
         "  --help           print this text and quit\n"
         "  --reset-defaults start from the code type's defaults, not the saved ones\n"
         "  FILE             open a document\n"
         "  --script SCRIPT  apply a script string\n"
         "  --print FILE     print a document\n"
         "  --quit           quit once the events before it are handled; it comes last\n";
}

bool QvParseLaunchArguments(int argc, const char* const* argv, std::vector<AppleEvent>* events,
                            std::string* error, QvLaunchOptions* options) {
  // Events and options are gathered in locals and handed over only at the end, so a bad argument
  // late in the line never leaves the caller with half a run, and options stays as it was.
  std::vector<AppleEvent> out;
  QvLaunchOptions opts;
  out.push_back(Event(kCoreEventClass, kAEOpenApplication));
  bool filesOnly = false;
  bool quitGiven = false;
  // Returns false so that a branch can report and leave in one statement. Both error and events
  // may be null.
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    if (events) events->clear();
    return false;
  };
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (!arg) return fail("an argument is missing");
    // The run ends at --quit: what follows would never be read, and a run
    // that left it out would make something else than was asked.
    if (quitGiven) return fail(std::string("--quit comes last: the arguments after it are not read (") + arg + ")");
    // Only the first "--" is swallowed. Once filesOnly is set every option test is skipped, so a
    // second "--" becomes a file of that name.
    if (!filesOnly && std::strcmp(arg, "--") == 0) {
      filesOnly = true;
    } else if (!filesOnly && (std::strcmp(arg, "--script") == 0 || std::strcmp(arg, "--print") == 0)) {
      // The third character tells the two options apart: 's' in --script, 'p' in --print.
      bool script = arg[2] == 's';
      // A value that is itself an option means that the value was left out.
      if (i + 1 >= argc || !argv[i + 1] || IsOption(argv[i + 1]))
        return fail(script ? "--script needs a script string after it"
                           : "--print needs the name of the file to print after it");
      // Moving i on consumes the value, so the loop does not open it as a file as well: "--print a
      // b" gives a print event for a, then an open event for b.
      const char* value = argv[++i];
      // An empty script string passes; an empty file name does not.
      if (!script && !*value) return fail("--print needs the name of the file to print after it");
      std::string text;
      if (!Utf8ToMacRomanExactly(value, &text)) return fail(std::string(arg) + " " + kNotMacRoman);
      out.push_back(script ? WithText(kAEMiscStandards, kAEDoScript, text.c_str())
                           : WithText(kCoreEventClass, kAEPrintDocuments, text.c_str()));
    } else if (!filesOnly && std::strcmp(arg, "--help") == 0) {
      opts.help = true;
    } else if (!filesOnly && std::strcmp(arg, "--reset-defaults") == 0) {
      opts.resetDefaults = true;
    } else if (!filesOnly && std::strcmp(arg, "--quit") == 0) {
      out.push_back(Event(kCoreEventClass, kAEQuitApplication));
      quitGiven = true;
    } else if (!filesOnly && IsOption(arg)) {
      // Stands after the tests for known options, as it matches anything that begins with two
      // dashes.
      return fail(std::string("unknown option ") + arg);
    } else if (!*arg) {
      // Holds after "--" as well, since this test does not look at filesOnly.
      return fail("an empty file name");
    } else {
      std::string name;
      if (!Utf8ToMacRomanExactly(arg, &name)) return fail(std::string("the file name ") + arg + " " + kNotMacRoman);
      out.push_back(WithText(kCoreEventClass, kAEOpenDocuments, name.c_str()));
    }
  }
  if (events) *events = std::move(out);
  if (options) *options = opts;
  return true;
}

void QvSetLaunchedWithArguments(bool launched) { sLaunched = launched; }
bool QvLaunchedWithArguments() { return sLaunched; }
// The display is asked for on each call, so the answer is not fixed when the launch flag is set.
bool QvIsUnattended() { return sLaunched && !QvHasDisplay(); }

void QvRecordFailure() { ++sFailures; }
int QvFailureCount() { return sFailures; }
void QvResetFailures() { sFailures = 0; }
