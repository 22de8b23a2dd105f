#include "shell/gtk/file_scheme.hpp"

#include <memory>
#include <string>

#include "shell/file_request.hpp"
#include "shell/gtk/application.hpp"
#include "shell/gtk/scheme_reply.hpp"
#include "shell/guarded.hpp"
#include "shell/origin_rules.hpp"

namespace albora {

void handle_file_scheme_request(WebKitURISchemeRequest* request, gpointer application) {
  auto& app = *static_cast<Application*>(application);
  // The page draws these files into canvases and fetches them: let the app's origin read them.
  static const ExtraHeaders cors = {{"Access-Control-Allow-Origin", std::string(kAppOrigin)}};
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // The request stays alive until the worker's answer is delivered on the event thread.
  g_object_ref(request);
  auto handed_over = run_guarded(
      [&] {
        app.executor.run_task([&app, request, url = std::string(uri ? uri : "")] {
          auto answer = std::make_shared<FileAnswer>(answer_file_url(url));
          app.executor.run_on_main([request, answer] {
            finish_scheme_request(request, answer->status, answer->content_type,
                                  bytes_from_vector(std::move(answer->body)), cors);
            g_object_unref(request);
          });
        });
      },
      "the file could not be read");
  if (handed_over) {
    // Nothing reached the worker: answer now rather than leave the page waiting.
    finish_scheme_text(request, 500, *handed_over, cors);
    g_object_unref(request);
  }
}

}  // namespace albora
