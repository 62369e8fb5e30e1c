// Start-up, the event loop and shut-down.
#include "app/Shell.h"
#include "toolbox/Ghostscript.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/BusService.h"
#include "app/EventHandlers.h"
#include "app/Scanner.h"
#include "app/Defaults.h"
#include "app/ScriptStrings.h"
#include "app/Services.h"
#include "app/ShellWindows.h"
#include "app/StandardMenus.h"
#include "app/WindowEventHandler.h"
#include "state/Shared.h"
#include "codes/Codes.h"
#include "dialogs/Dialogs.h"
#include "eps/Eps.h"
#include "label/Batch.h"
#include "label/DialogHooks.h"
#include "label/Editing.h"
#include "label/ImportData.h"
#include "label/LabelFile.h"
#include "label/LabelItems.h"
#include "label/LabelSetup.h"
#include "label/LayoutText.h"
#include "render/Render.h"
#include "render/Print.h"
#include "render/Tiff.h"
#include "support/Desktop.h"
#include "support/Support.h"
#include "toolbox/Cursors.h"
#include "toolbox/Events.h"
#include "toolbox/HighLevelEvents.h"
#include "toolbox/Files.h"
#include "toolbox/Menus.h"
#include "toolbox/Scrap.h"
#include "toolbox/TextEdit.h"
#include "toolbox/Windows.h"
#include "ui/MenuCommands.h"
#include "ui/Canvas.h"
#include "ui/Settings.h"
#include "ui/TabBar.h"

namespace {

UInt32 sSleepTime = 0;  // ticks the wait may sleep: 0 until the first event
const RgnHandle sMouseRgn = nullptr;  // no mouse-moved events are asked for
int sFailedEvents = 0;
// The run's settings came from the defaults file (or the code type's own
// defaults) at start-up; the shut-down writes them back only then.
bool sSettingsTaken = false;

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
  // An event fails when its handler says so, and also when it raised a
  // message that is more than information: a value refused on the way (in
  // a script, in the settings comment of a reopened EPS) leaves settings
  // other than those asked for.
  const QvFailureWatch watch;
  const OSErr err = DoHighLevelEvent(event);
  if (err == noErr && !watch.failed()) return;
  ++sFailedEvents;
  if (err == noErr) return;  // the message said it, and counts
  QvRecordFailure();
  if (QvIsUnattended()) std::fprintf(stderr, "quorvel: the %s event failed (error %d)\n", eventName(id), err);
}

// Clicks in the settings window and the menu bar.
void DoMouseDown(short part, WindowPtr window, const EventRecord& event) {
  switch (part) {
    case inMenuBar:
      // The options' marks as they stand now: a script may have changed
      // the naming mode since the menu was last chosen from.
      QvMarkOptionsMenu();
      DoCommand(MenuSelect(event.where));
      break;
    case inContent:
      if (window != FrontWindow()) SelectWindowF(window);
      if (!CheckTabs(event.where)) doMouse(event.where, (event.modifiers & shiftKey) ? 1 : 0);
      break;
    case inDrag:
      if (window == wp) {
        DragWindow(wp, event.where, &dragRect);
        SelectWindowF(wp);
      }
      break;
    case inGoAway:
      if (window == wp && TrackGoAway(wp, event.where)) DoFile(14);
      break;
    default: break;
  }
}

void mouseDownEvent(const EventRecord& event) {
  if (PopWin) HideWindow(PopWin);
  WindowPtr window = nullptr;
  const short part = FindWindow(event.where, &window);
  if (window && QvWindowTakesKeys(window)) activeWindow = window;
  changed = 1;
  if (window && window == TabWin && (part == inContent || part == inDrag)) {
    EventRecord e = event;
    doMouseTab(part, window, &e);
    return;
  }
  if ((window && window == wp) || part == inMenuBar || part == inSysWindow) {
    if (curIteTyp == 0 && pTool != kItemSelect) Message(6);
    DoMouseDown(part, window, event);
    return;
  }
  if (window && window == disp2) {
    doMouseDisp(part, window, event);
    return;
  }
  if (window && window == ToolWin) {
    doMouseTool(part, window, event);
    return;
  }
  // The owners of the other windows (palettes, print and prompt windows)
  // take their clicks here once they are built. Until then a window can be
  // moved.
  if (window && part == inDrag) {
    if (window != FrontWindow()) SelectWindow(window);
    DragWindow(window, event.where, &dragRect);
  }
}

