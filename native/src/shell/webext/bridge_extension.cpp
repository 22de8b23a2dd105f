// The bridge module loaded into the web process. It gives the app's own page (main frame,
// app origin, main world) one function on its window,
//   __alboraNativeCall(name, payload, headers, resolve, reject)
// where payload is the JSON text of the arguments or the bytes of a binary body (ArrayBuffer
// or typed array). The call goes to the application over the direct line the application
// hands out (record_socket.hpp), or as a user message until that line is there; bodies and
// byte replies travel in sealed memory files either way. A byte reply is read straight from its file into a
// new ArrayBuffer: one copy. (An ArrayBuffer over the mapped file itself would need memory
// outside JavaScriptCore's guarded heap cage, which the web process refuses, and aborts.)
//
// Nothing here listens anywhere: the messages ride WebKit's own connection between the
// application and its web process, which no other process can open.
#include <gio/gunixfdlist.h>
#include <webkit2/webkit-web-extension.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "shell/webext/channel_policy.hpp"
#include "shell/webext/channel_wire.hpp"
#include "shell/webext/record_socket.hpp"
#include "shell/webext/sealed_memory.hpp"

namespace albora {
namespace {

// Calls waiting for their replies; a page that keeps more in flight is refused.
constexpr std::size_t kMaxCallsInFlight = 4096;

WebKitWebExtension* the_extension = nullptr;
std::size_t calls_in_flight = 0;

struct PendingCall {
  JSCValue* resolve;
  JSCValue* reject;
  guint64 page_id;
};

// A page's direct line, once the application has handed it out (it is bound to that page's
// view), with the calls waiting on it by number. A line that went down stays (closed) until
// the next one replaces it.
struct PageLine {
  std::unique_ptr<RecordSocket> socket;
  bool requested = false;
  std::unordered_map<std::uint64_t, PendingCall*> calls;
  bool open() const { return socket && socket->open(); }
};
std::unordered_map<guint64, PageLine> lines;
std::uint64_t next_call_id = 1;

void settle(JSCValue* callback, JSCValue* value) {
  g_autoptr(JSCValue) ignored = jsc_value_function_call(callback, JSC_TYPE_VALUE, value, G_TYPE_NONE);
}

void reject_with(JSCValue* reject, const std::string& text) {
  g_autoptr(JSCValue) reason = jsc_value_new_string(jsc_value_get_context(reject), text.c_str());
  settle(reject, reason);
}

// A new ArrayBuffer holding the reply's bytes, or the reason there is none.
JSCValue* array_buffer_from(JSCContext* context, const DecodedReply& reply, std::string& problem) {
  g_autoptr(JSCValue) array = jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT8, reply.byte_size);
  if (!array || !jsc_value_is_typed_array(array)) {
    jsc_context_clear_exception(context);  // the allocation's RangeError is ours to report
    problem = "no memory for a reply of " + std::to_string(reply.byte_size) + " bytes";
    return nullptr;
  }
  if (reply.byte_size > 0) {
    gsize length = 0;
    void* data = jsc_value_typed_array_get_data(array, &length);
    try {
      read_sealed_into(reply.bytes.get(), data, reply.byte_size);
    } catch (const std::exception& e) {
      problem = e.what();
      return nullptr;
    }
  }
  return jsc_value_typed_array_get_buffer(array);
}

void release(PendingCall* pending) {
  g_object_unref(pending->resolve);
  g_object_unref(pending->reject);
  delete pending;
}

// Settles the call with the reply's parameters and files (or rejects it with what is wrong).
void settle_reply(PendingCall* pending, GVariant* parameters, std::vector<UniqueFd> fds) {
  auto decoded = decode_reply(parameters, std::move(fds));
  if (auto* problem = std::get_if<std::string>(&decoded)) {
    reject_with(pending->reject, *problem);
    return;
  }
  auto& reply = std::get<DecodedReply>(decoded);
  JSCContext* context = jsc_value_get_context(pending->resolve);
  if (reply.kind == ReplyKind::Error) {
    reject_with(pending->reject, reply.text);
  } else if (reply.kind == ReplyKind::Json) {
    g_autoptr(JSCValue) text = jsc_value_new_string(context, reply.text.c_str());
    settle(pending->resolve, text);
  } else {
    std::string problem;
    g_autoptr(JSCValue) buffer = array_buffer_from(context, reply, problem);
    if (buffer) {
      settle(pending->resolve, buffer);
    } else {
      reject_with(pending->reject, problem);
    }
  }
}

void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
  auto* pending = static_cast<PendingCall*>(data);
  --calls_in_flight;
  GError* error = nullptr;
  WebKitUserMessage* message =
      webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, &error);
  if (!message) {
    reject_with(pending->reject, error ? error->message : "the application did not answer");
    g_clear_error(&error);
  } else {
    settle_reply(pending, webkit_user_message_get_parameters(message), take_fds(webkit_user_message_get_fd_list(message)));
    g_object_unref(message);
  }
  release(pending);
}

