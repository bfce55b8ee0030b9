#include "support/RealtimeProbe.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define VARNELLE_PROBE_AVAILABLE 0
#else
 #define VARNELLE_PROBE_AVAILABLE 1
#endif

namespace realtime
{
namespace
{
thread_local Counts* probeCounts = nullptr;
}

bool available() { return VARNELLE_PROBE_AVAILABLE != 0; }

ScopedProbe::ScopedProbe() : previous (probeCounts) { probeCounts = &current; }
ScopedProbe::~ScopedProbe() { probeCounts = previous; }

#if VARNELLE_PROBE_AVAILABLE
namespace
{
void countAllocation() noexcept { if (probeCounts != nullptr) ++probeCounts->allocations; }
void countFree (void* p) noexcept { if (p != nullptr && probeCounts != nullptr) ++probeCounts->frees; }
void countLock() noexcept { if (probeCounts != nullptr) ++probeCounts->locks; }
} // namespace
#endif
} // namespace realtime

#if VARNELLE_PROBE_AVAILABLE
 #include <pthread.h>

// glibc's own entry points, so the replacements below can forward to them.
extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void* __libc_memalign (size_t, size_t);
extern "C" void __libc_free (void*);

extern "C"
{
void* malloc (size_t size) { realtime::countAllocation(); return __libc_malloc (size); }
void* calloc (size_t n, size_t size) { realtime::countAllocation(); return __libc_calloc (n, size); }
void* realloc (void* p, size_t size) { realtime::countAllocation(); return __libc_realloc (p, size); }
void* aligned_alloc (size_t alignment, size_t size) { realtime::countAllocation(); return __libc_memalign (alignment, size); }
void* memalign (size_t alignment, size_t size) { realtime::countAllocation(); return __libc_memalign (alignment, size); }
int posix_memalign (void** out, size_t alignment, size_t size)
{
    realtime::countAllocation();
    *out = __libc_memalign (alignment, size);
    return *out != nullptr ? 0 : 12; // ENOMEM
}
void free (void* p) { realtime::countFree (p); __libc_free (p); }
}

// Every lock the audio path could reach goes through one of these (a wait on a
// condition needs its mutex first). They forward to glibc's own versioned
// entry points, bound at link time so no lookup runs inside a lock call.
extern "C" int glibcMutexLock (pthread_mutex_t*);
extern "C" int glibcMutexTryLock (pthread_mutex_t*);
extern "C" int glibcReadLock (pthread_rwlock_t*);
extern "C" int glibcWriteLock (pthread_rwlock_t*);
__asm__ (".symver glibcMutexLock, __pthread_mutex_lock@GLIBC_2.2.5");
__asm__ (".symver glibcMutexTryLock, __pthread_mutex_trylock@GLIBC_2.2.5");
__asm__ (".symver glibcReadLock, __pthread_rwlock_rdlock@GLIBC_2.2.5");
__asm__ (".symver glibcWriteLock, __pthread_rwlock_wrlock@GLIBC_2.2.5");

extern "C"
{
int pthread_mutex_lock (pthread_mutex_t* m) { realtime::countLock(); return glibcMutexLock (m); }
int pthread_mutex_trylock (pthread_mutex_t* m) { realtime::countLock(); return glibcMutexTryLock (m); }
int pthread_rwlock_rdlock (pthread_rwlock_t* l) { realtime::countLock(); return glibcReadLock (l); }
int pthread_rwlock_wrlock (pthread_rwlock_t* l) { realtime::countLock(); return glibcWriteLock (l); }
}
#endif
