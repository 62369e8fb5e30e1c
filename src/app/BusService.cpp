// The inter-application events over the session bus: the interface, the
// checks every call passes before it becomes an event, the sender that
// collects the messages a handler raises and answers the call, and the
// hand-over of a second launch to the running application.
#include "app/BusService.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/EventHandlers.h"
#include "app/ScriptStrings.h"
#include "codes/Codes.h"
#include "state/Shared.h"
#include "toolbox/Fonts.h"
#include "toolbox/Windows.h"
#include "verify/Verifier.h"

namespace {

// Method names and input types here must agree with kMethods, against which QvEventOfBusCall
// checks a call. The out arguments must agree with the kinds of answer QvAnswerOfEvent builds: a
// text for GetData, a flag with texts for Verify.
const char kInterfaceXml[] = R"(<node>
  <interface name="org.quorvel.Quorvel1">
    <method name="OpenDocuments"><arg type="as" name="paths" direction="in"/></method>
    <method name="PrintDocuments"><arg type="as" name="pathsOrScript" direction="in"/></method>
    <method name="Quit"/>
    <method name="DoScript"><arg type="s" name="script" direction="in"/></method>
    <method name="Make"><arg type="s" name="properties" direction="in"/></method>
    <method name="SetData"><arg type="s" name="script" direction="in"/></method>
    <method name="GetData">
      <arg type="s" name="key" direction="in"/>
      <arg type="s" name="value" direction="out"/>
    </method>
    <method name="Switch"/>
    <method name="Verify">
      <arg type="s" name="path" direction="in"/>
      <arg type="b" name="pass" direction="out"/>
      <arg type="as" name="log" direction="out"/>
    </method>
  </interface>
</node>)";

// One row ties a bus method to the event it becomes. The signature is the D-Bus type string of all
// the arguments together: "(as)" is one list of strings, "(s)" one string, "()" none.
struct BusMethod {
  const char* name;
  const char* signature;
  AEEventClass eventClass;
  AEEventID eventID;
};

// A new method needs a row here, an entry in kInterfaceXml and a case in QvEventOfBusCall; without
// the case it is refused as unknown.
const BusMethod kMethods[] = {
    {"OpenDocuments", "(as)", kCoreEventClass, kAEOpenDocuments},
    {"PrintDocuments", "(as)", kCoreEventClass, kAEPrintDocuments},
    {"Quit", "()", kCoreEventClass, kAEQuitApplication},
    {"DoScript", "(s)", kAEMiscStandards, kAEDoScript},
    {"Make", "(s)", kAECoreSuite, kAECreateElement},
    {"SetData", "(s)", kCoreEventClass, kAESetData},
    {"GetData", "(s)", kCoreEventClass, kAEGetData},
    {"Switch", "()", kCoreEventClass, kAESwitch},
    {"Verify", "(s)", kAEMiscStandards, kAEVerify},
};

// The class a create-element event names: a barcode.
constexpr const char* kBarcodeClass = "bArc";

// Longest verification log answered, in lines.
constexpr size_t kMaxLogLines = 4096;

// A text of a call as Mac Roman of at most limit characters.
bool CallText(const std::string& utf8, size_t limit, const char* what, std::string* out, std::string* refusal) {
  if (!Utf8ToMacRomanExactly(utf8, out)) {
    *refusal = std::string(what) + " holds a character that Mac Roman cannot hold";
    return false;
  }
  // The length is taken after conversion, when a character is one byte: an accented letter of two
  // UTF-8 bytes counts once.
  if (out->size() > limit) {
    *refusal = std::string(what) + " is longer than " + std::to_string(limit) + " characters";
    return false;
  }
  return true;
}

// A file a call names: an absolute path of an existing file.
bool CallFile(const std::string& utf8, std::string* out, std::string* refusal) {
  // The caller gets the Mac Roman form in out, while the checks below use the UTF-8 text, the form
  // the file system is asked with.
  if (!CallText(utf8, kBusMaxPath, "the path", out, refusal)) return false;
  if (utf8.empty() || utf8[0] != '/') {
    *refusal = "the path \"" + utf8 + "\" is not absolute";
    return false;
  }
  // With an error_code a failed lookup comes back as a status instead of an exception.
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(utf8, ec);
  if (!std::filesystem::exists(status)) {
    *refusal = "there is no file \"" + utf8 + "\"";
    return false;
  }
  // A folder, pipe or device is there, but is no document to read.
  if (!std::filesystem::is_regular_file(status)) {
    *refusal = "\"" + utf8 + "\" is not a regular file (a folder, pipe or device)";
    return false;
  }
  return true;
}

