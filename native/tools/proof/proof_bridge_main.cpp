// albora-proof-bridge: the proof commands without a window, for tests that drive the page's
// proof run against a running proof service. One JSON call a line on stdin:
//   {"id":1,"name":"proof_status","args":{}}  or  {"id":2,"name":"…","body":"<base64>","headers":{…}}
// one reply a line on stdout, in the order they finish (calls run in parallel, so a cancel can
// reach requests in flight):
//   {"id":1,"value":…}  {"id":2,"bytes":"<base64>"}  {"id":3,"error":"…"}
// The service comes from ALBORA_PROOF_SITE / ALBORA_PROOF_API; the token is kept in memory.
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "output/print_jpeg_command.hpp"
#include "output/proof/proof_commands.hpp"
#include "platform/scripted_platform.hpp"
#include "shell/services.hpp"

namespace {

using albora::Bytes;
using albora::Json;

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string to_base64(const Bytes& in) {
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    const unsigned v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
    for (int s : {18, 12, 6, 0}) out.push_back(kAlphabet[(v >> s) & 63]);
  }
  if (i < in.size()) {
    const unsigned v = (in[i] << 16) | (i + 1 < in.size() ? in[i + 1] << 8 : 0);
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(i + 1 < in.size() ? kAlphabet[(v >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

Bytes from_base64(const std::string& in) {
  Bytes out;
  unsigned value = 0;
  int bits = 0;
  for (char c : in) {
    const char* at = std::char_traits<char>::find(kAlphabet, 64, c);
    if (!at) continue;  // padding and line breaks
    value = (value << 6) | static_cast<unsigned>(at - kAlphabet);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>((value >> bits) & 0xff));
    }
  }
  return out;
}

}  // namespace

int main() {
  albora::CommandTable table;
  albora::register_print_jpeg_command(table);
  albora::register_proof_commands(
      table, std::make_shared<albora::ProofSession>(albora::proof_addresses_from_environment(),
                                                    std::make_unique<albora::MemoryTokenStore>(),
                                                    [](const albora::HttpRequest& r, GCancellable* c) { return albora::send_http(r, c); }));
  albora::ScriptedPlatform platform;
  albora::Services services(platform);
  std::mutex out_mutex;
  std::vector<std::thread> running;

  std::string line;
  while (std::getline(std::cin, line)) {
    Json message = Json::parse(line, nullptr, false);
    if (message.is_discarded() || !message.is_object()) continue;
    running.emplace_back([&, message = std::move(message)] {
      albora::Call call;
      call.name = message.value("name", "");
      if (message.contains("body")) {
        call.body = from_base64(message["body"].get<std::string>());
        const Json headers = message.value("headers", Json::object());
        for (auto& [k, v] : headers.items()) call.headers[k] = v.get<std::string>();
      } else {
        call.args = message.value("args", Json::object());
      }
      const albora::Reply reply = table.dispatch(call, services);
      Json out = {{"id", message["id"]}};
      if (reply.is_error()) {
        out["error"] = reply.error();
      } else if (reply.is_bytes()) {
        out["bytes"] = to_base64(reply.bytes());
      } else {
        out["value"] = reply.json();
      }
      std::lock_guard lock(out_mutex);
      std::cout << out.dump() << std::endl;
    });
  }
  for (auto& t : running) t.join();
  return 0;
}
