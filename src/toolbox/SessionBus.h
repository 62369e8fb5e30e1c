// The D-Bus session bus, through GLib's gio, which is loaded only when the
// bus is first used: a run that never serves or calls it (an unattended run)
// never maps gio. Only the session bus of the user is ever reached, never the
// system bus, and never one that would have to be started for the call
// (autolaunch): the bus's own rules keep other users out.
//
// Serving: the application owns a well-known name and one object whose
// interface is given as introspection XML. gio checks each call's argument
// types against it; a call that passes is handed over from within the event
// pump (the main thread, during WaitNextEvent, EventAvail ...) and answered
// later, once the work is done, with QvBusAnswerCall.
//
// Calling: another process hands its work to the owner of the name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef uint64_t QvBusCallId;

// A method call: its name, the type of its arguments as D-Bus writes it
// ("(as)", "(ss)", "()" ...) and its string arguments in order, the items of
// an array of strings one by one. Texts are UTF-8. interactive: the caller
// is prepared to wait while the user is asked for a confirmation (D-Bus's
// allow-interactive-authorization flag of the call).
struct QvBusCall {
  std::string method;
  std::string signature;
  std::vector<std::string> texts;
  bool interactive = false;
};

// The answer to a call, or the reply a call got: an error (a D-Bus error
// name and its text), or no value, a text, or a flag and a list of texts.
struct QvBusAnswer {
  enum Kind { kNothing, kText, kFlagAndTexts };
  bool failed = false;
  std::string errorName;
  std::string errorText;
  Kind kind = kNothing;
  bool flag = false;
  std::string text;
  std::vector<std::string> texts;
};

// D-Bus's own error for arguments a method cannot take.
constexpr const char* kBusErrorInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";

enum class QvBusStart {
  kServing,    // the name is ours and the object answers
  kNameTaken,  // another process owns the name
  kNoBus,      // no session bus to reach, or gio could not be loaded
};

// Registers the object at path with the interface described by the XML (one
// node, one interface) on the session bus, and takes the name; each call
// goes to onCall. error tells why when the answer is not kServing.
QvBusStart QvServeSessionBus(const char* name, const char* path, const char* interfaceXml,
                             void (*onCall)(QvBusCallId id, const QvBusCall& call), std::string* error);
bool QvSessionBusServing();
// Answers a call handed to onCall; an id that is not waiting is passed over.
void QvBusAnswerCall(QvBusCallId id, const QvBusAnswer& answer);
// Calls still waiting for their answer.
int QvBusCallsWaiting();
// Stops serving: calls still waiting are answered with an error, the name
// is given back and what is still to be sent is sent. Also closes the
// connection of QvCallSessionBus.
void QvStopSessionBus();

// Whether a process owns the name on the session bus (false also when there
// is no session bus).
bool QvSessionBusNameOwned(const char* name);
// Calls a method of the name's owner: call.signature gives the arguments
// ("()", "(s)", "(ss)" or "(as)", which takes every text), filled from
// call.texts. timeoutMs < 0 waits as long as the work takes. The answer is
// the reply's values (a "b", an "s", an "as") or the error.
QvBusAnswer QvCallSessionBus(const char* name, const char* path, const char* interface, const QvBusCall& call,
                             int timeoutMs);