// A property record: {code:"value", code:'value', ...} with four-character
// codes; a value holds no quote of its own kind.
bool ReadRecord(const std::string& text, std::vector<AEKeywordText>* out, std::string* refusal) {
  *refusal = "the properties are not a record {code:\"value\", ...} of four-character codes";
  // The refusal text is in place before parsing starts, so the checks on a pair can simply return
  // false.
  size_t p = 0;
  auto blanks = [&] {
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t' || text[p] == '\r' || text[p] == '\n')) ++p;
  };
  blanks();
  if (p >= text.size() || text[p] != '{') return false;
  ++p;
  blanks();
  // An empty record {} is accepted, provided only blanks follow it.
  if (p < text.size() && text[p] == '}') return text.find_first_not_of(" \t\r\n", p + 1) == std::string::npos;
  for (;;) {
    blanks();
    if (p + 4 > text.size()) return false;
    const std::string code = text.substr(p, 4);
    // One of these marks among the four characters means the code was too short: in ab:"x" the
    // four taken are ab:" and the record is refused. A blank is allowed as part of a code.
    if (code.find_first_of(":,{}\"'") != std::string::npos) return false;
    p += 4;
    blanks();
    if (p >= text.size() || text[p] != ':') return false;
    ++p;
    blanks();
    if (p >= text.size() || (text[p] != '"' && text[p] != '\'')) return false;
    const char quote = text[p++];
    // There is no escape sign: the value runs to the next quote of the kind that opened it. A
    // value with an apostrophe therefore goes in double quotes.
    const size_t close = text.find(quote, p);
    if (close == std::string::npos) return false;
    // The first character goes into the highest byte: bArc gives 0x62417263. The casts to unsigned
    // char keep Mac Roman characters above 127 from being sign-extended over the other bytes.
    const FourCharCode keyword = (FourCharCode(static_cast<unsigned char>(code[0])) << 24) |
                                 (FourCharCode(static_cast<unsigned char>(code[1])) << 16) |
                                 (FourCharCode(static_cast<unsigned char>(code[2])) << 8) |
                                 FourCharCode(static_cast<unsigned char>(code[3]));
    out->push_back({keyword, text.substr(p, close - p)});
    p = close + 1;
    blanks();
    // A comma must be followed by another pair, so a record ending in ",}" is refused at the next
    // turn of the loop.
    if (p < text.size() && text[p] == ',') {
      ++p;
      continue;
    }
    if (p < text.size() && text[p] == '}') {
      refusal->clear();
      return text.find_first_not_of(" \t\r\n", p + 1) == std::string::npos;
    }
    return false;
  }
}

// The lines of a text file (carriage returns or line feeds), as UTF-8.
std::vector<std::string> LinesOfFile(const std::string& macRomanPath) {
  std::vector<std::string> lines;
  std::ifstream in(MacRomanToUtf8(macRomanPath.c_str()), std::ios::binary);
  std::string line;
  char c;
  bool pendingLine = false;
  // Reading stops at the line limit, so a longer log is answered with its first 4096 lines.
  while (in.get(c) && lines.size() < kMaxLogLines) {
    if (c == '\r' || c == '\n') {
      if (c == '\n' && !pendingLine && !lines.empty() && line.empty()) continue;  // the LF of a CR LF
      lines.push_back(MacRomanToUtf8(line.c_str()));
      line.clear();
      pendingLine = c == '\r';
      continue;
    }
    pendingLine = false;
    // Zero bytes are dropped, as one would end the C string given to MacRomanToUtf8 and lose the
    // rest of the line.
    if (c) line += c;
  }
  // A last line without a line end still counts.
  if (!line.empty() && lines.size() < kMaxLogLines) lines.push_back(MacRomanToUtf8(line.c_str()));
  return lines;
}

