/*
 * Brings the program's global state back to a known start between tests, and supplies them with
 * files, folders, process lists, environment changes and script events. ResetAll builds on
 * ReleaseAll, and ResetForScripts on ResetAll, adding handlers and captured messages. Folders come
 * from OutDir, which the build or an environment variable places, or from ShortScratchDir under
 * /tmp. WorkingFolder and ScopedEnv undo their change when they go out of scope, WithFileSizeLimit
 * when its body returns.
 */
#include "common/TestKit.h"
#include "toolbox/Ghostscript.h"
#include "common/Messages.h"

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "app/EventHandlers.h"
#include "app/Services.h"
#include "render/Print.h"
#include "app/Shell.h"
#include "state/Shared.h"
#include "codes/Codes.h"
#include "eps/Eps.h"
#include "support/Support.h"
#include "toolbox/Menus.h"
#include "toolbox/Scrap.h"
#include "toolbox/Windows.h"
#include "label/Batch.h"
#include "label/LabelFile.h"
#include "label/LabelItems.h"
#include "label/LabelSetup.h"
#include "toolbox/Drawing.h"
#include "toolbox/HighLevelEvents.h"
#include "toolbox/Sound.h"
#include "ui/Canvas.h"
#include "ui/Settings.h"

namespace qvtest {

void ReleaseAll() {
  if (LabelWin) KillLocalWin(LabelWin, 1);  // the setup screen with its fields
  QvClosePrintWin();                        // the print window with its fields
  QvEndGhostscript();                       // the run's converter and its folder
  QvDisposePrintRecord();
  QvSetPrintDialogRunner(nullptr);
  QvNextPrintTarget() = QvPrintTarget{};
  QvDisposeSettingsWindow();
  QvCloseControlsWin();  // the controls palette with its fields and logo
  QvCloseHelpWindow();
  killLabelItems();
  deleteAllItems(labelClip, &labelBackClip);  // it outlives each label
  if (Pict) KillPicture(Pict);
  // Cleared so that a second call does not free the picture again.
  Pict = nullptr;
  while (WindowPtr w = GetNextWindow(nullptr)) DisposeWindow(w);
  QvResetMenus();
  QvCloseSystemClipboard();
}

void ResetAll() {
  // Comes first, because it finds the windows, the picture and the items through globals that must
  // still point at them.
  ReleaseAll();
  QvResetSharedRecords();
  QvForgetKeptLabel();
  QvDefaultMessageHooks();
  QvResetMessagesRaised();
  QvSetMessageContext("");
  QvResetMainFields();
  QvDefaultSheetRunHooks();
  QvResetSupport();
  QvResetBeeps();
  QvResetMenus();
  QvResetPanelFields();
  QvForgetOpenedSettings();
  QvConnectFloors();
}

std::string OutDir() {
  const char* env = std::getenv("QV_TEST_OUT");
  std::string dir = env && *env ? env : QV_TEST_OUT_DIR;
  std::filesystem::create_directories(dir);
  return dir;
}

std::string OutDir(const std::string& folder) {
  const std::string dir = OutDir() + "/" + folder;
  std::filesystem::create_directories(dir);
  return dir;
}

void SetCodeText(const std::string& text) {
  // Cuts the text to leave room for the closing zero. The bytes are copied by count, so a NUL
  // inside the text stays, and then only len1 and len11 tell the full length.
  const size_t n = text.size() < size_t(kMainCodeSize - 1) ? text.size() : size_t(kMainCodeSize - 1);
  std::memcpy(chMainCode, text.data(), n);
  chMainCode[n] = 0;
  std::memcpy(chMainCode2, text.data(), n);
  chMainCode2[n] = 0;
  len1 = len11 = int(n);
}

std::string ScratchDir(const std::string& name) {
  // Tests run side by side, each in a process of its own: the process number
  // keeps one test from emptying the folder another is working in.
  const std::filesystem::path dir =
      std::filesystem::absolute(std::filesystem::path(OutDir()) / (name + "-" + std::to_string(getpid())));
  // Each call empties the folder, so a second call with the same name in one process deletes what
  // was written after the first.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

std::string ShortScratchDir(const std::string& name) {
  // Removed when the test process ends: /tmp is not the build's to fill.
  static struct Made {
    std::vector<std::string> folders;
    ~Made() {
      std::error_code ignored;
      for (const std::string& f : folders) std::filesystem::remove_all(f, ignored);
    }
  } made;
  std::string pattern = "/tmp/qv-" + name + "-XXXXXX";
  // mkdtemp writes the chosen letters over the X's in pattern, so each call gets a new folder; if
  // it fails, the longer path of ScratchDir serves.
  if (!mkdtemp(pattern.data())) return ScratchDir(name);
  made.folders.push_back(pattern);
  return pattern;
}

void UseHomeOfItsOwn() {
  setenv("HOME", ShortScratchDir("home").c_str(), 1);
  // With these unset, programs that follow the XDG rules fall back to places under HOME, which is
  // now the new folder.
  for (const char* folder : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) unsetenv(folder);
}

// A file that cannot be opened reads as empty, the same as an empty file.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(out.flush());
}

std::vector<std::string> FolderFiles(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> OpenFilesIn(const std::string& folder) {
  std::vector<std::string> open;
  std::error_code e;
  for (const auto& process : std::filesystem::directory_iterator("/proc", e)) {
    std::error_code fe;
    for (const auto& fd : std::filesystem::directory_iterator(process.path() / "fd", fe)) {
      std::error_code le;
      const std::string target = std::filesystem::read_symlink(fd.path(), le).string();
      // The slash keeps /tmp/a from matching /tmp/ab/x. The link targets of open files are
      // absolute, so folder must be too.
      if (!le && target.rfind(folder + "/", 0) == 0) open.push_back(target);
    }
  }
  return open;
}

// An empty answer can also mean that a file with the temporary prefix is still there, so a caller
// can ask again until names appear.
std::vector<std::string> WrittenFiles(const std::string& folder) {
  std::vector<std::string> names = FolderFiles(folder);
  const bool writing =
      std::any_of(names.begin(), names.end(), [](const std::string& n) { return n.starts_with(".quorvel-"); });
  return writing ? std::vector<std::string>() : names;
}

std::vector<int> ProcessesBelow(int pid, const std::string& name) {
  struct Process {
    int pid, parent;
    std::string name;
    bool running;
  };
  std::vector<Process> all;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string number = e.path().filename().string();
    if (number.find_first_not_of("0123456789") != std::string::npos) continue;
    // "pid (name) state parent ..."; a process that ended since the listing
    // fails the read (ESRCH), which the stream throws.
    std::string stat;
    try {
      stat = ReadFile(e.path().string() + "/stat");
    } catch (const std::exception&) {
      continue;
    }
    // The name may itself hold brackets, so the last one closes it: the state is two characters
    // on, the parent's number four.
    const size_t open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 4 > stat.size()) continue;
    const char state = stat[close + 2];
    all.push_back({std::atoi(stat.c_str()), std::atoi(stat.c_str() + close + 4), stat.substr(open + 1, close - open - 1),
                   state != 'Z' && state != 'X'});
  }
  // The list grows while it is walked, which reaches children of children. Ended processes still
  // count as parents but are not reported, and neither is pid itself.
  std::vector<int> below{pid}, found;
  for (size_t i = 0; i < below.size(); ++i)
    for (const Process& p : all)
      if (p.parent == below[i]) {
        below.push_back(p.pid);
        if (p.running && p.name == name) found.push_back(p.pid);
      }
  return found;
}

