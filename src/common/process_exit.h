#pragma once

namespace ovra {

// Ends the process with `code` without going back to the event loop, once the work queued on the
// global thread pool has finished (as returning from main does). std::exit alone runs the atexit
// handlers (the TLS library's clean-up among them) and the static destructors while those threads
// still run: a worker reading the trusted roots or writing a profile would use freed memory or
// leave the file half done. Called on a pool thread, it does not wait for itself.
[[noreturn]] void exitProcessNow(int code);

} // namespace ovra