// The caller of one event: collects the messages its handler raises (they
// are the caller's to read, not a box's) and answers the call.
class BusSender final : public QvEventSender {
 public:
  BusSender(QvBusCallId id, std::string method) : id_(id), method_(std::move(method)) {}
  // An event can be dropped without being handled. The caller is then answered here, when the last
  // reference to the sender goes, so that it is not left waiting.
  ~BusSender() override {
    if (answered_) return;
    QvBusAnswer answer;
    answer.failed = true;
    answer.errorName = kBusErrorFailed;
    answer.errorText = "the " + method_ + " call was not taken: a window that waits for an answer had the events, "
                       "or the application is quitting";
    QvBusAnswerCall(id_, answer);
  }

  // From here until Answer, raised messages go to this sender. The earlier collector and hooks are
  // kept, so an event handled inside another one nests; Answer must then undo them in reverse
  // order. The preview hook is carried over unchanged.
  void Received() override {
    previous_ = sCollecting;
    sCollecting = this;
    saved_ = QvGetMessageHooks();
    QvSetMessageHooks({Collect, saved_.previewChanged});
  }

  // The hooks are restored before the answer is sent, so later messages go where they went before.
  // Setting answered_ keeps the destructor from answering the same call a second time.
  void Answer(OSErr result, const AppleEvent& reply) override {
    QvSetMessageHooks(saved_);
    sCollecting = previous_;
    answered_ = true;
    QvBusAnswerCall(id_, QvAnswerOfEvent(method_, result, reply, messages_));
  }

 private:
  // The message hook is a plain function without an object, so the sender is found through
  // sCollecting. A null text is stored as an empty one.
  static void Collect(int number, const char* text) {
    if (sCollecting) sCollecting->messages_.push_back({number, text ? text : ""});
  }

  static BusSender* sCollecting;
  QvBusCallId id_;
  std::string method_;
  bool answered_ = false;
  BusSender* previous_ = nullptr;
  QvMessageHooks saved_{};
  std::vector<QvRaisedMessage> messages_;
};

BusSender* BusSender::sCollecting = nullptr;

// A refused call is answered at once and never becomes an event. An accepted one is only queued:
// its answer comes later, from the BusSender that travels with the event.
void OnCall(QvBusCallId id, const QvBusCall& call) {
  AppleEvent event;
  std::string refusal;
  if (!QvEventOfBusCall(call, &event, &refusal)) {
    QvBusAnswer answer;
    answer.failed = true;
    answer.errorName = kBusErrorInvalidArgs;
    answer.errorText = refusal;
    QvBusAnswerCall(id, answer);
    return;
  }
  // The event shares ownership of the sender, so the call can still be answered after this
  // function has returned.
  event.sender = std::make_shared<BusSender>(id, call.method);
  event.mayAsk = call.interactive;
  QvQueueAppleEvent(event);
}

}  // namespace