// The local fields are the canvas's own unless the label setup or print
// window holds them.
bool CanvasEditsAField() { return !LabelWin && !PrintWin && curLocalTE > 0 && curLocalTE < 13; }

bool CanvasTakesKeys() { return disp2 && activeWindow == disp2 && !CanvasEditsAField(); }

// The text field that has the focus in the window that receives keys.
TEHandle KeyField() {
  if (!activeWindow) return nullptr;
  if (activeWindow == wp) return curTE == 0 ? QvFocusedField() : nullptr;
  if (curWind > 0 && curWind < kNumberedSlots && activeWindow == win[curWind])  // the prompt's, Preferences'
    return curTE >= 1 && curTE < kNumberedSlots ? TEWin[curTE] : nullptr;
  if (activeWindow == ControlsWin) return gcTE;
  if ((activeWindow == LabelWin || activeWindow == PrintWin) && curLocalTE > 0 && curLocalTE < 13)
    return TELocal[curLocalTE];
  if (activeWindow == disp2 && CanvasEditsAField()) return TELocal[curLocalTE];
  return nullptr;
}

// Ctrl-A in a text field selects the field's whole text, and nothing else.
bool SelectAllInKeyField() {
  TEHandle te = KeyField();
  if (!te) return false;
  GrafPtr saved = QvCurrentPort();
  SetPort(GetWindowPort(activeWindow));
  TESetSelect(0, 32767, te);
  QvFlushWindow(activeWindow);
  SetPort(saved);
  return true;
}

void keyEvent(const EventRecord& event) {
  changed = 1;
  theChar = static_cast<int>(event.message & charCodeMask);
  const unsigned char key = static_cast<unsigned char>(theChar);
  if (event.modifiers & cmdKey) {
    QvCommandKey(key);
    return;
  }
  if (!activeWindow || (activeWindow != wp && activeWindow != disp2)) return;
  if (key == 9) {
    ProcessTabs();
    return;
  }
  if (QvScannerKey(key)) return;
  if (activeWindow == wp) doKeysMain(key);
  else doKeyDisp(key);
}

}  // namespace

void QvCommandKey(unsigned char key) {
  if (std::toupper(key) == 'A' && SelectAllInKeyField()) return;
  // The canvas's own shortcuts act on its items only while it receives
  // the keys and none of its fields is being edited.
  if (!doCmdKey(key) && CanvasTakesKeys()) doCmdKeyDisp(key);
}

namespace {

void updateEvent(const EventRecord& event) {
  WindowPtr window = reinterpret_cast<WindowPtr>(event.message);
  if (!window) return;
  BeginUpdate(window);
  QvDrawWindowContent(window);
  EndUpdate(window);
}

// Draws every window that owes an update now, so that no window waits blank
// for the loop while start-up goes on.
void drawOwedUpdates() {
  EventRecord event;
  for (int i = 0; i < 64 && GetNextEvent(updateMask, &event); ++i) updateEvent(event);
}

void activateEvent(const EventRecord& event) {
  WindowPtr window = reinterpret_cast<WindowPtr>(event.message);
  if (window && window == wp) {
    if (event.modifiers & activeFlag) DoActivate();
    else deactivateAll();
  }
  // The window that comes forward receives the keys; one that goes behind
  // gives nothing (its deactivation may come after another's click).
  if (event.modifiers & activeFlag) activeWindow = window;
}

void osEvent(const EventRecord& event) {
  if ((event.message >> 24) != suspendResumeMessage) return;
  // The events alternate whatever they say: the first one deactivates.
  if (gactive == 1) DoActivate();
  else deactivateAll();
  gactive = gactive == 1 ? 0 : 1;
}

}  // namespace

