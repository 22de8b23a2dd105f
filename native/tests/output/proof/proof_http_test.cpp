/*
 * Checks the HTTP sender against a real libsoup server on loopback: redirects must come back as
 * failures with nothing sent on to their target, and plain http may go only to loopback hosts. The
 * server runs on its own thread and records the Authorization header of each request that reaches
 * the landing page. The test thread sends requests one after another and reads that record under a
 * mutex.
 */
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "output/proof/proof_addresses.hpp"
#include "output/proof/proof_http.hpp"

namespace albora {
namespace {

// A service on loopback: "/moved/<status>" answers that redirect status towards "/landing",
// "/landing" answers 200 and records the Authorization header it was sent.
class RedirectingService {
 public:
  // The server lives on its own thread, with that thread's own main context: the connections it
  // accepts attach there too.
  RedirectingService() : context_(g_main_context_new()), loop_(g_main_loop_new(context_, FALSE)) {
    // Carries the port back from the server thread. The constructor waits for it, so url() works
    // as soon as the object exists.
    std::promise<int> listening;
    auto port = listening.get_future();
    thread_ = std::thread([this, &listening] {
      g_main_context_push_thread_default(context_);
      SoupServer* server = soup_server_new(nullptr, nullptr);
      soup_server_add_handler(server, nullptr, &RedirectingService::handle, this, nullptr);
      GError* error = nullptr;
      int bound = 0;
      // Port 0 lets the system choose a free port, so parallel runs do not collide; the real one
      // is read back from the server's own address.
      if (soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
        GSList* uris = soup_server_get_uris(server);
        bound = g_uri_get_port(static_cast<GUri*>(uris->data));
        g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
      } else {
        g_error_free(error);
      }
      listening.set_value(bound);
      // If listening failed, the loop is not run and the thread ends by itself, so the join in the
      // destructor still returns.
      if (bound) g_main_loop_run(loop_);
      g_object_unref(server);
      g_main_context_pop_thread_default(context_);
    });
    port_ = port.get();
    EXPECT_NE(port_, 0) << "the service could not listen";
  }
  ~RedirectingService() {
    // Quit from inside the loop: a quit that came before the loop started would be lost.
    GSource* quit = g_idle_source_new();
    g_source_set_callback(
        quit, [](gpointer loop) { g_main_loop_quit(static_cast<GMainLoop*>(loop)); return G_SOURCE_REMOVE; }, loop_, nullptr);
    // Attaching a source to another thread's context is allowed and wakes its loop.
    g_source_attach(quit, context_);
    g_source_unref(quit);
    // The thread uses both the loop and the context until it ends, so they are released only after
    // the join.
    thread_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }

  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // Returns a copy, because the handler adds entries from the server thread.
  std::vector<std::string> landings() {
    std::lock_guard lock(mutex_);
    return landings_;
  }

 private:
  static void handle(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, gpointer data) {
    auto* self = static_cast<RedirectingService*>(data);
    const std::string p = path;
    if (p.starts_with("/moved/")) {
      // "/moved/" is seven characters long, so "/moved/307" leaves "307" as the status to answer.
      soup_server_message_set_status(msg, static_cast<guint>(std::stoi(p.substr(7))), nullptr);
      soup_message_headers_replace(soup_server_message_get_response_headers(msg), "Location", self->url("/landing").c_str());
      return;
    }
    const char* auth = soup_message_headers_get_one(soup_server_message_get_request_headers(msg), "Authorization");
    {
      std::lock_guard lock(self->mutex_);
      // A request without the header is recorded as an empty string, so a followed redirect shows
      // up even if the token was stripped on the way.
      self->landings_.push_back(auth ? auth : "");
    }
    soup_server_message_set_status(msg, 200, nullptr);
    soup_server_message_set_response(msg, "application/json", SOUP_MEMORY_COPY, "{}", 2);
  }

  GMainContext* context_;
  GMainLoop* loop_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> landings_;
};

TEST(ProofHttpTest, ARedirectIsAFailureAndNothingFollowsIt) {
  RedirectingService service;
  for (const char* method : {"GET", "POST"}) {
    // 307 and 308 ask for the method and body to be repeated, so following one after a POST would
    // hand on the password too; 303 turns it into a GET.
    for (int status : {301, 302, 303, 307, 308}) {
      HttpRequest request;
      request.method = method;
      request.url = service.url("/moved/" + std::to_string(status));
      request.headers = {{"Authorization", "Bearer album-secret"}};
      if (std::string(method) == "POST") {
        const std::string body = R"({"email":"ada@example.org","password":"pw"})";
        request.body.assign(body.begin(), body.end());
        request.content_type = "application/json";
        request.has_body = true;
      }
      try {
        const HttpResponse response = send_http(request, nullptr);
        // Reached only if send_http returned a response instead of throwing.
        ADD_FAILURE() << method << " " << status << " answered " << response.status;
      } catch (const HttpFailure& failure) {
        EXPECT_EQ(failure.text, std::string(kRedirectRefusedText) + " (" + std::to_string(status) + ")");
        EXPECT_FALSE(failure.cancelled);
      }
    }
  }
  // Checked once after all ten requests, since the service lives through the whole loop.
  EXPECT_TRUE(service.landings().empty()) << "the token went to " << service.landings().size() << " redirect target(s)";

  // The same service answers a plain request, token and all.
  HttpRequest direct;
  direct.method = "GET";
  direct.url = service.url("/landing");
  direct.headers = {{"Authorization", "Bearer album-secret"}};
  // Shows that the record works: without a landing that is recorded, the empty list above would
  // prove nothing.
  EXPECT_EQ(send_http(direct, nullptr).status, 200);
  EXPECT_EQ(service.landings(), std::vector<std::string>{"Bearer album-secret"});
}

TEST(ProofHttpTest, PlainHttpGoesOnlyToThisComputer) {
  struct Case {
    const char* url;
    bool allowed;
  };
  for (const Case c : {Case{"https://proofs.example.org/api", true}, Case{"HTTPS://Proofs.Example.org", true},
                       Case{"http://127.0.0.1:8123", true}, Case{"http://127.3.4.5/x", true}, Case{"http://localhost:3000/api", true},
                       Case{"http://[::1]:8080/", true}, Case{"http://proofs.example.org/api", false},
                       Case{"http://192.168.1.10:8123", false}, Case{"http://127.0.0.1.example.org/", false},
                       Case{"http://localhost.example.org/", false}, Case{"http://[::ffff:10.0.0.1]/", false},
                       Case{"http://0.0.0.0/", false}, Case{"ftp://127.0.0.1/", false}, Case{"", false}}) {
    EXPECT_EQ(is_secure_or_loopback(c.url), c.allowed) << c.url;
  }
  // Refused before any connection is tried: the address below would not answer anyway.
  HttpRequest request;
  request.method = "POST";
  request.url = "http://proofs.invalid/app-login.php";
  try {
    (void)send_http(request, nullptr);
    ADD_FAILURE() << "plain http to another computer was sent";
  } catch (const HttpFailure& failure) {
    // The text tells the two failures apart: a name lookup that failed would not report that https
    // is required.
    EXPECT_EQ(failure.text, kHttpsRequiredText);
  }
}

}  // namespace
}  // namespace albora