// Turns a call into an event after checking method, signature, text lengths and files. On false,
// refusal holds the reason for the caller and the event may be half filled, so it must not be
// queued.
bool QvEventOfBusCall(const QvBusCall& call, AppleEvent* event, std::string* refusal) {
  const BusMethod* method = nullptr;
  for (const BusMethod& m : kMethods)
    if (call.method == m.name) method = &m;
  if (!method) {
    *refusal = "there is no method " + call.method;
    return false;
  }
  // The "(s)" cases below read t[0] without looking at the count. They rely on this match, so
  // whoever builds a QvBusCall by hand must supply one text for such a method.
  if (call.signature != method->signature) {
    *refusal = call.method + " takes " + method->signature + ", not " + call.signature;
    return false;
  }
  *event = AppleEvent{};
  event->eventClass = method->eventClass;
  event->eventID = method->eventID;
  std::string text;
  const std::vector<std::string>& t = call.texts;
  switch (method->eventID) {
    case kAEPrintDocuments:
      // One script string (printing keys), or files as OpenDocuments takes them.
      if (t.size() == 1 && QvBeginsAsScript(t[0])) {
        if (!CallText(t[0], kDescriptorTextLimit, "the script", &text, refusal)) return false;
        event->directObject = {text};
        event->hasDirectObject = true;
        return true;
      }
      [[fallthrough]];
    case kAEOpenDocuments:
      if (t.empty()) {
        *refusal = call.method + " names no file";
        return false;
      }
      if (t.size() > kBusMaxFiles) {
        *refusal = call.method + " names more than " + std::to_string(kBusMaxFiles) + " files";
        return false;
      }
      // One bad path refuses the whole call, so no part of a list is opened or printed.
      for (const std::string& path : t) {
        if (!CallFile(path, &text, refusal)) return false;
        event->directObject.push_back(text);
      }
      event->hasDirectObject = true;
      return true;
    case kAEQuitApplication: return true;
    case kAEDoScript:
    case kAESetData:
      if (!CallText(t[0], kDescriptorTextLimit, "the script", &text, refusal)) return false;
      event->directObject = {text};
      event->hasDirectObject = true;
      return true;
    case kAECreateElement:
      if (!CallText(t[0], kDescriptorTextLimit, "the properties", &text, refusal)) return false;
      if (!ReadRecord(text, &event->properties, refusal)) return false;
      event->hasProperties = true;
      // The call has no argument for the class, as a barcode is the only thing Make creates.
      event->parameters.push_back({keyAEObjectClass, kBarcodeClass});
      return true;
    case kAEGetData: {
      std::string value;
      if (!CallText(t[0], kScriptPairLimit, "the key", &text, refusal)) return false;
      // The value itself is thrown away: this is an early test of the key, so an unknown one is
      // refused before anything is queued. The answer's text is taken from the event's reply.
      if (!QvGetDataValue(text, &value)) {
        *refusal = "\"" + t[0] + "\" is no key that GetData answers";
        return false;
      }
      event->directObject = {text};
      event->hasDirectObject = true;
      return true;
    }
    case kAESwitch: {
      if (!wp) {
        *refusal = "there is no settings window to bring forward";
        return false;
      }
      Str255 title;
      GetWTitle(wp, title);
      // A Str255 keeps its length in byte 0 and its characters from byte 1, with no need of a
      // closing zero.
      event->directObject = {std::string(reinterpret_cast<const char*>(title + 1), title[0])};
      event->hasDirectObject = true;
      return true;
    }
    case kAEVerify:
      if (!CallFile(t[0], &text, refusal)) return false;
      event->directObject = {text};
      event->hasDirectObject = true;
      return true;
    default: *refusal = "there is no method " + call.method; return false;
  }
}

// Builds the answer from the handler's result. A failure with messages carries them as its error
// text; one without gives the error number, or for Verify the verdict. Messages of a call that
// succeeded are not passed on.
QvBusAnswer QvAnswerOfEvent(const std::string& method, OSErr result, const AppleEvent& reply,
                            const std::vector<QvRaisedMessage>& messages) {
  QvBusAnswer answer;
  if (result != noErr) {
    answer.failed = true;
    if (messages.empty()) {
      answer.errorName = kBusErrorFailed;
      answer.errorText = "the " + method + " call failed (error " + std::to_string(result) + ")";
      // A verification that measured nothing says why (our own answer of
      // the verify event: its verdict).
      for (const AEKeywordText& p : reply.replyParameters)
        if (method == "Verify" && p.keyword == keyQvVerdict)
          answer.errorText = "the file was not verified: " + MacRomanToUtf8(p.text.c_str());
      return answer;
    }
    answer.errorName = kBusErrorMessage;
    for (const QvRaisedMessage& m : messages) {
      // Messages are joined by line feeds, and a number above 0 is named: number 87 gives "Quorvel
      // message 87: " before its text.
      if (!answer.errorText.empty()) answer.errorText += '\n';
      answer.errorText += m.number > 0 ? "Quorvel message " + std::to_string(m.number) + ": " : "Quorvel message: ";
      answer.errorText += MacRomanToUtf8(m.text.c_str());
    }
    return answer;
  }
  if (method == "GetData") {
    answer.kind = QvBusAnswer::kText;
    answer.text = MacRomanToUtf8(reply.replyText.c_str());
  } else if (method == "Verify") {
    answer.kind = QvBusAnswer::kFlagAndTexts;
    // The flag is true only if a verdict came back and equals the text for a pass; without a
    // verdict it keeps its start value.
    for (const AEKeywordText& p : reply.replyParameters)
      if (p.keyword == keyQvVerdict) answer.flag = p.text == QvVerdictText(kVerifyPass);
    // For Verify the reply text is the path of the log file, not the log, so its lines are read
    // from there.
    if (!reply.replyText.empty()) answer.texts = LinesOfFile(reply.replyText);
  }
  return answer;
}

