// The desktop portal's colour picker against a stand-in portal on the test's own session bus
// (a dbus-daemon started here): a colour, a cancel, an ended request, no answer at all, and
// the user giving up while the portal's picker is up.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>
#include <string>
#include <thread>

#include <gio/gio.h>
#include <gtest/gtest.h>

#include "platform/portal_colour_picker.hpp"
#include "styling/screen_colour_text.hpp"

namespace albora {
namespace {

// A private session bus: dbus-daemon with a session configuration that starts no services (a
// desktop portal installed on the machine must not answer in place of the stand-in), gone at
// the end of the test.
class TestBus {
 public:
  TestBus() {
    config_ = std::filesystem::temp_directory_path() / ("albora-bus-" + std::to_string(::getpid()) + ".conf");
    std::ofstream(config_) << R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
    const std::string config_arg = "--config-file=" + config_.string();
    const char* argv[] = {"dbus-daemon", config_arg.c_str(), "--nofork", "--print-address=1", nullptr};
    GError* error = nullptr;
    int out = -1;
    if (!g_spawn_async_with_pipes(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                                  &pid_, nullptr, &out, nullptr, &error)) {
      failure_ = error->message;
      g_error_free(error);
      return;
    }
    // The daemon prints its address once it listens.
    std::string line;
    char c = 0;
    while (::read(out, &c, 1) == 1 && c != '\n') line += c;
    ::close(out);
    address_ = line;
    if (address_.empty()) failure_ = "dbus-daemon printed no address";
  }
  ~TestBus() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
      g_spawn_close_pid(pid_);
    }
    std::error_code ignored;
    std::filesystem::remove(config_, ignored);
  }
  const std::string& failure() const { return failure_; }

  GDBusConnection* connect() const {
    GError* error = nullptr;
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!bus) {
      ADD_FAILURE() << error->message;
      g_error_free(error);
    }
    return bus;
  }

 private:
  std::filesystem::path config_;
  GPid pid_ = 0;
  std::string address_;
  std::string failure_;
};

// How the stand-in answers a PickColor.
enum class Answer {
  Colour,       // Response 0 with the colour, after the call's reply
  ColourFirst,  // the same, sent before the call's reply
  OwnPath,      // a portal that ignores the token and answers on a path of its own
  Cancel,       // Response 1
  Ended,        // Response 2
  NoColour,     // Response 0 without a colour
  WrongForm,    // Response 0 with a colour that is not three doubles
  Nothing,      // a request that is never answered
  NothingOwnPath,  // the same, on a path of the portal's own
};

constexpr const char* kPortalXml = R"(
<node>
  <interface name="org.freedesktop.portal.Screenshot">
    <method name="PickColor">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <property name="version" type="u" access="read"/>
  </interface>
</node>)";

constexpr const char* kRequestXml = R"(
<node>
  <interface name="org.freedesktop.portal.Request">
    <method name="Close"/>
  </interface>
</node>)";

// The portal, on its own connection and thread, owning org.freedesktop.portal.Desktop.
class StandInPortal {
 public:
  StandInPortal(const TestBus& bus, guint32 version) : version_(version) {
    thread_ = std::thread([this, &bus] { run(bus); });
    std::unique_lock lock(mutex_);
    ready_cv_.wait(lock, [this] { return ready_; });
  }
  ~StandInPortal() {
    g_main_loop_quit(loop_);
    thread_.join();
  }

  void answer_with(Answer answer, ScreenColour colour = {}) {
    std::lock_guard lock(mutex_);
    answer_ = answer;
    colour_ = colour;
  }
  std::string last_parent() {
    std::lock_guard lock(mutex_);
    return parent_;
  }
  // The request path of the next PickColor, once it came.
  std::string wait_for_request() {
    std::unique_lock lock(mutex_);
    ready_cv_.wait_for(lock, std::chrono::seconds(30), [this] { return !request_.empty(); });
    return request_;
  }
  void forget_request() {
    std::lock_guard lock(mutex_);
    request_.clear();
  }
  // The request paths closed so far, once there are `count` of them (or after a long wait).
  std::vector<std::string> wait_for_closes(std::size_t count) {
    std::unique_lock lock(mutex_);
    ready_cv_.wait_for(lock, std::chrono::seconds(30), [&] { return closed_.size() >= count; });
    return closed_;
  }

