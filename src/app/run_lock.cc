/*
 * Keeps runs that share a directory apart by taking and giving up locks on directories through the
 * platform layer. A busy lock is polled until it is had or the wait limit fails the run, while a
 * directory that cannot be locked at all only brings a warning. The returned RunLock records
 * whether this call took the lock, and GiveUpRunLock acts on that alone. Callers needing several
 * locks get them in an order based on directory identity and give them up in reverse.
 */
#include "app/run_lock.h"

#include "app/console.h"
#include "platform/dos_error.h"
#include "platform/fatal.h"
#include "platform/platform.h"
#include "text/added_lines.h"
#include "text/text_tools.h"

namespace talvero {

namespace {

constexpr uint16_t kUnitId = 0x0102;

ShortString Shown(const ShortString& dir) {
  return dir.empty() ? ShortString("the current directory") : dir;
}

}  // namespace

RunLock TakeRunLock(const ShortString& dir) {
  LockResult result = Sys().TryLockDirectory(dir);
  if (result == LockResult::kTaken) return RunLock{true};
  // A directory that does not exist has nothing in it to protect; what the
  // run wants of it fails on its own.
  if (result == LockResult::kHeld || result == LockResult::kNoDirectory) return RunLock{};

  const int64_t start = Sys().Milliseconds();
  bool told = false;
  while (result == LockResult::kBusy) {
    const int64_t waited = Sys().Milliseconds() - start;
    if (waited >= kLockWaitLimitMs) {
      ShortString line = ErrorLine("another run held the lock on ");
      line.Append(Shown(dir));
      line.Append(" for ");
      line.Append(NumToText(static_cast<int32_t>(kLockWaitLimitMs / 1000)));
      line.Append(" s; giving up");
      ConsoleLine(line);
      Fail(kErrAccessDenied, TALVERO_HERE);
    }
    if (!told && waited >= kLockNoticeAfterMs) {
      ShortString line = WarningLine("waiting for another run, which holds the lock on ");
      line.Append(Shown(dir));
      ConsoleLine(line);
      told = true;
    }
    Sys().Sleep(kLockPollMs);
    // An interrupt while waiting ends the run before the next try.
    EndRunIfInterrupted();
    result = Sys().TryLockDirectory(dir);
  }
  if (result == LockResult::kLockNameTaken || result == LockResult::kTakeOverNameTaken) {
    ShortString name = dir;
    // An empty dir gets no separator, since a leading slash would name the root instead of the
    // current directory.
    if (!name.empty() && name.data()[name.length() - 1] != '/' &&
        name.data()[name.length() - 1] != '\\') {
      name.Append("/");
    }
    name.Append(result == LockResult::kLockNameTaken ? kLockFileName : kTakeOverName);
    ShortString line = ErrorLine(name);
    line.Append(" is not a lock file, and no run can lock ");
    line.Append(Shown(dir));
    line.Append(" while it is there; remove it");
    ConsoleLine(line);
    Fail(kErrAccessDenied, TALVERO_HERE);
  }
  if (result == LockResult::kUnavailable) {
    ShortString line = WarningLine("no lock can be had on ");
    line.Append(Shown(dir));
    line.Append("; running without it");
    ConsoleLine(line);
  }
  // Polling can also end in kHeld or kNoDirectory; like kUnavailable, these give Taken false, so
  // the caller goes on without a lock to give up.
  return RunLock{result == LockResult::kTaken};
}

void GiveUpRunLock(const RunLock& lock) {
  if (lock.Taken) Sys().UnlockDirectory();
}

// Two runs that list the same directories differently still lock the identified ones in one order,
// so neither holds a lock the other awaits while awaiting the other's.
RunLocks TakeRunLocksInOrder(const ShortString* dirs, int count) {
  struct Place {
    DirectoryId Id;
    bool Known;
    int Index;
  };
  Place order[kMaxRunLocks];
  if (count > kMaxRunLocks) count = kMaxRunLocks;
  for (int i = 0; i < count; ++i) {
    // IdentifyDirectory returns true on failure; Id is then never compared.
    order[i].Known = !Sys().IdentifyDirectory(dirs[i], &order[i].Id);
    order[i].Index = i;
  }
  // Known ones first, by identity; the rest in the order given.
  for (int i = 1; i < count; ++i) {
    for (int j = i; j > 0; --j) {
      const Place& a = order[j - 1];
      const Place& b = order[j];
      // Identities ranking 7, unknown, 3 become 7, 3, unknown and then 3, 7, unknown; equal ones
      // keep their given order.
      const bool swap = a.Known ? b.Known && b.Id < a.Id : b.Known;
      if (!swap) break;
      const Place t = order[j - 1];
      order[j - 1] = order[j];
      order[j] = t;
    }
  }
  RunLocks taken;
  for (int i = 0; i < count; ++i) taken.Locks[taken.Count++] = TakeRunLock(dirs[order[i].Index]);
  return taken;
}

void GiveUpRunLocks(const RunLocks& locks) {
  for (int i = locks.Count; i-- > 0;) GiveUpRunLock(locks.Locks[i]);
}

}  // namespace talvero