// A bus that cannot be served is reported on stderr only, and the application goes on without it.
void QvStartBusService() {
  std::string why;
  if (QvServeSessionBus(kBusName, kBusPath, kInterfaceXml, OnCall, &why) != QvBusStart::kServing)
    std::fprintf(stderr, "quorvel: no automation over the session bus: %s\n", why.c_str());
}

void QvStopBusService() {
  // Calls not yet taken are answered while the bus is still there.
  QvDropAppleEventsWithSenders();
  QvStopSessionBus();
}

// False means that this launch carries on as an application of its own. True means the events went
// to the running one, and status is then 0, or 1 if a call failed.
bool QvHandOverToRunningInstance(const std::vector<AppleEvent>& events, const QvLaunchOptions& options,
                                 int* status) {
  if (options.help || options.resetDefaults || !QvDisplayNamed()) return false;
  bool work = false;
  for (const AppleEvent& e : events) {
    // One quit event anywhere in the list keeps all the events with this launch.
    if (e.eventID == kAEQuitApplication) return false;
    work = work || e.eventID == kAEOpenDocuments || e.eventID == kAEPrintDocuments || e.eventID == kAEDoScript;
  }
  // Without a file or script to pass on there is nothing to hand over, so the bus is not even
  // asked for an owner.
  if (!work) return false;
  if (!QvSessionBusNameOwned(kBusName)) {
    QvStopSessionBus();
    return false;
  }
  *status = 0;
  for (const AppleEvent& e : events) {
    // A launch on the display is a person's: the running application may
    // ask them (whether to save the label a file would replace).
    QvBusCall call;
    call.interactive = true;
    if (e.eventID == kAEOpenDocuments || e.eventID == kAEPrintDocuments) {
      call.method = e.eventID == kAEOpenDocuments ? "OpenDocuments" : "PrintDocuments";
      call.signature = "(as)";
      // The running application has a current folder of its own; a print
      // script is no file's name.
      for (const std::string& name : e.directObject) {
        // The same test decides in QvEventOfBusCall, so a script sent as it stands is recognised
        // there again.
        if (e.eventID == kAEPrintDocuments && QvBeginsAsScript(name)) {
          call.texts.push_back(MacRomanToUtf8(name.c_str()));
          continue;
        }
        std::error_code ec;
        const std::filesystem::path path = std::filesystem::absolute(MacRomanToUtf8(name.c_str()), ec);
        // CallFile at the other end refuses relative paths. Normalising works on the text alone:
        // /work/a/../b.eps becomes /work/b.eps. If no absolute path can be made, the name is sent
        // as given.
        call.texts.push_back(ec ? MacRomanToUtf8(name.c_str()) : path.lexically_normal().string());
      }
    } else if (e.eventID == kAEDoScript && !e.directObject.empty()) {
      call.method = "DoScript";
      call.signature = "(s)";
      call.texts = {MacRomanToUtf8(e.directObject[0].c_str())};
    } else {
      // Events of other kinds are passed over without an answer and leave status as it is.
      continue;
    }
    // Calls go out one at a time in launch order, and the answer to one decides whether the next
    // is sent.
    const QvBusAnswer answer = QvCallSessionBus(kBusName, kBusPath, kBusInterface, call, -1);
    if (answer.failed) {
      // The events after a failed one would work from what it left.
      if (answer.errorName == kBusErrorMessage) std::fprintf(stderr, "%s\n", answer.errorText.c_str());
      else std::fprintf(stderr, "quorvel: the running Quorvel refused %s: %s\n", call.method.c_str(), answer.errorText.c_str());
      *status = 1;
      break;
    }
  }
  QvStopSessionBus();
  return true;
}
