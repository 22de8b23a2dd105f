#include "shell/gtk/file_scheme.hpp"

#include <memory>

#include "intake/files/file_commands.hpp"
#include "shell/content_types.hpp"
#include "shell/gtk/application.hpp"
#include "shell/gtk/scheme_reply.hpp"
#include "shell/origin_rules.hpp"
#include "shell/uri_paths.hpp"

namespace albora {

void handle_file_scheme_request(WebKitURISchemeRequest* request, gpointer application) {
  auto& app = *static_cast<Application*>(application);
  // The page draws these files into canvases and fetches them: let the app's origin read them.
  const ExtraHeaders cors = {{"Access-Control-Allow-Origin", std::string(kAppOrigin)}};
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  auto path = file_path_from_url(uri ? uri : "");
  if (!path) {
    finish_scheme_text(request, 404, "not found", cors);
    return;
  }
  g_object_ref(request);
  auto result = std::make_shared<std::variant<Bytes, std::string>>();
  app.executor.run_task([&app, request, path = *path, result, cors] {
    try {
      *result = read_whole_file(path);
    } catch (const CommandError& e) {
      *result = e.text;
    }
    app.executor.run_on_main([request, path, result, cors] {
      if (auto* bytes = std::get_if<Bytes>(result.get())) {
        finish_scheme_request(request, 200, content_type_for(path), bytes_from_vector(std::move(*bytes)), cors);
      } else {
        finish_scheme_text(request, 404, std::get<std::string>(*result), cors);
      }
      g_object_unref(request);
    });
  });
}

}  // namespace albora