 private:
  void run(const TestBus& bus) {
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    loop_ = g_main_loop_new(context, FALSE);
    connection_ = bus.connect();
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kPortalXml, nullptr);
    request_node_ = g_dbus_node_info_new_for_xml(kRequestXml, nullptr);
    static const GDBusInterfaceVTable vtable = {
        +[](GDBusConnection*, const char* sender, const char*, const char*, const char*, GVariant* parameters,
            GDBusMethodInvocation* invocation, gpointer data) {
          static_cast<StandInPortal*>(data)->pick_color(sender, parameters, invocation);
        },
        +[](GDBusConnection*, const char*, const char*, const char*, const char*, GError**, gpointer data) -> GVariant* {
          return g_variant_new_uint32(static_cast<StandInPortal*>(data)->version_);
        },
        nullptr,
        {}};
    g_dbus_connection_register_object(connection_, "/org/freedesktop/portal/desktop", node->interfaces[0], &vtable,
                                      this, nullptr, nullptr);
    GVariant* owned = g_dbus_connection_call_sync(
        connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
        nullptr);
    if (owned) g_variant_unref(owned);
    {
      std::lock_guard lock(mutex_);
      ready_ = true;
    }
    ready_cv_.notify_all();
    g_main_loop_run(loop_);
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
    g_dbus_node_info_unref(node);
    g_dbus_node_info_unref(request_node_);
    g_main_loop_unref(loop_);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  void pick_color(const char* sender, GVariant* parameters, GDBusMethodInvocation* invocation) {
    const char* parent = nullptr;
    GVariant* options = nullptr;
    g_variant_get(parameters, "(&s@a{sv})", &parent, &options);
    const char* token = "none";
    g_variant_lookup(options, "handle_token", "&s", &token);
    std::string who = sender + 1;  // without the colon
    for (char& c : who)
      if (c == '.') c = '_';
    std::string path = "/org/freedesktop/portal/desktop/request/" + who + "/" + token;
    g_variant_unref(options);

    Answer answer;
    ScreenColour colour;
    {
      std::lock_guard lock(mutex_);
      parent_ = parent;
      answer = answer_;
      colour = colour_;
    }
    if (answer == Answer::OwnPath || answer == Answer::NothingOwnPath) path = "/org/freedesktop/portal/desktop/request/own/42";
    export_request(path);

    GVariantBuilder results;
    g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
    guint32 code = 0;
    if (answer == Answer::Cancel) code = 1;
    if (answer == Answer::Ended) code = 2;
    if (answer == Answer::Colour || answer == Answer::ColourFirst || answer == Answer::OwnPath)
      g_variant_builder_add(&results, "{sv}", "color", g_variant_new("(ddd)", colour.red, colour.green, colour.blue));
    if (answer == Answer::WrongForm) g_variant_builder_add(&results, "{sv}", "color", g_variant_new_string("#ff0000"));
    GVariant* response = g_variant_new("(ua{sv})", code, &results);
    g_variant_ref_sink(response);

    auto respond = [&] {
      g_dbus_connection_emit_signal(connection_, sender, path.c_str(), "org.freedesktop.portal.Request", "Response",
                                    response, nullptr);
    };
    if (answer == Answer::ColourFirst) respond();
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", path.c_str()));
    if (answer != Answer::ColourFirst && answer != Answer::Nothing && answer != Answer::NothingOwnPath) respond();
    g_variant_unref(response);
    {
      std::lock_guard lock(mutex_);
      request_ = path;
    }
    ready_cv_.notify_all();
  }

  // The request object, which the client may Close; closed, it is gone (as a portal's is).
  void export_request(const std::string& path) {
    static const GDBusInterfaceVTable vtable = {
        +[](GDBusConnection*, const char*, const char* object, const char*, const char*, GVariant*,
            GDBusMethodInvocation* invocation, gpointer data) {
          static_cast<StandInPortal*>(data)->closed(object);
          g_dbus_method_invocation_return_value(invocation, nullptr);
        },
        nullptr,
        nullptr,
        {}};
    std::lock_guard lock(mutex_);
    if (requests_.count(path)) return;
    requests_[path] = g_dbus_connection_register_object(connection_, path.c_str(), request_node_->interfaces[0],
                                                        &vtable, this, nullptr, nullptr);
  }
  void closed(const char* path) {
    {
      std::lock_guard lock(mutex_);
      closed_.emplace_back(path);
      if (auto found = requests_.find(path); found != requests_.end()) {
        g_dbus_connection_unregister_object(connection_, found->second);
        requests_.erase(found);
      }
    }
    ready_cv_.notify_all();
  }

  guint32 version_;
  std::thread thread_;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* connection_ = nullptr;
  std::mutex mutex_;
  std::condition_variable ready_cv_;
  bool ready_ = false;
  Answer answer_ = Answer::Colour;
  ScreenColour colour_;
  std::string parent_;
  GDBusNodeInfo* request_node_ = nullptr;
  std::map<std::string, guint> requests_;
  std::string request_;
  std::vector<std::string> closed_;
};

