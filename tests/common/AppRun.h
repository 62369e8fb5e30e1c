// Runs the application binary as a user would from a terminal without a
// display, with a home folder of the test's own, so that no run touches the
// real user's settings.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qvtest {

struct AppRun {
  int status = -1;     // exit status; -1 when it did not end by itself
  std::string errors;  // its standard error
};

// The application binary next to the test binaries.
std::string AppBinary();

// Runs the binary with the arguments in folder workDir (the test's out
// folder when empty), HOME and XDG_CONFIG_HOME pointing into home (a scratch
// folder of OutDir() when empty), no display; stops it after 300 seconds
// (a guard against a hung run, long enough for a loaded machine).
AppRun RunApp(const std::vector<std::string>& args, const std::string& home = "",
              const std::string& workDir = "");

// A scratch home (name under OutDir()) whose defaults file chooses an
// output kind (tool, ill, purePost, to a file), for kinds no script word
// names: TIFF, EPS in its PDF form or the HP Indigo flavour.
std::string HomeWritingKind(const std::string& name, int kind, int flavour, int post);

// As RunApp, with another binary of the program (an installed copy).
AppRun RunAppBinary(const std::string& binary, const std::vector<std::string>& args, const std::string& home = "",
                    const std::string& workDir = "");

// As RunApp, and sends the running application the signal once ready()
// answers true (asked every 10 ms while it runs); sanitizerOptions are added
// to the sanitizers' options.
AppRun RunAppAndSignal(const std::vector<std::string>& args, int signal, const std::function<bool()>& ready,
                       const std::string& home = "", const std::string& workDir = "",
                       const std::string& sanitizerOptions = "");

// The application running on an X display of the test's own (DISPLAY set,
// SDL's driver left to choose), as a user starts it from a desktop; driven
// from outside (xdotool) while the test waits on what it does. A leak makes
// its exit status LeakSanitizer's; sanitizerOptions are added to the
// sanitizers' options. Stopped with SIGKILL if it still runs when the object
// goes.
class AppOnDisplay {
 public:
  AppOnDisplay(const std::vector<std::string>& args, const std::string& display, const std::string& home = "",
               const std::string& workDir = "", const std::string& sanitizerOptions = "",
               const std::string& binary = "");
  // Started as the desktop's menu starts it: the Exec line of the packaged
  // desktop entry (packaging/org.quorvel.Quorvel.desktop), run from the
  // root folder as a launcher may run it, the binary beside the tests first
  // on the PATH as the `quorvel` it names.
  struct FromDesktopEntry {};
  AppOnDisplay(FromDesktopEntry, const std::string& display, const std::string& home);
  ~AppOnDisplay();
  AppOnDisplay(const AppOnDisplay&) = delete;
  AppOnDisplay& operator=(const AppOnDisplay&) = delete;
  bool started() const { return pid_ > 0; }
  int pid() const { return pid_; }
  const std::string& home() const { return home_; }
  // Whether it still runs.
  bool Running();
  // Waits up to the given time for it to end: its exit status, 128 + the
  // signal that ended it, or -1 when it still runs.
  int Wait(double seconds);
  // Its standard error so far.
  std::string Errors() const;

 private:
  int pid_ = 0;
  int status_ = -1;
  std::string home_;
  std::string errPath_;
};

// The element string of a text file the application wrote (the "textfile"
// output: UTF-16 with a byte-order mark, rows ended by CR LF) as the Mac
// Roman bytes of the element buffer, rows ended by carriage returns.
std::string ElementStringOfTextFile(const std::string& path);

}  // namespace qvtest