int checkIncomingFiles() { return 0; }

void* changeCursor(void* cursor) { return cursor; }

void doIdle() {
  // The caret of the settings window's focused field, or of a numbered
  // window's; then the local field (label setup, print window, canvas) and
  // the controls palette's.
  if (curTE == 0) QvBlinkSettingsField();
  else if (curTE >= 1 && curTE < kNumberedItems && TEWin[curTE]) TEIdle(TEWin[curTE]);
  if (curLocalTE > 0 && curLocalTE < 13 && TELocal[curLocalTE]) TEIdle(TELocal[curLocalTE]);
  if (ControlsWin && gcTE) TEIdle(gcTE);
  QvToolPaletteFollowTool();
  QvDrawOwedCanvas();
  QvTellRefusedPictures();  // what the drawing in this pass refused
}

bool QvEventLoopPass() {
  MaintainCursor();
  MaintainMenus();
  EventRecord event;
  // Asleep until the next event or the caret's next blink.
  const bool got = WaitNextEvent(everyEvent, &event, QvTicksToCaretBlink(sSleepTime), sMouseRgn);
  gmyEvent = event;
  QvPollHotKey();
  QvTellFailedOpeners(false);
  if (!got) {
    doIdle();
    return false;
  }
  if (!QvIsUnattended()) sSleepTime = 60;
  // Every press on a window makes it the one that receives the keys, the
  // windows that take their own events included; a palette's (the tool
  // palette, the tab bar, the ruler) leaves them with the window the user
  // works in.
  if (event.what == mouseDown) {
    // A click acts on the windows as they show: drawing that is still owed
    // (a window just shown, a label just opened) is done first, as it
    // measures the items the click is tested against.
    drawOwedUpdates();
    WindowPtr pressed = nullptr;
    FindWindow(event.where, &pressed);
    if (pressed && QvWindowTakesKeys(pressed)) activeWindow = pressed;
  }
  if (!(QvLabelWindowEvent(event) || QvHelpWindowEvent(event) || QvPrintWindowEvent(event) ||
        QvControlsWindowEvent(event) || QvRulerWindowEvent(event))) {  // windows that take their own events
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
  }
  // The event's work is done: the busy cursor that making a code showed
  // (a redraw, an event of another program) gives way to the arrow.
  if (QvCurrentCursor() == kThemeWatchCursor) InitCursor();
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
  // At quit the item clipboard goes with the label's items: it outlives
  // each label, so that a cut item can be pasted into the next.
  const auto releaseLabelItems = [] {
    killLabelItems();
    deleteAllItems(labelClip, &labelBackClip);
  };
  QvSetStartUpHooks({InstallHandlers, Create_Menu, releaseLabelItems, CleanUpEvents});
  QvSetOutputHooks(
      {PICout2, EPSout, [] { QvSetSheetRunHooks({SerialNo, QvSheetRunRecord, GetImportBuilt}); }, QvWriteTiff,
       QvWriteConvertedPdf, QvCodePagePicture});
  QvInstallLabelSheetSteps();
  QvSetSettingsCommentHooks({QvSettingsComment, QvSettingsTitle, ConvertString, QvSettingsCommentReadable});
  QvSetDialogHooks({CreateDialogManager});
  // The tab bar's commands are the File menu's.
  // The tab bar and the controls palette run File commands.
  const auto fileCommand = [](int item) {
    DoCommand((long(129) << 16) | item);
    return 1;
  };
  QvSetTabBarHooks({fileCommand});
  QvSetControlsHooks({fileCommand});
  // The prompt, Preferences window and Scripts menu the menus reach.
  QvSetMenuShellHooks({LibAnswerS, SetAsDefault, GetTheDefault, [] { SetPreferences(); },
                       [](short item) { GetScriptMenuItem(item); }});
  QvSetCanvasHooks(updateDisp);
  // The print window's pop-up choices go to the menu dispatch; a window
  // owed an update while the print dialog is up is drawn by its own routine.
  QvSetPrintMenuPopUp(MenuPopUp);
  QvSetPrintDialogWindowDrawer(QvDrawWindowContent);
  // The questions of a print job (import range, values asked at print time).
  QvSetPrintPrompt([](const char* question, char* text, const char* name, const char* post) {
    LibAnswerS(question, text, name, post);
    return pressed != 1;
  });
  QvSetLabelCanvasOpener(QvOpenLabelCanvas);
  QvSetLabelCloseQuestion(saveChanges);
  // A save panel asks before it replaces a file, in the question box.
  QvSetReplaceQuestion(QvAskToReplace);
  // The list box stands for the label setup window's list.
  QvSetListBoxHooks({[] { DoLabelOK(); }, QvLabelListSelectionChanged});
  // The coupon form's data goes into the settings window, which makes the code.
  QvSetCouponHooks({QvCouponIntoSettingsWindow});
}

