// Automation from other programs over the D-Bus session bus: the running
// application owns the name org.quorvel.Quorvel and answers at the object
// /org/quorvel/Quorvel the interface org.quorvel.Quorvel1, whose methods are
// the inter-application events. Each call is checked, becomes a high-level
// event, goes through that event's handler from the event loop, and is
// answered with the handler's reply, or with its error and the messages it
// raised (which go to the caller instead of a message box).
//
//   OpenDocuments(as paths)        open documents: the first file opens
//   PrintDocuments(as paths)       print documents
//   Quit()                         quit
//   DoScript(s script)             do script: a script string
//   Make(s properties)             create element: a property record
//                                  {pnam:"...", PBTK:"..."} of four-character codes
//   SetData(s key, s value)        set data: the script string {key:"value"}
//   GetData(s key) -> s            get data: the value of a key
//   Switch()                       switch: brings the settings window forward
//   Verify(s path) -> (b, as)      verify: the verdict (true for a pass) and
//                                  the lines of the verification log
#pragma once

#include <string>
#include <vector>

#include "toolbox/HighLevelEvents.h"
#include "toolbox/Launch.h"
#include "toolbox/SessionBus.h"

constexpr const char* kBusName = "org.quorvel.Quorvel";
constexpr const char* kBusPath = "/org/quorvel/Quorvel";
constexpr const char* kBusInterface = "org.quorvel.Quorvel1";
// Errors of the interface: a handler that raised a message, one that failed
// without a message.
constexpr const char* kBusErrorMessage = "org.quorvel.Quorvel1.Error.Message";
constexpr const char* kBusErrorFailed = "org.quorvel.Quorvel1.Error.Failed";

// Most files one open or print call may name, and the longest path.
constexpr size_t kBusMaxFiles = 64;
constexpr size_t kBusMaxPath = 254;

// Serves the interface on the session bus (runs with a display). Without a
// bus, or when another process owns the name, the run goes on without it
// (a line on standard error says why).
void QvStartBusService();
// Answers what still waits and leaves the bus (shut-down).
void QvStopBusService();

// The high-level event a call becomes, its arguments checked (types, sizes,
// characters, files); false with the reason when the call is refused.
bool QvEventOfBusCall(const QvBusCall& call, AppleEvent* event, std::string* refusal);
// The answer to a call from the handler's result, its reply and the
// messages it raised (number 0 for a text of its own).
struct QvRaisedMessage {
  int number;
  std::string text;  // Mac Roman
};
QvBusAnswer QvAnswerOfEvent(const std::string& method, OSErr result, const AppleEvent& reply,
                            const std::vector<QvRaisedMessage>& messages);

// A run with a display whose launch arguments open or print documents or
// run scripts, and do not quit, hands them to the running application when
// one owns the name: true then, with the run's exit status in *status (0
// when every event was done, 1 after the first that failed, whose error
// goes to standard error). false: no running application, or a run that
// stays on its own.
bool QvHandOverToRunningInstance(const std::vector<AppleEvent>& events, const QvLaunchOptions& options,
                                 int* status);
