/*
 * Answers a local-file address by running the address lookup and the reader under a guard, so an
 * exception becomes a 404 with the failure text as its body.
 */
#include "shell/file_request.hpp"

#include "shell/content_types.hpp"
#include "shell/guarded.hpp"
#include "shell/photo_file.hpp"
#include "shell/uri_paths.hpp"

namespace albora {
namespace {

FileAnswer text_answer(unsigned status, std::string text) {
  return FileAnswer{status, "text/plain; charset=utf-8", Bytes(text.begin(), text.end())};
}

}  // namespace

FileAnswer answer_file_url(std::string_view url, const FileReader& read) noexcept {
  FileAnswer answer;
  auto failure = run_guarded(
      [&] {
        auto path = file_path_from_url(url);
        if (!path) {
          answer = text_answer(404, "not found");
          return;
        }
        answer.body = read(*path);
        answer.content_type = std::string(content_type_for(*path));
      },
      "the file could not be read");
  // The reader may have filled the body before a later step threw, so the whole answer is
  // replaced, not just its status.
  if (failure) {
    // The text of a failure that was itself out of memory may be empty; the status still says it.
    answer = FileAnswer{404, "text/plain; charset=utf-8", {}};
    // Copying the text can run out of memory too; under its own guard that leaves the body empty.
    run_guarded([&] { answer.body.assign(failure->begin(), failure->end()); }, "");
  }
  return answer;
}

FileAnswer answer_file_url(std::string_view url) noexcept {
  return answer_file_url(url, [](const std::string& path) { return read_photo_file(path); });
}

}  // namespace albora
