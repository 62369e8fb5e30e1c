/*
 * Shows a file or folder chooser through the desktop portal on the session bus and turns the
 * answer into a local path. QvPortalChooseFile subscribes to the signals, makes the call, then
 * pumps the main context until a handler marks the Waiting record. That record lives on its stack
 * and the handlers get a bare pointer to it, so both subscriptions must end before the function
 * returns.
 */
#include "toolbox/DesktopPortal.h"

#include <cstdio>
#include <cstring>

#include "toolbox/Events.h"
#include "toolbox/GioLibrary.h"

namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kFileChooser = "org.freedesktop.portal.FileChooser";
// The call itself is answered at once (the portal is started for it when it
// does not run); a portal that does not answer within this is none.
constexpr int kCallTimeoutMs = 30000;

// What the signals of one request bring.
struct Waiting {
  bool answered = false;
  bool vanished = false;  // the portal left the bus before it answered
  guint32 response = 2;
  std::string path;
  std::string why;
};

void OnResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                gpointer data) {
  Waiting* w = static_cast<Waiting*>(data);
  const QvGioFunctions& g = QvGio();
  w->answered = true;
  // g_variant_get needs a format that matches the value, so the type is checked before unpacking.
  if (std::strcmp(g.g_variant_get_type_string(parameters), "(ua{sv})") != 0) {
    w->why = "the portal's answer is not of the form it should have";
    return;
  }
  GVariant* results = nullptr;
  // The "@" hands over a new reference to the dictionary, released at the end of this function.
  g.g_variant_get(parameters, "(u@a{sv})", &w->response, &results);
  if (w->response == 0) {
    if (GVariant* uris = g.g_variant_lookup_value(results, "uris", G_VARIANT_TYPE_STRING_ARRAY)) {
      gsize n = 0;
      const gchar** list = g.g_variant_get_strv(uris, &n);
      // Only the first URI is used. Testing n first keeps list[0], a null pointer in an empty
      // list, from being converted.
      if (n == 0 || !QvLocalPathOfUri(list[0], &w->path, &w->why)) w->path.clear();
      if (n == 0) w->why = "the chooser gave no file";
      // The array alone is freed: its strings belong to uris, which must stay referenced until the
      // path has been taken.
      g.g_free(list);
      g.g_variant_unref(uris);
    } else {
      w->why = "the chooser gave no file";
    }
  }
  g.g_variant_unref(results);
}

void OnOwnerChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                    gpointer data) {
  const QvGioFunctions& g = QvGio();
  if (std::strcmp(g.g_variant_get_type_string(parameters), "(sss)") != 0) return;
  const gchar *name = nullptr, *before = nullptr, *after = nullptr;
  g.g_variant_get(parameters, "(&s&s&s)", &name, &before, &after);
  // The three strings are the name, its old owner and its new owner. An empty new owner means that
  // nobody holds the name any more; a mere change of owner does not end the wait.
  if (after && !*after) static_cast<Waiting*>(data)->vanished = true;
}

}  // namespace

bool QvLocalPathOfUri(const char* uri, std::string* path, std::string* why) {
  const QvGioFunctions& g = QvGio();
  GError* error = nullptr;
  gchar* host = nullptr;
  gchar* file = g.g_filename_from_uri(uri, &host, &error);
  const bool local = !host || !*host || std::strcmp(host, "localhost") == 0;
  if (file && local) *path = file;
  else if (file) *why = std::string("the chooser gave a file on another computer (") + host + ")";
  else *why = error && error->message ? error->message : "the chooser gave no file";
  if (error) g.g_error_free(error);
  g.g_free(host);
  g.g_free(file);
  return file && local;
}

namespace {

bool Utf8(const std::string& text) {
  // D-Bus strings must be valid UTF-8, and c_str() would end early at an embedded zero byte.
  return QvGio().g_utf8_validate(text.data(), gssize(text.size()), nullptr) &&
         !std::memchr(text.data(), 0, text.size());
}

// A filter as the portal takes it: (sa(us)), each pattern a glob (0).
GVariant* FilterValue(const QvPortalFilter& f) {
  const QvGioFunctions& g = QvGio();
  GVariantBuilder globs;
  g.g_variant_builder_init(&globs, reinterpret_cast<const GVariantType*>("a(us)"));
  // A glob that cannot be sent is skipped and an unusable name becomes empty, so the filter itself
  // still goes out.
  for (const std::string& glob : f.globs)
    if (Utf8(glob)) g.g_variant_builder_add(&globs, "(us)", guint32(0), glob.c_str());
  return g.g_variant_new("(s@a(us))", Utf8(f.name) ? f.name.c_str() : "", g.g_variant_builder_end(&globs));
}

// The result is a floating value, which the g_variant_new call in QvPortalChooseFile takes over;
// it needs no unref here.
GVariant* Options(const QvPortalRequest& r, const std::string& token) {
  const QvGioFunctions& g = QvGio();
  GVariantBuilder options;
  g.g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g.g_variant_builder_add(&options, "{sv}", "handle_token", g.g_variant_new_string(token.c_str()));
  g.g_variant_builder_add(&options, "{sv}", "modal", g.g_variant_new_boolean(TRUE));
  if (r.kind == QvPortalRequest::kOpenFolder)
    g.g_variant_builder_add(&options, "{sv}", "directory", g.g_variant_new_boolean(TRUE));
  if (r.kind == QvPortalRequest::kSaveFile && !r.currentName.empty() && Utf8(r.currentName))
    g.g_variant_builder_add(&options, "{sv}", "current_name", g.g_variant_new_string(r.currentName.c_str()));
  // The folder goes as a byte string, since a Unix path need not be UTF-8; only an embedded zero
  // byte rules it out.
  if (!r.currentFolder.empty() && !std::memchr(r.currentFolder.data(), 0, r.currentFolder.size()))
    g.g_variant_builder_add(&options, "{sv}", "current_folder", g.g_variant_new_bytestring(r.currentFolder.c_str()));
  if (!r.filters.empty()) {
    GVariantBuilder list;
    g.g_variant_builder_init(&list, reinterpret_cast<const GVariantType*>("a(sa(us))"));
    for (const QvPortalFilter& f : r.filters) g.g_variant_builder_add(&list, "@(sa(us))", FilterValue(f));
    g.g_variant_builder_add(&options, "{sv}", "filters", g.g_variant_builder_end(&list));
    // Built a second time because the list has already consumed the first value.
    g.g_variant_builder_add(&options, "{sv}", "current_filter", FilterValue(r.filters[0]));
  }
  return g.g_variant_builder_end(&options);
}

// The path of the request object the portal makes for this token: the
// caller's unique name without its ':' and with '_' for '.'.
std::string RequestPath(GDBusConnection* c, const std::string& token) {
  // For example, ":1.42" with token "quorvel1" gives
  // /org/freedesktop/portal/desktop/request/1_42/quorvel1.
  std::string sender = QvGio().g_dbus_connection_get_unique_name(c);
  if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
  for (char& ch : sender)
    if (ch == '.') ch = '_';
  return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

guint ListenForResponse(GDBusConnection* c, const std::string& path, Waiting* w) {
  return QvGio().g_dbus_connection_signal_subscribe(c, nullptr, "org.freedesktop.portal.Request", "Response",
                                                     path.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE, OnResponse, w,
                                                     nullptr);
}

// What the bus brought, taken without waiting.
void TakeWhatCame() {
  // FALSE makes each turn return at once when nothing is ready; the limit of 64 lets the caller go
  // on even if sources stay busy.
  for (int i = 0; i < 64 && QvGio().g_main_context_iteration(nullptr, FALSE); ++i) {
  }
}

// Numbers the tokens, so that successive requests get different object paths.
int gRequests = 0;

}  // namespace

QvPortalAnswer QvPortalChooseFile(const QvPortalRequest& request, std::string* nativePath, std::string* why) {
  std::string reason;
  GDBusConnection* c = QvSessionBusClient(&reason);
  if (!c) {
    if (why) *why = reason;
    return QvPortalAnswer::kUnavailable;
  }
  const QvGioFunctions& g = QvGio();
  const std::string token = "quorvel" + std::to_string(++gRequests);
  std::string path = RequestPath(c, token);
  Waiting w;
  // Subscribed before the call, because the answer could otherwise arrive before anyone listens
  // for it.
  guint response = ListenForResponse(c, path, &w);
  const guint owner = g.g_dbus_connection_signal_subscribe(c, "org.freedesktop.DBus", "org.freedesktop.DBus",
                                                           "NameOwnerChanged", "/org/freedesktop/DBus", kPortalName,
                                                           G_DBUS_SIGNAL_FLAGS_NONE, OnOwnerChanged, &w, nullptr);
  char parent[32] = "";
  // The window id is written in hex: 0x3a00007 gives "x11:3a00007". With no id the string stays
  // empty, which means no parent window.
  if (request.parentX11 != 0) std::snprintf(parent, sizeof parent, "x11:%lx", request.parentX11);
  GError* error = nullptr;
  // The reply only names the request object; the user's choice comes later as a Response signal.
  GVariant* reply = g.g_dbus_connection_call_sync(
      c, kPortalName, kPortalPath, kFileChooser, request.kind == QvPortalRequest::kSaveFile ? "SaveFile" : "OpenFile",
      g.g_variant_new("(ss@a{sv})", parent, Utf8(request.title) ? request.title.c_str() : "", Options(request, token)),
      nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
  if (!reply) {
    reason = error && error->message ? error->message : "the portal did not answer";
    if (error) g.g_error_free(error);
  } else {
    // An older portal may use a path of its own: the answer comes there.
    const gchar* handle = nullptr;
    if (std::strcmp(g.g_variant_get_type_string(reply), "(o)") == 0) g.g_variant_get(reply, "(&o)", &handle);
    // The handle is borrowed from the reply, so it is copied into path before the reply is
    // released.
    if (handle && path != handle) {
      g.g_dbus_connection_signal_unsubscribe(c, response);
      path = handle;
      response = ListenForResponse(c, path, &w);
    }
    g.g_variant_unref(reply);
    // The chooser is modal: the program's own events wait, dropped.
    for (;;) {
      // The loop has no time limit, as the user may take as long as they like; only an answer or
      // the portal's leaving the bus ends it.
      TakeWhatCame();
      if (w.answered || w.vanished) break;
      EventRecord e;
      WaitNextEvent(kQvModalEventMask, &e, 2, nullptr);
    }
  }
  // Reached after a failed call too, so neither handler can outlive w.
  g.g_dbus_connection_signal_unsubscribe(c, response);
  g.g_dbus_connection_signal_unsubscribe(c, owner);
  // 1 is Cancel; 2 is the chooser closed another way (Escape, its close
  // box), which the user meant as a cancel too.
  if (reply && w.answered && w.response != 0) return QvPortalAnswer::kCancelled;
  // An answer counts even if the portal left the bus right after it. Success without a usable path
  // falls through to kUnavailable, and nativePath is left untouched.
  if (reply && w.answered && w.response == 0 && !w.path.empty()) {
    *nativePath = w.path;
    return QvPortalAnswer::kChosen;
  }
  // The most specific reason wins; after a failed call, reason already holds the error text.
  if (reply) reason = !w.why.empty() ? w.why : w.vanished ? "the portal left the bus" : "the chooser could not be shown";
  if (why) *why = reason;
  return QvPortalAnswer::kUnavailable;
}
