// Start-up, the event loop and shut-down.
#include "app/Shell.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/EventHandlers.h"
#include "app/Defaults.h"
#include "app/ScriptStrings.h"
#include "state/Shared.h"
#include "codes/Codes.h"
#include "eps/Eps.h"
#include "label/Batch.h"
#include "label/ImportData.h"
#include "label/LabelItems.h"
#include "label/LayoutText.h"
#include "render/Render.h"
#include "render/Tiff.h"
#include "support/Support.h"
#include "toolbox/Events.h"
#include "toolbox/HighLevelEvents.h"
#include "toolbox/Files.h"
#include "toolbox/Windows.h"

namespace {

UInt32 sSleepTime = 0;  // ticks the wait may sleep: 0 until the first event
int sFailedEvents = 0;

const char* eventName(AEEventID id) {
  switch (id) {
    case kAEOpenApplication: return "open-application";
    case kAEOpenDocuments: return "open-documents";
    case kAEPrintDocuments: return "print-documents";
    case kAEQuitApplication: return "quit";
    case kAECreateElement: return "create-element";
    case kAEDoScript: return "do-script";
    case kAESetData: return "set-data";
    case kAEGetData: return "get-data";
    case kAESwitch: return "switch";
    case kAEVerify: return "verify";
    default: return "high-level";
  }
}

void highLevelEvent(const EventRecord& event) {
  const AEEventID id = (AEEventID(UInt16(event.where.v)) << 16) | AEEventID(UInt16(event.where.h));
  // Nobody watches an unattended run: once one of its events has failed, the
  // ones after it would work from what the failure left (a document not
  // opened, settings half applied) and write files nobody asked for. Only a
  // quit is still taken.
  if (QvIsUnattended() && sFailedEvents > 0 && id != kAEQuitApplication) {
    std::fprintf(stderr, "quorvel: the %s event was passed over: an event before it failed\n", eventName(id));
    return;
  }
  const OSErr err = DoHighLevelEvent(event);
  if (err == noErr) return;
  ++sFailedEvents;
  QvRecordFailure();
  if (QvIsUnattended()) std::fprintf(stderr, "quorvel: the %s event failed (error %d)\n", eventName(id), err);
}

void mouseDownEvent(const EventRecord& event) {
  WindowPtr window = nullptr;
  const short part = FindWindow(event.where, &window);
  if (window) activeWindow = window;
  changed = 1;
  // The owners of the application's windows (settings window, canvas,
  // palettes, print and prompt windows) and the menu commands take their
  // clicks here once they are built. Until then a window can be moved.
  if (window && part == inDrag) {
    if (window != FrontWindow()) SelectWindow(window);
    DragWindow(window, event.where, nullptr);
  }
}

void keyEvent(const EventRecord& event) {
  changed = 1;
  theChar = static_cast<int>(event.message & charCodeMask);
  // Command keys, Tab, scanner capture and the keys of each window are
  // routed here once their owners are built.
}

void updateEvent(const EventRecord& event) {
  WindowPtr window = reinterpret_cast<WindowPtr>(event.message);
  if (!window) return;
  // No window of the application draws yet: every update is taken whole, as
  // the default update of windows without an owner does.
  BeginUpdate(window);
  EndUpdate(window);
}

void activateEvent(const EventRecord& event) {
  WindowPtr window = reinterpret_cast<WindowPtr>(event.message);
  // Re-activating the settings window's fields comes with the settings window.
  activeWindow = window;
}

void osEvent(const EventRecord& event) {
  if ((event.message >> 24) != suspendResumeMessage) return;
  // The events alternate whatever they say: the first one deactivates.
  gactive = gactive == 1 ? 0 : 1;
}

}  // namespace

int checkIncomingFiles() { return 0; }

void doIdle() {
  // Blinks the caret of the focused text field once the settings window,
  // the numbered windows and the canvas have their fields.
}

