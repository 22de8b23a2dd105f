#include "platform/portal_colour_picker.hpp"

#include <atomic>
#include <optional>
#include <utility>
#include <vector>

namespace albora {
namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kScreenshot = "org.freedesktop.portal.Screenshot";
constexpr const char* kRequest = "org.freedesktop.portal.Request";

ColourSample stopped(const std::string& why) { return {std::nullopt, kColourSamplerStoppedText + why}; }

// The request object the portal will use for our token: the caller's unique name without
// its colon, dots as underscores. Known before the call, so the answer cannot slip past.
std::string request_path(GDBusConnection* bus, const std::string& token) {
  std::string sender = g_dbus_connection_get_unique_name(bus) ? g_dbus_connection_get_unique_name(bus) : "";
  if (!sender.empty() && sender.front() == ':') sender.erase(0, 1);
  for (char& c : sender)
    if (c == '.') c = '_';
  return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

struct Wait {
  GMainContext* context;
  // The request object answers come from: the one our token names until the portal says
  // otherwise. Answers on other paths are kept a while, in case the portal names one of them.
  std::string handle;
  std::vector<std::pair<std::string, GVariant*>> others;
  std::optional<ColourSample> answer;
  GVariant* call_reply = nullptr;
  GError* call_error = nullptr;
  bool call_done = false;
  bool timed_out = false;
};

void decode(Wait* wait, GVariant* parameters) {
  guint32 code = 2;
  GVariant* results = nullptr;
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) {
    wait->answer = stopped("the desktop portal sent an answer of the wrong form");
    return;
  }
  g_variant_get(parameters, "(u@a{sv})", &code, &results);
  if (code == 1) {
    wait->answer = ColourSample{std::nullopt, kColourSamplingCancelledText};
  } else if (code != 0) {
    wait->answer = stopped("the desktop portal ended the request");
  } else {
    double r = 0, g = 0, b = 0;
    if (g_variant_lookup(results, "color", "(ddd)", &r, &g, &b))
      wait->answer = ColourSample{ScreenColour{r, g, b}, {}};
    else
      wait->answer = stopped("the desktop portal sent no colour");
  }
  g_variant_unref(results);
}

constexpr std::size_t kOtherAnswersKept = 16;

void on_response(GDBusConnection*, const char*, const char* path, const char*, const char*, GVariant* parameters,
                 gpointer data) {
  auto* wait = static_cast<Wait*>(data);
  if (wait->answer) return;
  if (wait->handle == path) {
    decode(wait, parameters);
  } else if (wait->others.size() < kOtherAnswersKept) {
    wait->others.emplace_back(path, g_variant_ref(parameters));
  }
}

gboolean on_timeout(gpointer data) {
  static_cast<Wait*>(data)->timed_out = true;
  return G_SOURCE_REMOVE;
}

// Runs the private context until `done` holds or the time is up.
template <class Done>
bool iterate_until(Wait& wait, int timeout_ms, Done done) {
  wait.timed_out = false;
  GSource* timer = g_timeout_source_new(static_cast<guint>(timeout_ms));
  g_source_set_callback(timer, on_timeout, &wait, nullptr);
  g_source_attach(timer, wait.context);
  while (!done() && !wait.timed_out) g_main_context_iteration(wait.context, TRUE);
  g_source_destroy(timer);
  g_source_unref(timer);
  return done();
}

void close_request(GDBusConnection* bus, const std::string& handle) {
  // No reply is awaited: the portal ends the request without a Response either way.
  g_dbus_connection_call(bus, kPortalName, handle.c_str(), kRequest, "Close", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE,
                         -1, nullptr, nullptr, nullptr);
}

}  // namespace

// The pick's side of a PortalPickCancel, for as long as the pick runs.
class PortalPickInProgress {
 public:
  PortalPickInProgress(PortalPickCancel* cancel, GDBusConnection* bus, GMainContext* context) : cancel_(cancel) {
    if (!cancel_) return;
    std::lock_guard lock(cancel_->mutex_);
    cancel_->bus_ = bus;
    cancel_->context_ = context;
    cancel_->handle_.clear();
    cancel_->active_ = true;
    cancel_->cancelled_ = false;
  }
  ~PortalPickInProgress() { finish(); }
  // Before the pick's loop goes: a cancel from now on finds nothing to wake.
  void finish() {
    if (!cancel_) return;
    std::lock_guard lock(cancel_->mutex_);
    cancel_->active_ = false;
    cancel_->bus_ = nullptr;
    cancel_->context_ = nullptr;
  }
  // The portal named its request object; a cancel that came before it closes it now.
  void request_is(const std::string& handle) {
    if (!cancel_) return;
    std::lock_guard lock(cancel_->mutex_);
    cancel_->handle_ = handle;
    if (cancel_->cancelled_) close_request(cancel_->bus_, handle);
  }
  bool cancelled() {
    if (!cancel_) return false;
    std::lock_guard lock(cancel_->mutex_);
    return cancel_->cancelled_;
  }