void on_line_record(guint64 page_id, Record record) {
  auto& calls = lines[page_id].calls;
  auto found = calls.find(record.id);
  if (found == calls.end()) return;  // not a call of ours: nothing to settle
  PendingCall* pending = found->second;
  calls.erase(found);
  --calls_in_flight;
  g_autoptr(GVariant) parameters = record_parameters(record, kReplyParametersType);
  settle_reply(pending, parameters, std::move(record.fds));
  release(pending);
}

// The line went down (the application closed it or gave the page a new one): its calls will
// get no answer.
void on_line_closed(guint64 page_id) {
  auto waiting = std::move(lines[page_id].calls);
  lines[page_id].calls.clear();
  for (auto& [id, pending] : waiting) {
    --calls_in_flight;
    reject_with(pending->reject, "the application did not answer");
    release(pending);
  }
}

void on_line_opened(GObject* source, GAsyncResult* result, gpointer) {
  const guint64 page_id = webkit_web_page_get_id(WEBKIT_WEB_PAGE(source));
  PageLine& line = lines[page_id];
  line.requested = false;
  g_autoptr(GError) error = nullptr;
  g_autoptr(WebKitUserMessage) message = webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, &error);
  if (!message) return;  // calls keep going as messages
  auto fds = take_fds(webkit_user_message_get_fd_list(message));
  if (fds.size() != 1) return;
  line.socket = std::make_unique<RecordSocket>(
      std::move(fds[0]), [page_id](Record record) { on_line_record(page_id, std::move(record)); },
      [page_id](const std::string&) { on_line_closed(page_id); });
}

// Asks the application for a line unless the page has one open or on its way. A closed one
// is dropped here, outside its own callbacks.
void request_line(WebKitWebPage* page) {
  PageLine& line = lines[webkit_web_page_get_id(page)];
  if (line.requested || line.open()) return;
  line.socket.reset();
  line.requested = true;
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(kLineMessageName, nullptr), nullptr, on_line_opened,
                                       nullptr);
}

// The bytes of a binary payload, or false when the payload is neither text nor bytes.
bool payload_bytes(JSCValue* payload, const void*& data, std::size_t& size) {
  if (jsc_value_is_array_buffer(payload)) {
    data = jsc_value_array_buffer_get_data(payload, &size);
    return true;
  }
  if (jsc_value_is_typed_array(payload)) {
    gsize count = 0;
    data = jsc_value_typed_array_get_data(payload, &count);
    size = jsc_value_typed_array_get_size(payload);
    return true;
  }
  return false;
}

// The headers object of a binary call, or the reason it is refused.
std::string read_headers(JSCValue* headers, WireCall& call) {
  if (jsc_value_is_undefined(headers) || jsc_value_is_null(headers)) return {};
  if (!jsc_value_is_object(headers)) return "headers must be an object";
  g_auto(GStrv) names = jsc_value_object_enumerate_properties(headers);
  if (!names) return {};
  if (g_strv_length(names) > kMaxHeaderCount) return "too many headers";
  for (gchar** name = names; *name; ++name) {
    g_autoptr(JSCValue) value = jsc_value_object_get_property(headers, *name);
    g_autofree gchar* text = jsc_value_to_string(value);
    call.headers[*name] = text ? text : "";
  }
  return {};
}