bool QvEventLoopPass() {
  MaintainCursor();
  MaintainMenus();
  EventRecord event;
  if (!WaitNextEvent(everyEvent, &event, sSleepTime, nullptr)) {
    doIdle();
    return false;
  }
  if (!QvIsUnattended()) sSleepTime = 60;
  switch (event.what) {
    case mouseDown: mouseDownEvent(event); break;
    case keyDown:
    case autoKey: keyEvent(event); break;
    case updateEvt: updateEvent(event); break;
    case activateEvt: activateEvent(event); break;
    case osEvt: osEvent(event); break;
    case kHighLevelEvent: highLevelEvent(event); break;
    default: break;  // mouse-up, key-up and disk events are ignored
  }
  doIdle();
  return true;
}

int MainEvent() {
  const bool unattended = QvIsUnattended();
  while (gRunning == 0 && !QvInterruptSignal()) {
    const bool got = QvEventLoopPass();
    if (!got && unattended && !QvHighLevelEventPending()) break;
  }
  return gRunning;
}

void QvConnectFloors() {
  QvSetStartUpHooks({InstallHandlers, Create_Menu, killLabelItems, CleanUpEvents});
  QvSetOutputHooks(
      {PICout2, EPSout, [] { QvSetSheetRunHooks({SerialNo, GetImportItems, GetImportBuilt}); }, QvWriteTiff});
  QvSetSettingsCommentHooks({QvSettingsComment, ConvertString});
}

void QvStartUp(const QvLaunchOptions& options) {
  QvConnectFloors();
  // Toolkit start-up: cursor, numbered window tables, event handlers, menus.
  Initialize();

  HGetVol(nullptr, &cVolRef, &cDirID);

  // Not built yet, and left out here: the preferences file.

  geditMode = 1;
  labelBack3.labelWidth = 0;
  initLabelItems();

  // The bar font needs no installing: the font layer registers the
  // application's own fonts. Not built yet, and left out here: the main
  // settings window, the print record and the custom-code-types menu.

  const std::string defaults = QvDefaultsFilePath();
  if ((QvModifiersNow() & optionKey) || options.resetDefaults) std::remove(defaults.c_str());
  // The human-readable line is on until a defaults file or a script says
  // otherwise.
  human = 1;
  char name[256] = {};
  // A missing or damaged file leaves the catalogue's defaults of the code type.
  if (GetTheDefault(defaults.c_str(), name, 0) != kDefaultsRead) GetCodeText();

  // Not built yet, and left out here: the thermal-printer settings and the
  // help window.
  lastFloatingWindow = wp;
  if (wp) SelectWindowF(wp);
  activeWindow = wp;

  checkIncomingFiles();
}

void QvShutDown() {
  SetAsDefault(QvDefaultsFilePath().c_str(), "Default", 0);
  CleanUpApp();
}

int QvFailedEvents() { return sFailedEvents; }

int QvApplicationMain(int argc, const char* const* argv) {
  std::vector<AppleEvent> events;
  std::string error;
  QvLaunchOptions options;
  if (!QvParseLaunchArguments(argc, argv, &events, &error, &options)) {
    std::fprintf(stderr, "quorvel: %s\n%s", error.c_str(), QvLaunchUsage());
    return 2;
  }
  if (options.help) {
    std::fputs(QvLaunchUsage(), stdout);
    return 0;
  }
  QvSetLaunchedWithArguments(argc > 1);
  QvCatchInterrupts();
  QvStartUp(options);
  for (const AppleEvent& e : events) QvQueueAppleEvent(e);
  MainEvent();
  QvShutDown();
  // Ended by a signal: the work in hand stopped at a safe point, and the
  // status says so as a shell's would.
  if (const int caught = QvInterruptSignal()) {
    const char* name = sigabbrev_np(caught);
    std::fprintf(stderr, "quorvel: interrupted by SIG%s\n", name ? name : "?");
    return 128 + caught;
  }
  const bool failed = QvFailureCount() > 0 || QvMessagesRaised() > 0;
  return QvIsUnattended() && failed ? 1 : 0;
}
