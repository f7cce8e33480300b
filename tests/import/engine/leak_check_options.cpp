// The plug-in modules these tests load are unloaded when each session ends,
// and their thread-local blocks leave stale entries that the leak checker's
// scan of dynamic thread-local storage trips over (a crash of the checker,
// not of the test). Thread-local storage is then not taken as a root: a
// block only it points to is reported as a leak, which is the stricter check.
extern "C" const char* __lsan_default_options();
extern "C" const char* __lsan_default_options() { return "use_tls=0"; }
