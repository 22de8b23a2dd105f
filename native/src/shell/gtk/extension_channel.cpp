#include "shell/gtk/extension_channel.hpp"

#include <gio/gunixfdlist.h>

#include <cstdio>
#include <vector>

#include "shell/call_runner.hpp"
#include "shell/gtk/application.hpp"
#include "shell/guarded.hpp"
#include "shell/ipc_call.hpp"
#include "shell/origin_rules.hpp"
#include "shell/webext/channel_wire.hpp"

namespace albora {
namespace {

void send_reply(WebKitUserMessage* message, ReplyKind kind, const std::string& text, const Bytes* bytes = nullptr) {
  GUnixFDList* list = nullptr;
  std::uint64_t size = 0;
  if (bytes && !bytes->empty()) {
    SealedFile file = seal_bytes(bytes->data(), bytes->size());
    if (!file.fd) {
      send_reply(message, ReplyKind::Error, "the reply could not be delivered: " + file.error);
      return;
    }
    size = bytes->size();
    int fd = file.fd.release();
    list = g_unix_fd_list_new_from_array(&fd, 1);
  }
  WebKitUserMessage* reply =
      webkit_user_message_new_with_fd_list(kReplyMessageName, reply_parameters(kind, text, size), list);
  webkit_user_message_send_reply(message, reply);
  if (list) g_object_unref(list);
}

void send_reply(WebKitUserMessage* message, Reply& reply) {
  if (reply.is_error()) {
    send_reply(message, ReplyKind::Error, reply.error());
  } else if (reply.is_bytes()) {
    send_reply(message, ReplyKind::Bytes, {}, &reply.bytes());
  } else {
    send_reply(message, ReplyKind::Json, reply.json().dump(-1, ' ', false, Json::error_handler_t::replace));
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

void serve_call(Application& app, WebKitWebView* view, WebKitUserMessage* message) {
  const char* shown = webkit_web_view_get_uri(view);
  if (!shown || !is_app_url(shown)) {
    send_reply(message, ReplyKind::Error, "forbidden");
    return;
  }
  auto decoded = decode_call(webkit_user_message_get_parameters(message), take_fds(webkit_user_message_get_fd_list(message)));
  if (auto* problem = std::get_if<std::string>(&decoded)) {
    send_reply(message, ReplyKind::Error, *problem);
    return;
  }
  Call call = call_from_wire(std::move(std::get<DecodedCall>(decoded)));
  // The message stays alive until its reply, which may come later from a task (on this thread).
  g_object_ref(message);
  auto replied = std::make_shared<bool>(false);
  auto failure = run_guarded(
      [&] {
        submit_call(app.commands, *app.services, app.executor, std::move(call), [message, replied](Reply reply) {
          send_reply(message, reply);
          *replied = true;
          g_object_unref(message);
        });
      },
      "the command could not be run");
  if (failure && !*replied) {
    send_reply(message, ReplyKind::Error, *failure);
    g_object_unref(message);
  }
}

gboolean on_user_message(WebKitWebView* view, WebKitUserMessage* message, gpointer data) {
  const char* name = webkit_user_message_get_name(message);
  if (g_strcmp0(name, kCallMessageName) != 0) return FALSE;
  // Nothing may unwind into WebKit; what is left (no memory even for an error reply) is only reported.
  if (auto failure = run_guarded([&] { serve_call(*static_cast<Application*>(data), view, message); },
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
