#include "shell/gtk/app_scheme.hpp"

#include <unordered_map>

#include "shell/call_runner.hpp"
#include "shell/embedded_files.hpp"
#include "shell/gtk/application.hpp"
#include "shell/gtk/ipc_transport.hpp"
#include "shell/gtk/scheme_reply.hpp"
#include "shell/origin_rules.hpp"
#include "shell/uri_paths.hpp"

namespace albora {
namespace {

void serve_command(Application& app, WebKitURISchemeRequest* request, std::string command) {
  auto read = read_ipc_call(request, std::move(command));
  if (auto* refused = std::get_if<RefusedRequest>(&read)) {
    finish_scheme_text(request, refused->status, refused->text);
    return;
  }
  // The request stays alive until its reply, which may come later from a task.
  g_object_ref(request);
  submit_call(app.commands, *app.services, app.executor, std::move(std::get<Call>(read)), [request](Reply reply) {
    finish_ipc_request(request, std::move(reply));
    g_object_unref(request);
  });
}

void serve_embedded_file(WebKitURISchemeRequest* request, const char* path) {
  // Decompressed once, then shared: the event thread is the only user.
  static std::unordered_map<const EmbeddedFile*, GBytes*> decompressed;
  const EmbeddedFile* file = find_embedded(embedded_interface_files(), path ? path : "/");
  if (!file) {
    finish_scheme_text(request, 404, "not found");
    return;
  }
  GBytes*& bytes = decompressed[file];
  if (!bytes) {
    try {
      bytes = bytes_from_vector(decompress_embedded(*file));
    } catch (const std::exception& e) {
      decompressed.erase(file);
      finish_scheme_text(request, 500, e.what());
      return;
    }
  }
  finish_scheme_request(request, 200, file->content_type, g_bytes_ref(bytes));
}

}  // namespace

void handle_app_scheme_request(WebKitURISchemeRequest* request, gpointer application) {
  auto& app = *static_cast<Application*>(application);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (!uri || !is_app_url(uri)) {
    finish_scheme_text(request, 404, "not found");
    return;
  }
  if (auto command = command_name_from_path(path ? path : "")) {
    serve_command(app, request, std::move(*command));
    return;
  }
  serve_embedded_file(request, path);
}

}  // namespace albora