 private:
  PortalPickCancel* cancel_;
};

void PortalPickCancel::cancel() {
  std::lock_guard lock(mutex_);
  if (!active_ || cancelled_) return;
  cancelled_ = true;
  if (!handle_.empty()) close_request(bus_, handle_);
  g_main_context_wakeup(context_);
}

bool portal_offers_pick_color(GDBusConnection* bus, int timeout_ms) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(bus, kPortalName, kPortalPath, "org.freedesktop.DBus.Properties", "Get",
                                                g_variant_new("(ss)", kScreenshot, "version"), G_VARIANT_TYPE("(v)"),
                                                G_DBUS_CALL_FLAGS_NONE, timeout_ms, nullptr, &error);
  if (!reply) {
    g_error_free(error);
    return false;
  }
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  const bool offers = g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32) && g_variant_get_uint32(value) >= 2;
  g_variant_unref(value);
  g_variant_unref(reply);
  return offers;
}

ColourSample portal_pick_color(GDBusConnection* bus, const std::string& parent_window, PortalWaits waits,
                               PortalPickCancel* cancel) {
  static std::atomic<unsigned> counter{0};
  const std::string token = "albora_colour" + std::to_string(++counter);
  Wait wait{g_main_context_new(), request_path(bus, token), {}, {}};
  g_main_context_push_thread_default(wait.context);
  PortalPickInProgress in_progress(cancel, bus, wait.context);
  // Subscribed before the call: the portal may answer before its reply to the call arrives.
  // Every request path: a portal that picks its own path may answer before we learn it.
  guint subscription = g_dbus_connection_signal_subscribe(bus, nullptr, kRequest, "Response", nullptr, nullptr,
                                                          G_DBUS_SIGNAL_FLAGS_NONE, on_response, &wait, nullptr);

  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  g_dbus_connection_call(
      bus, kPortalName, kPortalPath, kScreenshot, "PickColor",
      g_variant_new("(sa{sv})", parent_window.c_str(), &options), G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE,
      waits.call_ms, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        auto* wait = static_cast<Wait*>(data);
        wait->call_reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &wait->call_error);
        wait->call_done = true;
      },
      &wait);

  ColourSample sample;
  // The call's own time-out ends it; this wait only needs to outlast it.
  iterate_until(wait, waits.call_ms + 1'000, [&] { return wait.call_done; });
  if (!wait.call_done) {
    sample = stopped("the desktop portal did not answer");
  } else if (!wait.call_reply) {
    sample = stopped(wait.call_error ? wait.call_error->message : "the desktop portal refused the request");
  } else {
    const char* handle = nullptr;
    g_variant_get(wait.call_reply, "(&o)", &handle);
    // Portals older than the request-token convention choose their own path: follow it.
    if (handle && wait.handle != handle && !wait.answer) {
      wait.handle = handle;
      for (const auto& [path, parameters] : wait.others)
        if (path == wait.handle && !wait.answer) decode(&wait, parameters);
    }
    in_progress.request_is(wait.handle);
    // A closed request is answered by nobody: the cancel itself ends the wait.
    if (iterate_until(wait, waits.answer_ms, [&] { return wait.answer.has_value() || in_progress.cancelled(); }))
      sample = wait.answer ? *wait.answer : ColourSample{std::nullopt, kColourSamplingCancelledText};
    else
      sample = stopped("the desktop portal did not answer");
  }
  in_progress.finish();
  if (wait.call_reply) g_variant_unref(wait.call_reply);
  if (wait.call_error) g_error_free(wait.call_error);
  g_dbus_connection_signal_unsubscribe(bus, subscription);
  // Anything already queued for this wait is handled while it still exists.
  while (g_main_context_iteration(wait.context, FALSE)) {
  }
  for (auto& other : wait.others) g_variant_unref(other.second);
  g_main_context_pop_thread_default(wait.context);
  g_main_context_unref(wait.context);
  return sample;
}

}  // namespace albora