void QvStartUp(const QvLaunchOptions& options) {
  QvConnectFloors();
  // What only a person at a screen sees or uses: the splash, the global hot
  // key and the help window. A run without a display, or an unattended one,
  // goes without them.
  const bool shown = QvHasDisplay() && !QvIsUnattended();
  // Toolkit start-up: cursor, hot key, numbered window tables, event
  // handlers, menus; then the splash and the Scripts menu.
  Initialize();
  if (shown) {
    installEventHandler();
    GetQuorvelProcess();
    SetHotKey("");
    DoAbout(0);
  }
  BuildScriptMenu(menu18, 0);

  HGetVol(nullptr, &cVolRef, &cDirID);

  GetPrefernces();

  geditMode = 1;
  labelBack3.labelWidth = 0;
  initLabelItems();
  QvLabelKeptAsIs();
  // The controls palette belongs to the other edit mode, so it stays closed.
  if (geditMode == 0) ShowControlsWin();

  // The bar font, for the user's other programs (the application itself
  // uses its own copy). An unattended run, a batch job, leaves the user's
  // font folder alone.
  if (!QvIsUnattended()) Installfont("Quorvel.ttf");
  // The main settings window and its menu bar open unless the run is
  // unattended (nobody would see them, and every code of the run would be
  // drawn into it). Then the print record with the saved page format.
  codeid = codeidn = 0;
  if (!QvIsUnattended()) Create_Window();
  drawOwedUpdates();
  BuildDocStruct();
  // The custom code types' menu reads every custom file for its name; the
  // defaults file read below replaces the settings the last one left. An
  // unattended run shows no menus, and a damaged custom file is no fault of
  // its scripts.
  if (!QvIsUnattended()) BuildCustMenu();

  const std::string defaults = QvDefaultsFilePath();
  if (optionKeyDown() || options.resetDefaults) std::remove(defaults.c_str());
  // The human-readable line is on and the ink is full black (the settings
  // window's black field reads 100) until a defaults file or a script says
  // otherwise.
  human = 1;
  black2 = 100;
  char name[256] = {};
  // A missing or damaged file leaves the catalogue's defaults of the code type.
  if (GetTheDefault(defaults.c_str(), name, 0) != kDefaultsRead) {
    GetCodeText();
  } else {
    // The code texts in use are those the code and add-on fields show, as
    // OK takes them: the data the last run left, which the file keeps and
    // a script without data makes.
    const auto field = [](int f) {
      const char* text = QvMainFieldText(f);
      return std::string(text ? text : "");
    };
    const std::string main = field(kFieldCode), addOn = field(kFieldAddOn);
    Gettw(main.c_str(), int(main.size()), addOn.c_str(), int(addOn.size()));
  }
  sSettingsTaken = true;
  // The options menu's marks, now that both files are read.
  QvMarkOptionsMenu();

  ThermalGetDefault();
  lastFloatingWindow = wp;
  if (wp) SelectWindowF(wp);
  activeWindow = wp;

  // The help window's controller serves a window someone may open; an
  // unattended run has nobody to open it (the Help menu would set it up
  // then), and setting it up draws its controls, which starts the video
  // layer and reads the system's font configuration.
  if (!QvIsUnattended()) initializeCocoa(handleCommand);
  if (iBrow == 0 && shown) QvShowHelp();
  drawOwedUpdates();

  checkIncomingFiles();
}

