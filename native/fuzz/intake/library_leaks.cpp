// Leaks inside system decoder libraries that our code cannot free: Debian's libdav1d keeps a
// small block on some damaged AV1 streams (kept as replayed regressions under
// native/tests/intake/regressions/). Suppressed here so that a run goes on to find our faults
// instead of stopping on the same library leak every time.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdav1d.so\n"; }
