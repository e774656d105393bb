/*
 * Builds Windows critical sections on recursive pthread mutexes, and Sleep and the ids on system
 * calls. The owner and count beside each mutex are changed only while it is held, so
 * initialisation must come before any other use.
 */
#include "synchronization.h"

#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&section->Mutex, &attributes);
  pthread_mutexattr_destroy(&attributes);
  section->RecursionCount = 0;
  section->OwningThread = 0;
  section->SpinCount = 0;
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spin_count) {
  InitializeCriticalSection(section);
  section->SpinCount = spin_count;
  return TRUE;
}

void EnterCriticalSection(LPCRITICAL_SECTION section) {
  pthread_mutex_lock(&section->Mutex);
  // Written after the lock is gained, so a waiting thread cannot overwrite the owner's entry.
  section->OwningThread = GetCurrentThreadId();
  ++section->RecursionCount;
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
  if (pthread_mutex_trylock(&section->Mutex) != 0) return FALSE;
  section->OwningThread = GetCurrentThreadId();
  ++section->RecursionCount;
  return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) {
  if (section->RecursionCount <= 0 || section->OwningThread != GetCurrentThreadId()) return;
  // The owner must be cleared before the unlock; afterwards the next thread may already have
  // entered its own id.
  if (--section->RecursionCount == 0) section->OwningThread = 0;
  pthread_mutex_unlock(&section->Mutex);
}

void DeleteCriticalSection(LPCRITICAL_SECTION section) { pthread_mutex_destroy(&section->Mutex); }

void Sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  if (milliseconds == INFINITE) {
    // pause returns after each handled signal, hence the loop.
    for (;;) pause();
  }
  timespec delay{};
  delay.tv_sec = static_cast<time_t>(milliseconds / 1000);
  delay.tv_nsec = static_cast<decltype(delay.tv_nsec)>(milliseconds % 1000) * 1000000;
  // An interrupted nanosleep writes the time left back into `delay`, so the next round sleeps only
  // the remainder.
  while (nanosleep(&delay, &delay) != 0 && errno == EINTR) {
  }
}

DWORD GetCurrentThreadId() { return static_cast<DWORD>(gettid()); }
DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }
