// The session bus over gio, loaded when first needed (GioLibrary.h), and served
// from the event pump: GLib's default main context is iterated without
// waiting on every pump, so calls are taken in the one thread that owns the
// shared records (gio's own worker thread only moves bytes).
#include "toolbox/SessionBus.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "toolbox/Events.h"
#include "toolbox/GioLibrary.h"

namespace {

// gio's functions, nullptr when it cannot be loaded (said once on standard
// error): the bus is then not there.
const QvGioFunctions* Gio() { return QvGioAvailable() ? &QvGio() : nullptr; }

// The characters a D-Bus address value may hold as they are; others are
// written %XX.
bool AddressCharacter(unsigned char c) {
  // The parameter is unsigned because isalnum is undefined for negative values, which the bytes of
  // non-ASCII paths would be as plain char.
  return std::isalnum(c) || c == '-' || c == '_' || c == '/' || c == '.' || c == '\\' || c == '*';
}

// The user's session bus: the address the session gives, or the socket of
// the user's runtime folder. Never an address that starts a bus.
std::string SessionAddress() {
  const char* given = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // An address list naming autolaunch anywhere counts as no bus at all; the runtime folder is not
  // tried after it.
  if (given && *given) return std::strstr(given, "autolaunch:") ? std::string() : std::string(given);
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return "";
  const std::string socket = std::string(runtime) + "/bus";
  struct stat st;
  // Only a socket owned by this user is accepted. Anything else gives an empty address, which
  // Connect reports as no bus.
  if (stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != getuid()) return "";
  std::string address = "unix:path=";
  // A comma or semicolon in the path would be read as the end of the value, so such bytes are
  // escaped. "/run/user/1000/bus" passes unchanged, while "/tmp/a b/bus" becomes "/tmp/a%20b/bus".
  for (unsigned char c : socket) {
    if (AddressCharacter(c)) {
      address += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      address += hex;
    }
  }
  return address;
}

// Takes over the error: it is freed here, so the caller must not touch it afterwards. A null error
// is allowed and gives a general text.
std::string TakeError(GError* error) {
  if (!error) return "unknown error";
  std::string text = error->message ? error->message : "unknown error";
  Gio()->g_error_free(error);
  return text;
}

// Opens a new private connection on each call, so the service and the client each have their own
// and Close can shut one without the other. why must not be null.
GDBusConnection* Connect(std::string* why) {
  const QvGioFunctions* g = Gio();
  if (!g) {
    *why = "gio cannot be loaded";
    return nullptr;
  }
  const std::string address = SessionAddress();
  if (address.empty()) {
    *why = "no session bus (DBUS_SESSION_BUS_ADDRESS is not set)";
    return nullptr;
  }
  GError* error = nullptr;
  // The message bus flag makes gio send the bus its Hello, without which the connection gets no
  // unique name and cannot call anyone.
  GDBusConnection* c = g->g_dbus_connection_new_for_address_sync(
      address.c_str(),
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (!c) *why = "the session bus cannot be reached: " + TakeError(error);
  return c;
}

// A call to the bus itself; nullptr (and why) on error.
GVariant* CallBus(GDBusConnection* c, const char* method, GVariant* parameters, std::string* why) {
  GError* error = nullptr;
  // The call takes over the floating parameters, so callers do not release them. The reply belongs
  // to the caller. A timeout of -1 is gio's default one.
  GVariant* reply = Gio()->g_dbus_connection_call_sync(c, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                       "org.freedesktop.DBus", method, parameters, nullptr,
                                                       G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  // Without a place for the reason the error must still be freed.
  if (!reply && why) *why = TakeError(error);
  else if (!reply) Gio()->g_error_free(error);
  return reply;
}

// The new tuple takes over its floating children, so a caller releases none of them. No children
// give the empty tuple "()".
GVariant* Tuple(std::vector<GVariant*> children) {
  return Gio()->g_variant_new_tuple(children.data(), children.size());
}

// A text as a D-Bus string: it must be UTF-8.
GVariant* Text(const std::string& text) {
  // GLib requires valid UTF-8, and c_str() would be cut at an inner zero byte. A text failing
  // either test is sent as an empty string, so the argument count stays right.
  const bool valid = Gio()->g_utf8_validate(text.data(), gssize(text.size()), nullptr) && !std::memchr(text.data(), 0, text.size());
  return Gio()->g_variant_new_string(valid ? text.c_str() : "");
}

GVariant* Texts(const std::vector<std::string>& texts, size_t from) {
  std::vector<const gchar*> items;
  std::vector<std::string> clean;
  clean.reserve(texts.size());
  for (size_t i = from; i < texts.size(); ++i) {
    const bool valid = Gio()->g_utf8_validate(texts[i].data(), gssize(texts[i].size()), nullptr) &&
                       !std::memchr(texts[i].data(), 0, texts[i].size());
    clean.push_back(valid ? texts[i] : std::string());
  }
  // Pointers are collected only after clean is complete: a short string keeps its characters
  // inside the object, so a vector that moved its elements would leave them dangling.
  for (const std::string& t : clean) items.push_back(t.c_str());
  return Gio()->g_variant_new_strv(items.data(), gssize(items.size()));
}

// The values of a tuple: strings, arrays of strings and flags into the
// answer. false for a value of any other type.
bool ReadValues(GVariant* tuple, QvBusAnswer* out, std::vector<std::string>* texts) {
  // Either target may be null. MethodCall collects only texts, while QvCallSessionBus fills an
  // answer. An unsupported value sets the result to false, but the values after it are still read.
  const QvGioFunctions* g = Gio();
  const gsize n = g->g_variant_n_children(tuple);
  bool ok = true;
  for (gsize i = 0; i < n; ++i) {
    GVariant* child = g->g_variant_get_child_value(tuple, i);
    const std::string type = g->g_variant_get_type_string(child);
    if (type == "s") {
      gsize length = 0;
      const gchar* s = g->g_variant_get_string(child, &length);
      if (out) {
        out->text.assign(s, length);
        // A string sets the kind only while none is set, so a flag or list read earlier keeps
        // kFlagAndTexts. With several strings, text holds the last.
        if (out->kind == QvBusAnswer::kNothing) out->kind = QvBusAnswer::kText;
      }
      if (texts) texts->emplace_back(s, length);
    } else if (type == "as") {
      gsize count = 0;
      const gchar** items = g->g_variant_get_strv(child, &count);
      for (gsize k = 0; k < count; ++k) {
        if (out) out->texts.emplace_back(items[k]);
        if (texts) texts->emplace_back(items[k]);
      }
      // Only the array is ours to free; the strings in it belong to child, so they are copied
      // before child is released.
      g->g_free(items);
      if (out) out->kind = QvBusAnswer::kFlagAndTexts;
    } else if (type == "b" && out) {
      out->flag = g->g_variant_get_boolean(child);
      out->kind = QvBusAnswer::kFlagAndTexts;
    } else {
      ok = false;
    }
    g->g_variant_unref(child);
  }
  return ok;
}

// ---------------------------------------------------------------- serving

struct Service {
  // Non-null means that the bus is served, or is just being set up; a second start is refused on
  // it.
  GDBusConnection* connection = nullptr;
  GDBusNodeInfo* node = nullptr;
  guint registration = 0;
  std::string name;
  void (*onCall)(QvBusCallId, const QvBusCall&) = nullptr;
  // Each invocation stays here until it is answered once. Answering hands it back to gio, so it
  // must leave the map and not be used again.
  std::map<QvBusCallId, GDBusMethodInvocation*> waiting;
  // Counts up and is not reset when serving stops, so a late answer for an old call cannot hit a
  // newer one.
  QvBusCallId next = 1;
};

Service sService;
GDBusConnection* sClient = nullptr;  // the connection of QvCallSessionBus

// gio calls this from Dispatch, on the pump's thread. It either refuses the call at once or stores
// it and passes it on; the caller waits until QvBusAnswerCall is given the id.
void MethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                GVariant* parameters, GDBusMethodInvocation* invocation, gpointer) {
  const QvGioFunctions* g = Gio();
  QvBusCall call;
  call.method = method ? method : "";
  call.signature = g->g_variant_get_type_string(parameters);
  GDBusMessage* message = g->g_dbus_method_invocation_get_message(invocation);
  call.interactive =
      message && (g->g_dbus_message_get_flags(message) & G_DBUS_MESSAGE_FLAGS_ALLOW_INTERACTIVE_AUTHORIZATION) != 0;
  // onCall is null once EndService has cleared it, and the Dispatch at its end can still deliver a
  // call. The error reply uses up the invocation, so it is not stored.
  if (!ReadValues(parameters, nullptr, &call.texts) || !sService.onCall) {
    g->g_dbus_method_invocation_return_dbus_error(invocation, kBusErrorInvalidArgs,
                                                  "the arguments are not texts or lists of texts");
    return;
  }
  const QvBusCallId id = sService.next++;
  // Stored before onCall runs, so that onCall may answer straight away.
  sService.waiting[id] = invocation;  // answered by QvBusAnswerCall
  sService.onCall(id, call);
}

const GDBusInterfaceVTable kVTable = {MethodCall, nullptr, nullptr, {nullptr}};

// The pump's turn: whatever the bus brought is taken, without waiting.
void Dispatch() {
  if (!Gio()) return;
  // The limit of 64 rounds keeps a steady stream of calls from holding the pump; the rest is taken
  // at its next turn.
  for (int i = 0; i < 64 && Gio()->g_main_context_iteration(nullptr, FALSE); ++i) {
  }
}

// While the bus is served this thread owns GLib's default context: gio's
// worker wakes an owned context (through a descriptor of the context's own)
// when it hands a call over, and only then.
bool sContextOwned = false;

// What a wait watches for the bus: the default context's descriptors, and
// how long until one of its sources is due.
int Watch(pollfd* fds, int capacity, int* timeoutMs) {
  // timeoutMs is only ever lowered here, so a shorter wait wanted by the caller stands. Nothing
  // found by the caller's wait comes back here, since Dispatch polls the context again itself.
  const QvGioFunctions* g = Gio();
  if (!g || !sContextOwned) {
    *timeoutMs = std::min(*timeoutMs, 10);  // not woken by it: heard within short slices
    return 0;
  }
  GMainContext* context = g->g_main_context_default();
  gint priority = 0;
  // The query below needs the priority found by this step, so the two must stay in this order.
  g->g_main_context_prepare(context, &priority);
  constexpr int kMost = 16;
  GPollFD polled[kMost];
  gint due = -1;
  const gint n = g->g_main_context_query(context, priority, &due, polled, kMost);
  // The query returns how many descriptors it needs, which may exceed kMost; the surplus was not
  // stored, so polled must not be read that far.
  if (n > capacity || n > kMost) {
    // More than the wait can watch: heard within short slices instead.
    *timeoutMs = std::min(*timeoutMs, 10);
    return 0;
  }
  for (gint i = 0; i < n; ++i) fds[i] = pollfd{polled[i].fd, short(polled[i].events), 0};
  // A due of -1 means no source has a deadline. With a wait of 250 ms and a source due in 40, the
  // wait becomes 40.
  if (due >= 0) *timeoutMs = std::min(*timeoutMs, int(due));
  return int(n);
}

void Close(GDBusConnection*& c) {
  if (!c) return;
  // Flushed first, so that answers still queued reach their callers before the connection goes.
  // The reference is cleared, so a second Close does nothing.
  Gio()->g_dbus_connection_flush_sync(c, nullptr, nullptr);
  Gio()->g_dbus_connection_close_sync(c, nullptr, nullptr);
  Gio()->g_object_unref(c);
  c = nullptr;
}

// Also undoes a start that failed halfway, so each step checks whether its part exists. It does
// not answer waiting calls; QvStopSessionBus does that first, while the connection still works.
void EndService() {
  Service& s = sService;
  if (s.registration) Gio()->g_dbus_connection_unregister_object(s.connection, s.registration);
  s.registration = 0;
  Close(s.connection);
  if (s.node) Gio()->g_dbus_node_info_unref(s.node);
  s.node = nullptr;
  s.onCall = nullptr;
  s.name.clear();
  QvSetEventSource(nullptr);
  // Released only if acquired: the start may fail before it gets that far, or another thread may
  // have held the context.
  if (sContextOwned) Gio()->g_main_context_release(Gio()->g_main_context_default());
  sContextOwned = false;
  // What the worker still hands back (the closed connection's last events).
  Dispatch();
}

}  // namespace

QvBusStart QvServeSessionBus(const char* name, const char* path, const char* interfaceXml,
                             void (*onCall)(QvBusCallId, const QvBusCall&), std::string* error) {
  std::string why;
  if (sService.connection) {
    if (error) *error = "the bus is served already";
    return QvBusStart::kServing;
  }
  GDBusConnection* c = Connect(&why);
  if (!c) {
    if (error) *error = why;
    return QvBusStart::kNoBus;
  }
  const QvGioFunctions* g = Gio();
  Service& s = sService;
  s.connection = c;
  s.onCall = onCall;
  s.name = name;
  GError* gerror = nullptr;
  s.node = g->g_dbus_node_info_new_for_xml(interfaceXml, &gerror);
  // XML that parses but holds no interface leaves gerror null; TakeError copes with that.
  if (!s.node || !s.node->interfaces || !s.node->interfaces[0]) {
    if (error) *error = "the interface description does not read: " + TakeError(gerror);
    EndService();
    return QvBusStart::kNoBus;
  }
  // The object is registered before the name is requested, so whoever finds the name owned also
  // finds the object there.
  s.registration = g->g_dbus_connection_register_object(c, path, s.node->interfaces[0], &kVTable, nullptr, nullptr,
                                                        &gerror);
  if (!s.registration) {
    if (error) *error = "the object cannot be registered: " + TakeError(gerror);
    EndService();
    return QvBusStart::kNoBus;
  }
  // Not queued behind the owner: a second process hands its work over.
  GVariant* reply = CallBus(c, "RequestName",
                            Tuple({g->g_variant_new_string(name), g->g_variant_new_uint32(4 /* do not queue */)}), &why);
  guint32 result = 0;
  if (reply) {
    GVariant* child = g->g_variant_get_child_value(reply, 0);
    result = g->g_variant_get_uint32(child);
    g->g_variant_unref(child);
    g->g_variant_unref(reply);
  }
  // reply has been released by now and is only tested for null, to tell a refusal by the bus from
  // a call that failed.
  if (result != 1 && result != 4) {  // primary owner, or already
    if (error) *error = reply ? std::string("the name ") + name + " is owned by another process" : why;
    EndService();
    return reply ? QvBusStart::kNameTaken : QvBusStart::kNoBus;
  }
  // If another thread owns the context this is false, and Watch falls back to short slices; calls
  // are still served.
  sContextOwned = g->g_main_context_acquire(g->g_main_context_default());
  QvSetEventSource(Dispatch, Watch);
  return QvBusStart::kServing;
}

bool QvSessionBusServing() { return sService.connection != nullptr; }

int QvBusCallsWaiting() { return int(sService.waiting.size()); }

// The entry is erased before the reply goes out, so a second answer for the same id is passed
// over.
void QvBusAnswerCall(QvBusCallId id, const QvBusAnswer& answer) {
  auto it = sService.waiting.find(id);
  if (it == sService.waiting.end()) return;
  GDBusMethodInvocation* invocation = it->second;
  sService.waiting.erase(it);
  const QvGioFunctions* g = Gio();
  if (answer.failed) {
    const std::string name = answer.errorName.empty() ? "org.freedesktop.DBus.Error.Failed" : answer.errorName;
    // An error text that is not valid UTF-8 is replaced by a fixed one, so the caller still gets
    // its error.
    g->g_dbus_method_invocation_return_dbus_error(invocation, name.c_str(),
                                                  g->g_utf8_validate(answer.errorText.c_str(), -1, nullptr)
                                                      ? answer.errorText.c_str()
                                                      : "the work failed");
    return;
  }
  // The kinds reply with "()", "(s)" and "(bas)". The kind has to fit the output the interface XML
  // declares for the method.
  switch (answer.kind) {
    case QvBusAnswer::kNothing: g->g_dbus_method_invocation_return_value(invocation, nullptr); break;
    case QvBusAnswer::kText: g->g_dbus_method_invocation_return_value(invocation, Tuple({Text(answer.text)})); break;
    case QvBusAnswer::kFlagAndTexts:
      g->g_dbus_method_invocation_return_value(
          invocation, Tuple({g->g_variant_new_boolean(answer.flag), Texts(answer.texts, 0)}));
      break;
  }
}

void QvStopSessionBus() {
  if (sService.connection) {
    // Callers get an error at once instead of waiting for a reply that will not come.
    // QvBusAnswerCall removes each entry, which ends the loop.
    QvBusAnswer quit;
    quit.failed = true;
    quit.errorName = "org.freedesktop.DBus.Error.NoReply";
    quit.errorText = "the application quit before it answered";
    while (!sService.waiting.empty()) QvBusAnswerCall(sService.waiting.begin()->first, quit);
    std::string ignored;
    // The name is given back while the connection is still open; a failure is ignored, as closing
    // the connection frees the name too.
    GVariant* reply =
        CallBus(sService.connection, "ReleaseName", Tuple({Gio()->g_variant_new_string(sService.name.c_str())}), &ignored);
    if (reply) Gio()->g_variant_unref(reply);
    EndService();
  }
  if (sClient) Close(sClient);
}

// ---------------------------------------------------------------- calling

namespace {

GDBusConnection* Client(std::string* why) {
  // A failed connection is not remembered, so the next call tries again; a successful one is kept
  // until QvStopSessionBus.
  if (!sClient) sClient = Connect(why);
  return sClient;
}

}  // namespace

GDBusConnection* QvSessionBusClient(std::string* why) { return Client(why); }

bool QvSessionBusNameOwned(const char* name) {
  std::string why;
  GDBusConnection* c = Client(&why);
  if (!c) return false;
  // The question goes to the bus itself, so it does not start or disturb the owner.
  GVariant* reply = CallBus(c, "NameHasOwner", Tuple({Gio()->g_variant_new_string(name)}), nullptr);
  if (!reply) return false;
  GVariant* child = Gio()->g_variant_get_child_value(reply, 0);
  const bool owned = Gio()->g_variant_get_boolean(child);
  Gio()->g_variant_unref(child);
  Gio()->g_variant_unref(reply);
  return owned;
}

QvBusAnswer QvCallSessionBus(const char* name, const char* path, const char* interface, const QvBusCall& call,
                             int timeoutMs) {
  QvBusAnswer answer;
  std::string why;
  GDBusConnection* c = Client(&why);
  if (!c) {
    answer.failed = true;
    answer.errorName = "org.freedesktop.DBus.Error.Disconnected";
    answer.errorText = why;
    return answer;
  }
  const QvGioFunctions* g = Gio();
  std::vector<GVariant*> arguments;
  size_t next = 0;
  const std::string& s = call.signature;
  // Brackets are skipped. For "(sas)" with texts a, b, c, the "s" takes a and the "as" takes b and
  // c. An "s" with no text left gets an empty string.
  for (size_t i = 0; i < s.size(); ++i) {
    if (s.compare(i, 2, "as") == 0) {
      arguments.push_back(Texts(call.texts, next));
      next = call.texts.size();
      ++i;
    } else if (s[i] == 's') {
      arguments.push_back(Text(next < call.texts.size() ? call.texts[next] : std::string()));
      ++next;
    }
  }
  GError* error = nullptr;
  const GDBusCallFlags flags =
      call.interactive ? G_DBUS_CALL_FLAGS_ALLOW_INTERACTIVE_AUTHORIZATION : G_DBUS_CALL_FLAGS_NONE;
  // This blocks the thread without running Dispatch, so a process must not call its own served
  // name from here. G_MAXINT means no time limit to gio, whereas -1 would mean its default.
  GVariant* reply = g->g_dbus_connection_call_sync(c, name, path, interface, call.method.c_str(), Tuple(arguments),
                                                   nullptr, flags, timeoutMs < 0 ? G_MAXINT : timeoutMs, nullptr, &error);
  if (!reply) {
    answer.failed = true;
    // Only an error sent by the other side has a D-Bus name; for a local failure errorName stays
    // empty. Stripping removes the name gio puts before the message.
    if (gchar* remote = error ? g->g_dbus_error_get_remote_error(error) : nullptr) {
      answer.errorName = remote;
      g->g_free(remote);
      g->g_dbus_error_strip_remote_error(error);
    }
    answer.errorText = TakeError(error);
    return answer;
  }
  // Values of types ReadValues does not know are passed over; the answer still counts as
  // successful.
  ReadValues(reply, &answer, nullptr);
  g->g_variant_unref(reply);
  return answer;
}
