// Two runs that lock the same two directories, named in opposite orders
// (two installations whose text directory and web folder are each other's),
// with real processes and the system's own locks.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/run_lock.h"
#include "platform/native_platform.h"
#include "platform/platform_wrapper.h"
#include "testing/short_text.h"
#include "testing/temp_dir.h"

namespace talvero {
namespace {

// The system's platform, but that each run, once its first try for a lock
// has been made, waits (up to 5 s) until the other's has too: so each run
// holds what it took first when it tries for its second.
class MeetingRun : public PlatformWrapper {
 public:
  MeetingRun(Platform* real, int tell_fd, int hear_fd)
      : PlatformWrapper(real), tell_(tell_fd), hear_(hear_fd) {}
  LockResult TryLockDirectory(const ShortString& dir) override {
    if (tries_ == 1) {
      struct pollfd p = {hear_, POLLIN, 0};
      char b;
      if (poll(&p, 1, 5000) == 1) (void)read(hear_, &b, 1);
    }
    const LockResult result = PlatformWrapper::TryLockDirectory(dir);
    if (++tries_ == 1) (void)write(tell_, "x", 1);
    return result;
  }

 private:
  int tell_;
  int hear_;
  int tries_ = 0;
};

TEST(RunLockOrderTest, DirectoriesNamedInOppositeOrdersAreLockedInOneOrder) {
  TempDir dir;
  const std::string a = dir.Join("a/");
  const std::string b = dir.Join("b/");
  ASSERT_EQ(0, mkdir(a.c_str(), 0755));
  ASSERT_EQ(0, mkdir(b.c_str(), 0755));
  int to_second[2];
  int to_first[2];
  ASSERT_EQ(0, pipe(to_second));
  ASSERT_EQ(0, pipe(to_first));

  // Each run takes both locks (the lock of a run that gives up after the
  // limit ends it with 5), holds them a moment and ends.
  auto run = [&](const std::string& one, const std::string& two, int tell, int hear) {
    const pid_t pid = fork();
    if (pid == 0) {
      NativePlatform real;
      MeetingRun meeting(&real, tell, hear);
      ScopedPlatform scope(&meeting);
      const ShortString dirs[] = {Name(one), Name(two)};
      (void)TakeRunLocksInOrder(dirs, 2);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      _exit(0);
    }
    return pid;
  };
  const auto start = std::chrono::steady_clock::now();
  const pid_t first = run(a, b, to_second[1], to_first[0]);
  const pid_t second = run(b, a, to_first[1], to_second[0]);
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);

  // Both end well before the limit; runs that waited on each other would
  // wait it out, and are stopped after a third of it.
  const auto bound = std::chrono::milliseconds(kLockWaitLimitMs / 3);
  int ended = 0;
  for (pid_t pid : {first, second}) {
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() - start > bound) {
        kill(first, SIGKILL);
        kill(second, SIGKILL);
        (void)waitpid(pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) ++ended;
  }
  EXPECT_EQ(ended, 2) << "the runs waited on each other";
  for (int fd : {to_second[0], to_second[1], to_first[0], to_first[1]}) close(fd);
}

}  // namespace
}  // namespace talvero