std::string send_call(WebKitWebPage* page, GPtrArray* args, PendingCall*& pending) {
  auto arg = [&](guint i) { return static_cast<JSCValue*>(g_ptr_array_index(args, i)); };
  JSCValue* name = arg(0);
  JSCValue* payload = arg(1);
  WireCall call;
  g_autofree gchar* name_text = jsc_value_to_string(name);
  call.name = name_text ? name_text : "";
  if (call.name.size() > kMaxCommandNameBytes) return "the command name is too long";

  std::vector<UniqueFd> fds;
  if (jsc_value_is_string(payload)) {
    g_autofree gchar* json = jsc_value_to_string(payload);
    call.json = json ? json : "";
    if (call.json.size() > kMaxJsonBytes) return "the arguments are too large";
  } else {
    const void* data = nullptr;
    std::size_t size = 0;
    if (!payload_bytes(payload, data, size)) return "the payload must be JSON text or bytes";
    if (size > kMaxBodyBytes) return "the body is too large";
    call.binary = true;
    call.body_size = size;
    if (auto problem = read_headers(arg(2), call); !problem.empty()) return problem;
    if (size > 0) {
      SealedFile file = seal_bytes(data, size);
      if (!file.fd) return file.error;
      fds.push_back(std::move(file.fd));
    }
  }
  if (PageLine& line = lines[webkit_web_page_get_id(page)]; line.open()) {
    const std::uint64_t id = next_call_id++;
    if (auto problem = line.socket->send(id, call_parameters(call), std::move(fds))) return *problem;
    pending = new PendingCall{JSC_VALUE(g_object_ref(arg(3))), JSC_VALUE(g_object_ref(arg(4))), webkit_web_page_get_id(page)};
    line.calls.emplace(id, pending);
    ++calls_in_flight;
    return {};
  }
  std::vector<int> raw;
  for (auto& fd : fds) raw.push_back(fd.release());
  GUnixFDList* list = raw.empty() ? nullptr : g_unix_fd_list_new_from_array(raw.data(), static_cast<gint>(raw.size()));
  WebKitUserMessage* message = webkit_user_message_new_with_fd_list(kCallMessageName, call_parameters(call), list);
  pending = new PendingCall{JSC_VALUE(g_object_ref(arg(3))), JSC_VALUE(g_object_ref(arg(4))), webkit_web_page_get_id(page)};
  ++calls_in_flight;
  webkit_web_page_send_message_to_view(page, message, nullptr, on_reply, pending);
  if (list) g_object_unref(list);
  return {};
}

void on_call(GPtrArray* args, gpointer data) {
  const guint64 page_id = *static_cast<guint64*>(data);
  if (!args || args->len < 5) return;
  JSCValue* resolve = static_cast<JSCValue*>(g_ptr_array_index(args, 3));
  JSCValue* reject = static_cast<JSCValue*>(g_ptr_array_index(args, 4));
  if (!jsc_value_is_function(resolve) || !jsc_value_is_function(reject)) return;
  WebKitWebPage* page = webkit_web_extension_get_page(the_extension, page_id);
  // The page may have moved on since the entry was made; it must still be the app's.
  if (!page || !bridge_reachable(true, webkit_web_page_get_uri(page) ? webkit_web_page_get_uri(page) : "")) {
    reject_with(reject, "forbidden");
    return;
  }
  if (calls_in_flight >= kMaxCallsInFlight) {
    reject_with(reject, "too many calls in flight");
    return;
  }
  PendingCall* pending = nullptr;
  std::string problem = send_call(page, args, pending);
  if (!problem.empty()) reject_with(reject, problem);
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  const char* uri = webkit_frame_get_uri(frame);
  if (!bridge_reachable(webkit_frame_is_main_frame(frame), uri ? uri : "")) return;
  g_autoptr(JSCContext) context = webkit_frame_get_js_context_for_script_world(frame, world);
  g_autoptr(JSCValue) entry = jsc_value_new_function_variadic(
      context, kBridgeEntryName, G_CALLBACK(on_call), new guint64(webkit_web_page_get_id(page)),
      [](gpointer data) { delete static_cast<guint64*>(data); }, G_TYPE_NONE);
  g_autoptr(JSCValue) global = jsc_context_get_global_object(context);
  // Not writable, not configurable, not enumerable: the page cannot swap it for another.
  jsc_value_object_define_property_data(global, kBridgeEntryName, static_cast<JSCValuePropertyFlags>(0), entry);
  request_line(page);
}

}  // namespace
}  // namespace albora

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  albora::the_extension = extension;
  // Only the main world: scripts of other worlds (none today) never see the entry.
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(albora::on_window_object_cleared), nullptr);
}
