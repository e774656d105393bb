/*
 * Checks Windows-style system calls: version numbers, user and machine names, debug output, locks,
 * atomic operations, sleeping and ids. Names and the process id are compared with what the host's
 * own commands and getpid report, while the version is a fixed set of numbers. Threads are joined
 * before their results are read, so those reads cannot race.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "kernel/debug_output.h"
#include "kernel/synchronization.h"
#include "kernel/system_info.h"
#include "kernel/text_case.h"
#include "testing/test_support.h"

namespace {

using lumen::testing::RunCommand;
using lumen::testing::ScopedEnv;

// The commands end their output with a line break that the calls do not return. The empty check
// comes first, since back() on an empty string is undefined.
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

TEST(SystemInfo, ReportsWindowsXp) {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof(info);
  ASSERT_TRUE(GetVersionExA(&info));
  EXPECT_EQ(info.dwMajorVersion, 5u);
  EXPECT_EQ(info.dwMinorVersion, 1u);
  EXPECT_EQ(info.dwBuildNumber, 2600u);
  EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
  OSVERSIONINFOEXW ex{};
  ex.dwOSVersionInfoSize = sizeof(ex);
  ASSERT_TRUE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&ex)));
  EXPECT_EQ(ex.wProductType, VER_NT_WORKSTATION);
  EXPECT_EQ(ex.szCSDVersion[0], u'S');
  OSVERSIONINFOA wrong{};
  wrong.dwOSVersionInfoSize = 100;
  EXPECT_FALSE(GetVersionExA(&wrong));
  // The low byte holds the major version and the next one the minor: 5 and 1 give 0x0105.
  EXPECT_EQ(GetVersion() & 0xFFFF, 0x0105u);
}

TEST(SystemInfo, NamesTheUserAndTheMachine) {
  std::string user = Trimmed(RunCommand({"id", "-un"}).out);
  char buffer[256];
  DWORD size = sizeof(buffer);
  ASSERT_TRUE(GetUserNameA(buffer, &size));
  EXPECT_EQ(std::string(buffer), user);
  // On success the size of the user name counts the terminating null, while that of the computer
  // name below does not. When the buffer is too small, both give the size needed with the null.
  EXPECT_EQ(size, user.size() + 1);
  DWORD small = 1;
  EXPECT_FALSE(GetUserNameA(buffer, &small));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(small, user.size() + 1);

  std::string host = Trimmed(RunCommand({"hostname"}).out);
  // Cuts at the first dot, or nowhere when find returns npos, and then to 15 characters:
  // "node7.lab" becomes "NODE7".
  host = lumen::ToUpperUtf8(host.substr(0, host.find('.'))).substr(0, 15);
  size = sizeof(buffer);
  ASSERT_TRUE(GetComputerNameA(buffer, &size));
  EXPECT_EQ(std::string(buffer), host);
  EXPECT_EQ(size, host.size());
  small = 1;
  EXPECT_FALSE(GetComputerNameA(buffer, &small));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
  EXPECT_EQ(small, host.size() + 1);
  WCHAR wide[64];
  size = 64;
  EXPECT_TRUE(GetComputerNameW(wide, &size));
  EXPECT_EQ(size, host.size());
}

TEST(DebugOutput, GoesToStderrOnlyWhenAsked) {
  {
    ScopedEnv off("LUMEN_DEBUG_OUTPUT", nullptr);
    testing::internal::CaptureStderr();
    OutputDebugStringA("hidden\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
  // Both halves run in one process, so a switch read once and remembered would fail here.
  ScopedEnv on("LUMEN_DEBUG_OUTPUT", "1");
  testing::internal::CaptureStderr();
  OutputDebugStringA("shown: ");
  OutputDebugStringW(u"\u00E9t\u00E9\n");
  OutputDebugStringA(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "shown: \xC3\xA9t\xC3\xA9\n");
}

TEST(Synchronization, CriticalSectionsAreReentrantAndExclusive) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  EnterCriticalSection(&section);  // the owner may enter again
  EXPECT_EQ(section.RecursionCount, 2);
  // Starts true, so false can only come from the attempt. That runs on another thread because the
  // owner's own attempt would succeed.
  std::atomic<bool> taken{true};
  std::thread([&] { taken = TryEnterCriticalSection(&section) != 0; }).join();
  EXPECT_FALSE(taken);
  LeaveCriticalSection(&section);
  std::thread([&] { taken = TryEnterCriticalSection(&section) != 0; }).join();
  EXPECT_FALSE(taken);  // still held once
  LeaveCriticalSection(&section);
  LeaveCriticalSection(&section);  // one leave too many changes nothing
  EXPECT_EQ(section.RecursionCount, 0);

  // A plain integer: 4 threads of 20000 steps reach 80000 reliably only if the lock keeps them
  // apart.
  int64_t counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        lumen::CriticalSectionLock lock(section);
        ++counter;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(counter, 80000);
  DeleteCriticalSection(&section);
}

TEST(Synchronization, InterlockedCallsReturnWindowsValues) {
  LONG value = 5;
  EXPECT_EQ(InterlockedIncrement(&value), 6);
  EXPECT_EQ(InterlockedDecrement(&value), 5);
  EXPECT_EQ(InterlockedExchange(&value, 9), 5);
  EXPECT_EQ(InterlockedExchangeAdd(&value, 3), 9);
  EXPECT_EQ(value, 12);
  // The new value is passed before the expected one: 12 is not 7, so 1 is not stored. Like the
  // exchanges above, this returns the old value, whereas increment and decrement return the new
  // one.
  EXPECT_EQ(InterlockedCompareExchange(&value, 1, 7), 12);  // no match: unchanged
  EXPECT_EQ(value, 12);
  EXPECT_EQ(InterlockedCompareExchange(&value, 1, 12), 12);
  EXPECT_EQ(value, 1);
  int a = 0, b = 0;
  PVOID slot = &a;
  EXPECT_EQ(InterlockedCompareExchangePointer(&slot, &b, &a), &a);
  EXPECT_EQ(slot, &b);
  LONG shared = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 50000; ++i) InterlockedIncrement(&shared);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(shared, 200000);
}

TEST(Synchronization, SleepAndIds) {
  auto start = std::chrono::steady_clock::now();
  Sleep(20);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
  Sleep(0);
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
  // The main thread waits in join while the other runs, so both ids are in use at once and must
  // differ.
  DWORD main_thread = GetCurrentThreadId(), other = 0;
  std::thread([&] { other = GetCurrentThreadId(); }).join();
  EXPECT_NE(main_thread, other);
}

}  // namespace
