// GLib's gio, loaded when the session bus is first used (LazyLibrary.h): a
// run that never serves or calls the bus (an unattended run) never maps it.
#pragma once

#include <gio/gio.h>

#include <string>

#include "toolbox/LazyLibrary.h"

#define QV_GIO_FUNCTIONS(X)                                                                                        \
  X(g_dbus_node_info_new_for_xml) X(g_dbus_node_info_unref) X(g_dbus_connection_new_for_address_sync)              \
  X(g_dbus_connection_register_object) X(g_dbus_connection_unregister_object) X(g_dbus_connection_call_sync)       \
  X(g_dbus_connection_flush_sync) X(g_dbus_connection_close_sync) X(g_dbus_method_invocation_return_value)         \
  X(g_dbus_method_invocation_return_dbus_error) X(g_dbus_error_get_remote_error) X(g_dbus_error_strip_remote_error) \
  X(g_variant_new_string) X(g_variant_new_boolean) X(g_variant_new_strv) X(g_variant_new_tuple)                    \
  X(g_variant_new_uint32) X(g_variant_get_type_string) X(g_variant_n_children) X(g_variant_get_child_value)        \
  X(g_variant_get_string) X(g_variant_get_strv) X(g_variant_get_boolean) X(g_variant_get_uint32)                   \
  X(g_variant_unref) X(g_main_context_iteration) X(g_object_unref) X(g_error_free) X(g_free) X(g_utf8_validate)     \
  X(g_dbus_connection_signal_subscribe) X(g_dbus_connection_signal_unsubscribe)                                   \
  X(g_dbus_connection_get_unique_name) X(g_variant_builder_init) X(g_variant_builder_add)                          \
  X(g_variant_builder_end) X(g_variant_new) X(g_variant_get) X(g_variant_lookup_value) X(g_variant_new_bytestring) \
  X(g_filename_from_uri) X(g_strfreev) X(g_main_context_default) X(g_main_context_acquire)                        \
  X(g_main_context_release) X(g_main_context_prepare) X(g_main_context_query)                         \
  X(g_dbus_method_invocation_get_message) X(g_dbus_message_get_flags)

struct QvGioFunctions {
  QV_GIO_FUNCTIONS(QV_LAZY_POINTER)
};

// The library's functions, loading it at the first call; the program ends
// with a message when it cannot be loaded.
const QvGioFunctions& QvGio();
// Loads the library: false, with a message on standard error, when it
// cannot be loaded.
bool QvGioAvailable();

// The session bus connection of the calls to other programs (SessionBus.cpp),
// made at its first use; null (and why) without a session bus.
GDBusConnection* QvSessionBusClient(std::string* why);
