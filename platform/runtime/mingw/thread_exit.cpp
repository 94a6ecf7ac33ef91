// Linked into every program of the mingw-w64 build (see the top CMakeLists).
//
// There thread-local variables live in storage that the C++ runtime
// emulates, which the thread library frees when a thread ends: through the
// first destructor key it was given. The destructors of thread-local objects
// run through another key of the same library, the one the C++ library makes
// on its first registration. Keys end in the order they were made, so unless
// that key is made first the objects end on freed storage (and see their
// thread's other variables afresh). A registration before any thread-local
// variable is used makes it first.
#ifdef __MINGW32__

extern "C" int __cxa_thread_atexit(void (*)(void*), void*, void*);

namespace {

int nothing_to_end;
void end_nothing(void*) {}

struct FirstKey {
  FirstKey() { __cxa_thread_atexit(end_nothing, &nothing_to_end, nullptr); }
};
__attribute__((init_priority(101))) FirstKey first_key;

}  // namespace

#endif
