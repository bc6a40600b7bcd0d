// The run's lock on a directory, which keeps overlapping runs (a scheduler
// that starts one after every call, several nodes at midnight) from
// replacing each other's screens. Runs of one installation take it on the
// program's directory before the control file is read; the run takes it on
// the text directory before the first screen file is made, and on the web
// pages' directory before the first page.
//
// A run that finds the lock held waits for it: after a second it says so on
// the console, after kLockWaitLimitMs it gives up with error 5 and has
// written nothing. An interrupt while waiting ends the run as anywhere
// else. Where no lock can be had the run says so and goes on without it.
// Where an entry that is no file holds the name of the lock file, no run
// could ever take the lock: the run ends at once with error 5, naming the
// entry to remove.
//
// A run that holds the text directory's lock gives it up before it takes
// the web pages' directory's. One that needs several directories' locks at
// once takes them in one order, the same for every run, so that two
// installations whose directories are each other's never hold one each
// and wait for the other.
#ifndef TALVERO_APP_RUN_LOCK_H_
#define TALVERO_APP_RUN_LOCK_H_

#include <cstdint>

#include "text/short_string.h"

namespace talvero {

constexpr int64_t kLockWaitLimitMs = 60 * 1000;
constexpr int64_t kLockNoticeAfterMs = 1000;
constexpr int kLockPollMs = 20;

// What TakeRunLock took: Taken when the lock was not held before, so that
// the run gives it up again.
struct RunLock {
  bool Taken = false;
};

// Takes the lock on dir ("" is the current directory), waiting for it as
// above. The lock is held until GiveUpRunLock or the end of the run; a lock
// this run holds already is not taken again.
RunLock TakeRunLock(const ShortString& dir);
// Gives up the lock the latest TakeRunLock took, for other runs to take;
// locks are given up in the reverse order of their taking.
void GiveUpRunLock(const RunLock& lock);

// Takes the locks on count directories (duplicates and "" allowed) in the
// order of the directories' identities on the system (Platform::
// IdentifyDirectory); one that cannot be identified last, where its lock
// fails on its own. GiveUpRunLocks gives them up again, in the reverse
// order. REQUIRES: count <= kMaxRunLocks.
constexpr int kMaxRunLocks = 4;
struct RunLocks {
  RunLock Locks[kMaxRunLocks];  // in the order taken
  int Count = 0;
};
RunLocks TakeRunLocksInOrder(const ShortString* dirs, int count);
void GiveUpRunLocks(const RunLocks& locks);

}  // namespace talvero

#endif  // TALVERO_APP_RUN_LOCK_H_