void WithFileSizeLimit(long bytes, const std::function<void()>& body) {
  struct rlimit kept;
  getrlimit(RLIMIT_FSIZE, &kept);
  // With the signal ignored, a write past the limit fails with an error instead of ending the
  // process.
  void (*keptHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = kept;
  // Only the soft limit goes down; lowering the hard one could not be undone without privilege.
  small.rlim_cur = rlim_t(bytes);
  setrlimit(RLIMIT_FSIZE, &small);
  body();
  setrlimit(RLIMIT_FSIZE, &kept);
  std::signal(SIGXFSZ, keptHandler);
}

AppleEvent TextEvent(FourCharCode eventClass, FourCharCode eventID, const std::string& text) {
  AppleEvent event;
  event.eventClass = eventClass;
  event.eventID = eventID;
  event.hasDirectObject = true;
  event.directObject = {text};
  return event;
}

WorkingFolder::WorkingFolder(const std::string& folder) : kept_(std::filesystem::current_path()) {
  std::filesystem::current_path(folder);
}

WorkingFolder::~WorkingFolder() {
  std::error_code ignored;
  std::filesystem::current_path(kept_, ignored);
}

void ScopedEnv::Set(const char* name, const char* value) {
  const char* old = std::getenv(name);
  saved_.push_back({name, old ? old : "", old != nullptr});
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  // Backwards, so that a variable set twice ends at its first value: taken from x to 1 to 2, it
  // goes back to 1 and then x.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->had)
      setenv(it->name.c_str(), it->value.c_str(), 1);
    else
      unsetenv(it->name.c_str());
  }
}

short DoScript(const std::string& script) {
  AppleEvent reply;
  return QvDispatchAppleEvent(TextEvent(kAEMiscStandards, kAEDoScript, script), &reply);
}

void ResetForScripts() {
  ResetAll();
  QvResetAppleEvents();
  InstallHandlers();
  // After ResetAll, which puts the default message hooks back and would undo this.
  CaptureMessages();
  Siz = 100;  // as start-up leaves them
  Hei = 26;
}

}  // namespace qvtest
