// Helpers shared by every test binary.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "toolbox/HighLevelEvents.h"

// LeakSanitizer's options for the test binaries and the programs they start:
// the suppressions file, its path quoted, since the clone's path may hold
// blanks or colons, which otherwise end the option.
#define QV_LSAN_OPTIONS "suppressions=\"" QV_LSAN_SUPPRESSIONS "\""

namespace qvtest {

// Debian's python3 (quorvel-packages: python3, python3-fonttools), the one
// the build finds too: another python3 on the PATH (a version manager's
// shim) may lack the modules, or take seconds to start on a loaded machine.
constexpr const char* kPython = "/usr/bin/python3";

// Releases the label items, the picture, the windows and the menus that a
// test left; runs after each test and at the start of ResetAll.
void ReleaseAll();
// Restores every shared record to its start value and disposes every menu;
// runs before each test.
void ResetAll();

// Folder for files a test run writes (screenshots, outputs); created on demand.
std::string OutDir();
// OutDir()/folder, created on demand with the folders above it: a suite
// makes every folder it writes into, so that it passes alone on a fresh
// build, whichever suites ran before it.
std::string OutDir(const std::string& folder);

// An empty folder OutDir()/name-<process number> for files a test makes
// (emptied if it exists); tests running side by side each get their own.
std::string ScratchDir(const std::string& name);
// A new empty folder /tmp/qv-name-XXXXXX, for files whose names must fit a
// short field (the DataBar library's file names hold 120 bytes, a socket's
// path 107), whatever folder the build lies in.
std::string ShortScratchDir(const std::string& name);
// The test process's home is a new empty folder (a ShortScratchDir) and the
// user folders the program reads (XDG_CONFIG_HOME, XDG_DATA_HOME,
// XDG_STATE_HOME) follow it: no suite reads what another left there (the
// page format's print.prt, the defaults file), nor the user's own, so it
// runs as on a new machine whatever ran before. TestMain calls it first.
void UseHomeOfItsOwn();

// The working folder is folder while this lives (relative names land there,
// as in a run started in it), and the one before afterwards.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::string& folder);
  ~WorkingFolder();
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  std::string kept_;
};

// Sets environment variables for the time it lives (nullptr: unset) and
// puts back what they were afterwards.
class ScopedEnv {
 public:
  ScopedEnv() = default;
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  void Set(const char* name, const char* value);

 private:
  struct Saved {
    std::string name, value;
    bool had;
  };
  std::vector<Saved> saved_;
};

// The main code text and its typed copy, byte for byte (any byte but 0), cut
// to what the buffers hold; len1 and len11 follow.
void SetCodeText(const std::string& text);

// The whole contents of a file, read as bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);
// Writes bytes as the whole contents of a file; false when it cannot.
bool WriteFile(const std::string& path, const std::string& bytes);
// The names of a folder's entries, sorted (none when it cannot be read).
std::vector<std::string> FolderFiles(const std::string& folder);
// The files any process of this user holds open in the folder, named or not
// yet (an output file takes its name only once whole): a run at work on a
// file there.
std::vector<std::string> OpenFilesIn(const std::string& folder);
// The same once no file in it is still being written (a temporary
// ".quorvel-…" file, renamed to its own name once whole); none while one is.
std::vector<std::string> WrittenFiles(const std::string& folder);

// The processes below pid (its children, theirs and so on) whose command
// name is name and that still run (an ended child not yet waited for is
// left out), read from /proc.
std::vector<int> ProcessesBelow(int pid, const std::string& name);

// Runs body while files may not grow past bytes (programs it starts inherit
// the limit); a write past it fails as on a full disk.
void WithFileSizeLimit(long bytes, const std::function<void()>& body);

// An event of a class and id whose direct object is one text.
AppleEvent TextEvent(FourCharCode eventClass, FourCharCode eventID, const std::string& text);

// Sends a do-script event with the script string, as a launch argument or
// another application would, and gives back the handler's result.
short DoScript(const std::string& script);
// ResetAll, then the event handlers installed, the messages captured and the
// size and height start-up leaves, for a test of do-script events.
void ResetForScripts();

}  // namespace qvtest