class PortalColour : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!bus_.failure().empty()) GTEST_SKIP() << "no dbus-daemon: " << bus_.failure();
    client_ = bus_.connect();
    ASSERT_NE(client_, nullptr);
  }
  void TearDown() override {
    if (client_) g_object_unref(client_);
  }

  // What the command gives the interface for this sample.
  static std::string shown(const ColourSample& sample) {
    return sample.colour ? screen_colour_text(*sample.colour) : "error: " + sample.error;
  }

  TestBus bus_;
  GDBusConnection* client_ = nullptr;
};

TEST_F(PortalColour, EachAnswerOfThePortalGivesItsResult) {
  StandInPortal portal(bus_, 2);
  ASSERT_TRUE(portal_offers_pick_color(client_));
  const std::string stopped = "error: The screen colour sampler stopped unexpectedly: ";
  struct Case {
    const char* name;
    Answer answer;
    ScreenColour colour;
    std::string expected;
  };
  const Case cases[] = {
      {"a colour, halves rounded up", Answer::Colour, {0.5, 1.0, 0.0}, "#80ff00"},
      {"wide gamut lands on the sRGB edge", Answer::Colour, {1.2, -0.3, 0.2}, "#ff0033"},
      {"an answer before the call's reply", Answer::ColourFirst, {1, 1, 1}, "#ffffff"},
      {"a portal choosing its own request path", Answer::OwnPath, {0, 0, 1}, "#0000ff"},
      {"the user cancelled", Answer::Cancel, {}, "error: Colour sampling was cancelled"},
      {"the portal ended the request", Answer::Ended, {}, stopped + "the desktop portal ended the request"},
      {"success without a colour", Answer::NoColour, {}, stopped + "the desktop portal sent no colour"},
      {"a colour of another form", Answer::WrongForm, {}, stopped + "the desktop portal sent no colour"},
      {"no answer at all", Answer::Nothing, {}, stopped + "the desktop portal did not answer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    portal.answer_with(c.answer, c.colour);
    // Waits long enough for any answer on a busy machine; the silent portal is given up sooner.
    const PortalWaits waits{10'000, c.answer == Answer::Nothing ? 300 : 10'000};
    EXPECT_EQ(shown(portal_pick_color(client_, "x11:1e00007", waits)), c.expected);
    EXPECT_EQ(portal.last_parent(), "x11:1e00007");
  }
}

// The user gave up while the portal's picker was up: the request is closed, so the picker goes,
// and the pick ends as cancelled at once rather than waiting for an answer that never comes.
TEST_F(PortalColour, GivingUpClosesThePortalRequest) {
  StandInPortal portal(bus_, 2);
  struct Case {
    const char* name;
    Answer answer;
  };
  const Case cases[] = {
      {"the request path the token names", Answer::Nothing},
      {"a path of the portal's own", Answer::NothingOwnPath},
  };
  std::size_t closes = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    portal.answer_with(c.answer);
    PortalPickCancel cancel;
    std::string asked;
    std::thread user([&] {
      asked = portal.wait_for_request();
      cancel.cancel();
    });
    // Left to itself the pick would wait a minute and end as unanswered.
    const ColourSample sample = portal_pick_color(client_, "", {10'000, 60'000}, &cancel);
    user.join();
    EXPECT_EQ(shown(sample), "error: Colour sampling was cancelled");
    const std::vector<std::string> closed = portal.wait_for_closes(++closes);
    ASSERT_EQ(closed.size(), closes);
    EXPECT_EQ(closed.back(), asked);
    portal.forget_request();
  }

  // A cancel with no pick in progress touches nothing, and spoils no later pick.
  PortalPickCancel idle;
  idle.cancel();
  portal.answer_with(Answer::Colour, {0, 0, 1});
  EXPECT_EQ(shown(portal_pick_color(client_, "", {10'000, 10'000}, &idle)), "#0000ff");
  portal.forget_request();
  EXPECT_EQ(portal.wait_for_closes(closes).size(), closes);
}

TEST_F(PortalColour, OnlyAPortalOfferingPickColorCounts) {
  EXPECT_FALSE(portal_offers_pick_color(client_));  // nobody owns the name
  {
    StandInPortal old_portal(bus_, 1);  // Screenshot without PickColor
    EXPECT_FALSE(portal_offers_pick_color(client_));
  }
  StandInPortal portal(bus_, 2);
  EXPECT_TRUE(portal_offers_pick_color(client_));
}

}  // namespace
}  // namespace albora
