#include "shell/gtk/app_scheme.hpp"

#include <cstdio>
#include <memory>
#include <unordered_map>

#include "shell/call_runner.hpp"
#include "shell/embedded_files.hpp"
#include "shell/gtk/application.hpp"
#include "shell/gtk/ipc_transport.hpp"
#include "shell/gtk/scheme_reply.hpp"
#include "shell/guarded.hpp"
#include "shell/origin_rules.hpp"
#include "shell/page_policy.hpp"
#include "shell/uri_paths.hpp"

namespace albora {
namespace {

void serve_command(Application& app, WebKitURISchemeRequest* request, std::string command) {
  std::variant<Call, RefusedRequest> read;
  if (auto failure = run_guarded([&] { read = read_ipc_call(request, std::move(command)); },
                                 "the request could not be read")) {
    finish_scheme_text(request, 500, *failure);  // a body too large for memory, say
    return;
  }
  if (auto* refused = std::get_if<RefusedRequest>(&read)) {
    finish_scheme_text(request, refused->status, refused->text);
    return;
  }
  // The request stays alive until its reply, which may come later from a task (on this thread).
  g_object_ref(request);
  auto replied = std::make_shared<bool>(false);
  auto failure = run_guarded(
      [&] {
        submit_call(app.commands, *app.services, app.executor, std::move(std::get<Call>(read)),
                    [request, replied](Reply reply) {
                      finish_ipc_request(request, std::move(reply));
                      *replied = true;
                      g_object_unref(request);
                    });
      },
      "the command could not be run");
  // The call never reached a reply (no memory to queue it): answer now rather than never.
  if (failure && !*replied) {
    finish_scheme_text(request, 500, *failure);
    g_object_unref(request);
  }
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
  ExtraHeaders extra;
  if (carries_page_policy(file->content_type)) extra.emplace_back("Content-Security-Policy", std::string(kPagePolicy));
  finish_scheme_request(request, 200, file->content_type, g_bytes_ref(bytes), extra);
}

void serve(Application& app, WebKitURISchemeRequest* request) {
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

}  // namespace

void handle_app_scheme_request(WebKitURISchemeRequest* request, gpointer application) {
  // Nothing may unwind into WebKit. The steps above answer their own failures; what is left
  // (no memory even for an error reply) is only reported.
  if (auto failure = run_guarded([&] { serve(*static_cast<Application*>(application), request); },
                                 "the request could not be served")) {
    std::fprintf(stderr, "albora: %s\n", failure->c_str());
  }
}

}  // namespace albora
