// The application's entry: launch arguments become high-level events, and the
// event loop hands them to their handlers until a quit event arrives.
#include <cstdio>
#include <string>
#include <vector>

#include "toolbox/AppleEvents.h"
#include "toolbox/Events.h"
#include "toolbox/Launch.h"
#include "toolbox/Windows.h"

namespace {

int sRunning = 0;  // non-zero ends the loop

OSErr HandleRun(const AppleEvent*, AppleEvent*, long) { return noErr; }

OSErr HandleQuit(const AppleEvent*, AppleEvent*, long) {
  sRunning = -1;
  return noErr;
}

// Events whose handlers are not built yet: say so and count it as a failure,
// so that an unattended run does not end as if it had done the work.
OSErr HandleNotYet(const AppleEvent* event, AppleEvent*, long refCon) {
  const char* what = reinterpret_cast<const char*>(refCon);
  std::string item;
  if (QvGetDirectText(event, 1, &item) == noErr)
    std::fprintf(stderr, "quorvel: %s are not supported yet (%s)\n", what, item.c_str());
  else
    std::fprintf(stderr, "quorvel: %s are not supported yet\n", what);
  QvRecordFailure();
  return errAEEventNotHandled;
}

void InstallHandlers() {
  AEInstallEventHandler(kCoreEventClass, kAEOpenApplication, HandleRun, 0, false);
  AEInstallEventHandler(kCoreEventClass, kAEOpenDocuments, HandleNotYet,
                        reinterpret_cast<long>("opening documents"), false);
  AEInstallEventHandler(kCoreEventClass, kAEPrintDocuments, HandleNotYet,
                        reinterpret_cast<long>("printing documents"), false);
  AEInstallEventHandler(kCoreEventClass, kAEQuitApplication, HandleQuit, 0, false);
  AEInstallEventHandler(kAEMiscStandards, kAEDoScript, HandleNotYet, reinterpret_cast<long>("scripts"), false);
}

void Update(WindowPtr window) {
  // Nothing draws into windows yet; the update is taken so that it ends.
  BeginUpdate(window);
  EndUpdate(window);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<AppleEvent> events;
  std::string error;
  if (!QvParseLaunchArguments(argc, argv, &events, &error)) {
    std::fprintf(stderr, "quorvel: %s\n%s", error.c_str(), QvLaunchUsage());
    return 2;
  }
  QvSetLaunchedWithArguments(argc > 1);
  InstallHandlers();
  for (const AppleEvent& e : events) QvQueueAppleEvent(e);

  // Unattended, nobody can give the next command: once the launch events are
  // handled the run ends, with or without a quit event.
  bool unattended = QvIsUnattended();
  UInt32 sleep = 0;
  while (sRunning == 0) {
    EventRecord event;
    if (WaitNextEvent(everyEvent, &event, sleep, nullptr)) {
      if (!unattended) sleep = 60;
      switch (event.what) {
        case kHighLevelEvent: AEProcessAppleEvent(&event); break;
        case updateEvt: Update(reinterpret_cast<WindowPtr>(event.message)); break;
        default: break;
      }
    } else if (unattended && !QvHighLevelEventPending()) {
      std::fprintf(stderr, "quorvel: no display and no more launch events; quitting\n");
      break;
    }
  }
  return QvFailureCount() > 0 ? 1 : 0;
}