bool saveChanges() {
  if (QvIsUnattended() || labelBack.labelWidth == 0 || labelBack.labelHeight == 0 || !QvLabelEdited()) return true;
  // Save, Don't Save, or Cancel: the label stays open as it is.
  const int answer = QvAskTwoButtons(142, 15, 18, 19, 0, 20);
  if (answer == kQvAnswerCancel) return false;
  if (answer != 0) return true;
  changed = 0;
  return saveObjects(0) == 1;
}

void QvShutDown() {
  // Other programs' calls are answered before the windows go.
  QvStopBusService();
  // The settings go to the defaults file once the run has taken them from
  // it: a run ended by a signal during its start-up holds start values
  // (no code type, size or height of the user's), which would replace the
  // file.
  if (sSettingsTaken) SetAsDefault(QvDefaultsFilePath().c_str(), "Default", 0);
  sSettingsTaken = false;
  if (LabelWin) KillLocalWin(LabelWin, 1);  // with its fields
  QvCloseHelpWindow();
  if (PopWin) DisposeWindow(PopWin);
  PopWin = nullptr;
  stopserv();
  QvEndGhostscript();
  QvClosePrintWin();
  QvDisposePrintRecord();
  QvDisposeSettingsWindow();
  // The picture of the last render that no output took.
  if (Pict) KillPicture(Pict);
  Pict = nullptr;
  CleanUpApp();
  // The picture the last drawing of the canvas recorded (kept for the
  // clipboard).
  if (Pict) KillPicture(Pict);
  Pict = nullptr;
}

int QvFailedEvents() { return sFailedEvents; }

namespace {

// Ended by a signal: the work in hand stopped at a safe point, and the
// status says so as a shell's would.
int InterruptedStatus(int caught) {
  const char* name = sigabbrev_np(caught);
  std::fprintf(stderr, "quorvel: interrupted by SIG%s\n", name ? name : "?");
  return 128 + caught;
}

// A signal that came while a loop of its own waited (a dialog, a panel, a
// menu): the run ends there, as it would at the end of the event loop.
[[noreturn]] void EndInterruptedRun(int caught) {
  const int status = InterruptedStatus(caught);
  QvShutDown();
  std::exit(status);
}

}  // namespace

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
  // With a display, documents and scripts go to the application that runs
  // already, if one does.
  int handedOver = 0;
  if (QvHandOverToRunningInstance(events, options, &handedOver)) return handedOver;
  QvSetLaunchedWithArguments(argc > 1);
  QvCatchInterrupts();
  // Ghostscript's folders that runs ended outright (SIGKILL) left behind.
  QvRemoveLeftGhostscriptFolders();
  // An unattended run stops its batch between two codes and ends through
  // the loop; one with windows ends wherever it waits.
  if (!QvIsUnattended()) QvSetInterruptEnd(EndInterruptedRun);
  QvStartUp(options);
  // The application on a screen answers other programs; a run that quits
  // after its launch events stays on its own.
  bool quits = false;
  for (const AppleEvent& e : events) quits = quits || e.eventID == kAEQuitApplication;
  if (QvHasDisplay() && !QvIsUnattended() && !quits) QvStartBusService();
  for (const AppleEvent& e : events) QvQueueAppleEvent(e);
  MainEvent();
  // Said as soon as the signal is taken; the shut-down follows.
  const int caught = QvInterruptSignal();
  const int interrupted = caught ? InterruptedStatus(caught) : 0;
  QvShutDown();
  QvSetInterruptEnd(nullptr);
  if (interrupted) return interrupted;
  const bool failed = QvFailureCount() > 0 || QvMessagesRaised() > 0;
  // With a display the person was told of every failure but those that
  // were the caller's alone (a place panel the person cancelled): those
  // went to standard error, and the status says so too.
  return (QvIsUnattended() && failed) || QvMessagesToCaller() > 0 ? 1 : 0;
}
