/*
 * Implements a GInputStream over a GBytes whose asynchronous reads normally complete inside the
 * call that asks for them. Each read is queued, then one loop copies its bytes, completes it and
 * goes on with whatever its callback queued. When a burst is used up the loop stops, and a
 * main-loop source resets the count and starts it again. Queue, offset and count have no lock, so
 * reads belong on the thread that runs the default main loop.
 */
#include "shell/gtk/burst_input_stream.hpp"

#include <algorithm>
#include <cstring>
#include <deque>

// GSimpleAsyncResult is the one GAsyncResult that can complete synchronously; GTask always
// defers a completion made in the same iteration as the call.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace albora {
namespace {

// Bytes handed out before the main loop gets a turn.
constexpr gsize kBurstBytes = gsize{4} << 20;

struct PendingRead {
  void* buffer;
  gsize count;
  GCancellable* cancellable;
  GAsyncReadyCallback callback;
  gpointer user_data;
};

// GObject allocates this as plain memory and runs no C++ constructor, so the deque is held by
// pointer, created in init and deleted in finalize. The parent must stay the first member for the
// casts to work.
struct AlboraBurstStream {
  GInputStream parent;
  GBytes* bytes;
  gsize offset;
  bool dispatching;
  gsize burst;
  std::deque<PendingRead>* pending;
};

struct AlboraBurstStreamClass {
  GInputStreamClass parent_class;
};

G_DEFINE_TYPE(AlboraBurstStream, albora_burst_stream, G_TYPE_INPUT_STREAM)

#define BURST_STREAM(o) (G_TYPE_CHECK_INSTANCE_CAST((o), albora_burst_stream_get_type(), AlboraBurstStream))

gssize copy_out(AlboraBurstStream* self, void* buffer, gsize count) {
  gsize size = 0;
  const auto* data = static_cast<const guint8*>(g_bytes_get_data(self->bytes, &size));
  // The offset never passes the size, so the subtraction cannot wrap. With 10 bytes and reads of
  // 8, the results are 8, 2, then 0, which tells the reader the stream has ended.
  const gsize n = std::min(count, size - self->offset);
  if (n > 0) std::memcpy(buffer, data + self->offset, n);
  self->offset += n;
  return static_cast<gssize>(n);
}

gssize burst_read(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable, GError** error) {
  if (g_cancellable_set_error_if_cancelled(cancellable, error)) return -1;
  return copy_out(BURST_STREAM(stream), buffer, count);
}

void dispatch_pending(AlboraBurstStream* self);

gboolean resume_after_breath(gpointer data) {
  auto* self = BURST_STREAM(data);
  self->burst = 0;
  dispatch_pending(self);
  g_object_unref(self);
  return G_SOURCE_REMOVE;
}

// Serves queued reads until none is left; a read requested from inside a completion is only
// queued, and picked up by this loop (no recursion however many pieces WebKit asks for).
void dispatch_pending(AlboraBurstStream* self) {
  if (self->dispatching) return;
  self->dispatching = true;
  // A completion may drop the caller's last reference; this one keeps the stream alive until the
  // flag below is cleared.
  g_object_ref(self);
  while (!self->pending->empty()) {
    // Checked before a read, so the last one may overshoot: reads of 8 KiB reach 4 MiB after 512,
    // and the 513th stays queued for the next burst. The source's reference to the stream is
    // released in resume_after_breath.
    if (self->burst >= kBurstBytes) {
      // Let the main loop breathe before the next burst.
      g_idle_add_full(G_PRIORITY_DEFAULT, resume_after_breath, g_object_ref(self), nullptr);
      break;
    }
    PendingRead read = self->pending->front();
    self->pending->pop_front();
    GSimpleAsyncResult* result =
        g_simple_async_result_new(G_OBJECT(self), read.callback, read.user_data, reinterpret_cast<gpointer>(burst_read));
    GError* error = nullptr;
    if (g_cancellable_set_error_if_cancelled(read.cancellable, &error)) {
      g_simple_async_result_take_error(result, error);
    } else {
      const gssize n = copy_out(self, read.buffer, read.count);
      self->burst += static_cast<gsize>(n);
      g_simple_async_result_set_op_res_gssize(result, n);
    }
    if (read.cancellable) g_object_unref(read.cancellable);
    g_simple_async_result_complete(result);  // calls back now
    g_object_unref(result);
  }
  self->dispatching = false;
  g_object_unref(self);
}

void burst_read_async(GInputStream* stream, void* buffer, gsize count, int, GCancellable* cancellable,
                      GAsyncReadyCallback callback, gpointer user_data) {
  auto* self = BURST_STREAM(stream);
  // The queue holds its own reference until the read is served or the stream is finalized. The
  // buffer is only borrowed, so it must stay valid until the callback.
  if (cancellable) g_object_ref(cancellable);
  self->pending->push_back(PendingRead{buffer, count, cancellable, callback, user_data});
  dispatch_pending(self);
}

gssize burst_read_finish(GInputStream*, GAsyncResult* result, GError** error) {
  auto* simple = G_SIMPLE_ASYNC_RESULT(result);
  if (g_simple_async_result_propagate_error(simple, error)) return -1;
  return g_simple_async_result_get_op_res_gssize(simple);
}

gboolean burst_close(GInputStream*, GCancellable*, GError**) { return TRUE; }

void albora_burst_stream_finalize(GObject* object) {
  auto* self = BURST_STREAM(object);
  // Reads still queued here only give up their cancellables; their callbacks are not run.
  for (auto& read : *self->pending) {
    if (read.cancellable) g_object_unref(read.cancellable);
  }
  delete self->pending;
  g_bytes_unref(self->bytes);
  G_OBJECT_CLASS(albora_burst_stream_parent_class)->finalize(object);
}

void albora_burst_stream_class_init(AlboraBurstStreamClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = albora_burst_stream_finalize;
  auto* stream_class = G_INPUT_STREAM_CLASS(klass);
  stream_class->read_fn = burst_read;
  stream_class->read_async = burst_read_async;
  stream_class->read_finish = burst_read_finish;
  stream_class->close_fn = burst_close;
}

void albora_burst_stream_init(AlboraBurstStream* self) {
  self->bytes = nullptr;
  self->offset = 0;
  self->dispatching = false;
  self->burst = 0;
  self->pending = new std::deque<PendingRead>();
}

}  // namespace

GInputStream* burst_input_stream_new(GBytes* bytes) {
  auto* self = BURST_STREAM(g_object_new(albora_burst_stream_get_type(), nullptr));
  self->bytes = g_bytes_ref(bytes);
  return G_INPUT_STREAM(self);
}

}  // namespace albora

G_GNUC_END_IGNORE_DEPRECATIONS
