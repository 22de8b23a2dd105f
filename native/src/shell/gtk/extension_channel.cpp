#include "shell/gtk/extension_channel.hpp"

#include <gio/gunixfdlist.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "shell/call_runner.hpp"
#include "shell/gtk/application.hpp"
#include "shell/guarded.hpp"
#include "shell/ipc_call.hpp"
#include "shell/origin_rules.hpp"
#include "shell/webext/channel_wire.hpp"
#include "shell/webext/record_socket.hpp"

namespace albora {
namespace {

// Where a reply goes: the reply parameters and the sealed file of its bytes (none when empty).
using Respond = std::function<void(GVariant* parameters, UniqueFd bytes)>;

void send_reply(const Respond& respond, ReplyKind kind, const std::string& text, const Bytes* bytes = nullptr) {
  UniqueFd file_fd;
  std::uint64_t size = 0;
  if (bytes && !bytes->empty()) {
    SealedFile file = seal_bytes(bytes->data(), bytes->size());
    if (!file.fd) {
      send_reply(respond, ReplyKind::Error, "the reply could not be delivered: " + file.error);
      return;
    }
    size = bytes->size();
    file_fd = std::move(file.fd);
  }
  respond(reply_parameters(kind, text, size), std::move(file_fd));
}

void send_reply(const Respond& respond, Reply& reply) {
  if (reply.is_error()) {
    send_reply(respond, ReplyKind::Error, reply.error());
  } else if (reply.is_bytes()) {
    send_reply(respond, ReplyKind::Bytes, {}, &reply.bytes());
  } else if (reply.is_sealed_bytes()) {
    // Written once by the command; the file itself goes on (an empty one as no file at all).
    const SealedBytes& sealed = reply.sealed_bytes();
    UniqueFd file = sealed.size > 0 && sealed.file ? std::move(*sealed.file) : UniqueFd();
    const std::uint64_t size = file ? sealed.size : 0;
    respond(reply_parameters(ReplyKind::Bytes, {}, size), std::move(file));
  } else {
    send_reply(respond, ReplyKind::Json, reply.json().dump(-1, ' ', false, Json::error_handler_t::replace));
  }
}

Call call_from_wire(DecodedCall decoded) {
  WireCall& wire = decoded.call;
  if (wire.binary) {
    return call_from_request(std::move(wire.name), "application/octet-stream", std::move(decoded.body),
                             std::move(wire.headers));
  }
  return call_from_request(std::move(wire.name), "application/json", Bytes(wire.json.begin(), wire.json.end()), {});
}

bool shows_app(WebKitWebView* view) {
  const char* shown = view ? webkit_web_view_get_uri(view) : nullptr;
  return shown && is_app_url(shown);
}

// Runs one call whose parameters and files arrived (over either path) and answers through
// `respond`, exactly once.
void serve_call(Application& app, WebKitWebView* view, GVariant* parameters, std::vector<UniqueFd> fds,
                Respond respond) {
  if (!shows_app(view)) {
    send_reply(respond, ReplyKind::Error, "forbidden");
    return;
  }
  auto decoded = decode_call(parameters, std::move(fds));
  if (auto* problem = std::get_if<std::string>(&decoded)) {
    send_reply(respond, ReplyKind::Error, *problem);
    return;
  }
  Call call = call_from_wire(std::move(std::get<DecodedCall>(decoded)));
  auto replied = std::make_shared<bool>(false);
  auto shared_respond = std::make_shared<Respond>(std::move(respond));
  auto failure = run_guarded(
      [&] {
        submit_call(app.commands, *app.services, app.executor, std::move(call), [shared_respond, replied](Reply reply) {
          *replied = true;
          send_reply(*shared_respond, reply);
        });
      },
      "the command could not be run");
  if (failure && !*replied) send_reply(*shared_respond, ReplyKind::Error, *failure);
}

// The direct line of one view's web process. Replies of calls still running keep it alive.
struct Line {
  std::unique_ptr<RecordSocket> socket;
  GWeakRef view;
  Line() { g_weak_ref_init(&view, nullptr); }
  ~Line() { g_weak_ref_clear(&view); }
};

constexpr const char* kLineKey = "albora-bridge-line";

void serve_record(Application& app, const std::shared_ptr<Line>& line, Record record) {
  const std::uint64_t id = record.id;
  std::weak_ptr<Line> weak = line;
  Respond respond = [weak, id](GVariant* parameters, UniqueFd bytes) {
    auto held = weak.lock();
    std::vector<UniqueFd> fds;
    if (bytes) fds.push_back(std::move(bytes));
    if (!held || !held->socket) {
      g_variant_unref(g_variant_ref_sink(parameters));
      return;
    }
    // A closed line drops the reply: its web process is gone or has been given a new line.
    held->socket->send(id, parameters, std::move(fds));
  };
  GVariant* parameters = record_parameters(record, kCallParametersType);
  auto* view = static_cast<WebKitWebView*>(g_weak_ref_get(&line->view));
  serve_call(app, view, parameters, std::move(record.fds), std::move(respond));
  if (view) g_object_unref(view);
  g_variant_unref(parameters);
}

// Gives the view's web process a new direct line (closing any earlier one) and answers with
// its end; when no line can be made the web process keeps using messages.
void open_line(Application& app, WebKitWebView* view, WebKitUserMessage* message) {
  if (!shows_app(view)) return;
  auto pair = record_socket_pair();
  if (auto* problem = std::get_if<std::string>(&pair)) {
    std::fprintf(stderr, "albora: no direct bridge line: %s\n", problem->c_str());
    return;
  }
  auto& [ours, theirs] = std::get<0>(pair);
  auto line = std::make_shared<Line>();
  g_weak_ref_set(&line->view, view);
  std::weak_ptr<Line> weak = line;
  Application* application = &app;
  line->socket = std::make_unique<RecordSocket>(
      std::move(ours),
      [application, weak](Record record) {
        if (auto held = weak.lock()) serve_record(*application, held, std::move(record));
      },
      [](const std::string& why) {
        if (why != "the other side hung up") std::fprintf(stderr, "albora: bridge line closed: %s\n", why.c_str());
      });
  // Owned by the view from here on; a later line replaces it (and closes this one).
  g_object_set_data_full(G_OBJECT(view), kLineKey, new std::shared_ptr<Line>(std::move(line)),
                         [](gpointer data) { delete static_cast<std::shared_ptr<Line>*>(data); });
  int fd = theirs.release();
  GUnixFDList* list = g_unix_fd_list_new_from_array(&fd, 1);
  webkit_user_message_send_reply(message, webkit_user_message_new_with_fd_list(kLineMessageName, nullptr, list));
  g_object_unref(list);
}

gboolean on_user_message(WebKitWebView* view, WebKitUserMessage* message, gpointer data) {
  const char* name = webkit_user_message_get_name(message);
  auto& app = *static_cast<Application*>(data);
  if (g_strcmp0(name, kLineMessageName) == 0) {
    if (auto failure = run_guarded([&] { open_line(app, view, message); }, "the bridge line could not be opened")) {
      std::fprintf(stderr, "albora: %s\n", failure->c_str());
    }
    return TRUE;
  }
  if (g_strcmp0(name, kCallMessageName) != 0) return FALSE;
  // The message stays alive until its reply, which may come later from a task (on this thread).
  g_object_ref(message);
  auto owner = std::shared_ptr<WebKitUserMessage>(message, [](WebKitUserMessage* m) { g_object_unref(m); });
  Respond respond = [owner](GVariant* parameters, UniqueFd bytes) {
    GUnixFDList* list = nullptr;
    if (bytes) {
      int fd = bytes.release();
      list = g_unix_fd_list_new_from_array(&fd, 1);
    }
    webkit_user_message_send_reply(owner.get(), webkit_user_message_new_with_fd_list(kReplyMessageName, parameters, list));
    if (list) g_object_unref(list);
  };
  // Nothing may unwind into WebKit; what is left (no memory even for an error reply) is only reported.
  if (auto failure = run_guarded(
          [&] {
            serve_call(app, view, webkit_user_message_get_parameters(message),
                       take_fds(webkit_user_message_get_fd_list(message)), std::move(respond));
          },
          "the call could not be served")) {
    std::fprintf(stderr, "albora: %s\n", failure->c_str());
  }
  return TRUE;
}

}  // namespace

void connect_extension_channel(Application& app, WebKitWebView* view) {
  g_signal_connect(view, "user-message-received", G_CALLBACK(on_user_message), &app);
}

}  // namespace albora
