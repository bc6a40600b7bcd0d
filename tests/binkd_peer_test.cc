// A real binkd log: Debian's binkd, two nodes on 127.0.0.1 in temporary
// directories, each polling the other twice; then a run reads both logs and
// the screens show exactly the sessions of those polls. Skipped when binkd
// is not installed (scripts/setup.sh installs it for the tests).
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "program_runner.h"
#include "testing/process.h"
#include "testing/temp_dir.h"

namespace talvero {
namespace {

// The binkd program that scripts/setup.sh unpacks from its package, never
// installed as a service.
constexpr char kBinkd[] = TALVERO_SOURCE_DIR "/build-binkd/usr/sbin/binkd";

// A TCP port on 127.0.0.1 that nothing listens on now.
int FreePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return 0;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0) {
    port = ntohs(a.sin_port);
  }
  close(s);
  return port;
}

struct Node {
  std::string Name;  // "a"
  std::string Address;
  std::string System;
  std::string Sysop;
  int Port = 0;
};

// The least a binkd node needs: its address and names, its directories,
// its log at the usual level, its port, and the other node by address.
std::string Config(const std::string& dir, const Node& self, const Node& other) {
  const std::string d = dir + "/" + self.Name;
  // clang-format off
  return "domain fidonet " + d + "/out 2\n"
         "address " + self.Address + "\n"
         "sysname \"" + self.System + "\"\n"
         "sysop \"" + self.Sysop + "\"\n"
         "location \"Test Lab\"\n"
         "nodeinfo 115200,TCP,BINKP\n"
         "log " + d + "/binkd.log\n"
         "loglevel 4\n"
         "conlog 0\n"
         "iport " + std::to_string(self.Port) + "\n"
         "inbound " + d + "/in\n"
         "inbound-nonsecure " + d + "/in\n"
         "temp-inbound " + d + "/tmp\n"
         "try 1\n"
         "node " + other.Address + " 127.0.0.1:" + std::to_string(other.Port) + " -\n";
  // clang-format on
}

std::string LocalDateText() {
  std::time_t now = std::time(nullptr);
  std::tm local;
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++n;
  return n;
}

TEST(BinkdPeerTest, PollsBetweenTwoRealNodesAreTheSessionsOnTheScreen) {
  if (access(kBinkd, X_OK) != 0) {
    GTEST_SKIP() << kBinkd << " is not there (scripts/setup.sh test unpacks binkd's package there)";
  }
  const std::string date_before = LocalDateText();
  TempDir dir;
  Node a{"a", "2:280/1@fidonet", "Alpha BBS", "Al Pha", FreePort()};
  Node b{"b", "2:280/2@fidonet", "Beta BBS", "Bea Ta", FreePort()};
  ASSERT_NE(a.Port, 0);
  ASSERT_NE(b.Port, 0);
  ASSERT_NE(a.Port, b.Port);
  for (const Node* n : {&a, &b}) {
    for (const char* sub : {"", "/out", "/in", "/tmp"}) {
      ASSERT_EQ(mkdir((dir.path() + "/" + n->Name + sub).c_str(), 0755), 0);
    }
  }
  const std::string a_cfg = dir.Join("a/binkd.cfg");
  const std::string b_cfg = dir.Join("b/binkd.cfg");
  PutFile(a_cfg, Config(dir.path(), a, b));
  PutFile(b_cfg, Config(dir.path(), b, a));

  // Both servers, each stopped by timeout should the test not stop it.
  std::vector<int> servers;
  for (const std::string* cfg : {&a_cfg, &b_cfg}) {
    servers.push_back(StartDetached({"timeout", "60", kBinkd, "-s", *cfg}, dir.path()));
  }
  // Until each listens: its log says so (a bounded wait).
  for (const char* n : {"a", "b"}) {
    bool listening = false;
    for (int i = 0; i < 200 && !listening; ++i) {
      listening =
          GetFile(dir.Join(std::string(n) + "/binkd.log")).find("listen on") != std::string::npos;
      if (!listening) usleep(50 * 1000);
    }
    ASSERT_TRUE(listening) << n << " did not start listening";
  }

  // Two polls each way, one after the other; each client quits when its
  // poll is done.
  const int kPolls = 2;
  for (int i = 0; i < kPolls; ++i) {
    for (const auto& [cfg, other] : {std::pair{a_cfg, b.Address}, std::pair{b_cfg, a.Address}}) {
      ProcessResult poll =
          RunProcess({"timeout", "30", kBinkd, "-p", "-P", other, cfg}, dir.path(), {}, 30000);
      ASSERT_EQ(poll.ExitCode, 0) << poll.Err;
    }
  }
  // A server's side of a session may end after the client has quit: wait
  // (bounded) until each log holds the done lines of all its sessions, so
  // that stopping the servers cuts none of them short.
  for (const char* n : {"a", "b"}) {
    bool all_done = false;
    for (int i = 0; i < 200 && !all_done; ++i) {
      all_done = Count(GetFile(dir.Join(std::string(n) + "/binkd.log")), "] done (") >= 2u * kPolls;
      if (!all_done) usleep(50 * 1000);
    }
  }
  for (int pid : servers) {
    kill(pid, SIGTERM);
    WaitForExit(pid);
  }
  const std::string a_log = GetFile(dir.Join("a/binkd.log"));
  const std::string b_log = GetFile(dir.Join("b/binkd.log"));
  ASSERT_EQ(Count(a_log, "] done ("), 2u * kPolls) << a_log;
  ASSERT_EQ(Count(b_log, "] done ("), 2u * kPolls) << b_log;

  ProgramDir p;
  p.MakeDir("txt");
  p.WriteControl({"BBS Test Lab", "TEXTPATH txt", "BINKD 1 " + dir.Join("a/binkd.log"),
                  "BINKD 2 " + dir.Join("b/binkd.log")});
  ProcessResult run = p.Run();
  ASSERT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  if (LocalDateText() != date_before) GTEST_SKIP() << "the date changed during the test";

  // Node a's log holds its two outgoing and two incoming sessions, all with
  // node b; node b's the same with node a. Each is a row with "IP".
  const std::string todays = p.Get("txt/TODAYS.ASC");
  auto row_end = [](std::string names, const std::string& tag, const std::string& line) {
    names.resize(52 - tag.size(), ' ');
    return "\x0B[0B" + names + " [" + tag + "]  \x0B[09" + line + "  \x0B[0B   IP\r\n";
  };
  const std::string beta = row_end("Beta BBS, Bea Ta", "2:280/2", "1");
  const std::string alpha = row_end("Alpha BBS, Al Pha", "2:280/1", "2");
  EXPECT_EQ(Count(todays, beta), 2u * kPolls) << todays;
  EXPECT_EQ(Count(todays, alpha), 2u * kPolls) << todays;
  EXPECT_NE(todays.find(" \x0B[0B"
                        "8\x0B[09 calls today (\x0B[0B"
                        "0\x0B[09 on bbs)"),
            std::string::npos)
      << todays;

  ProcessResult check = p.Run(0, {"--check"});
  EXPECT_EQ(Count(check.Out,
                  ": 4 sessions count today; left out: 0 failed, 0 unfinished, 0 "
                  "without an address\n"),
            2u)
      << check.Out;
}

}  // namespace
}  // namespace talvero
