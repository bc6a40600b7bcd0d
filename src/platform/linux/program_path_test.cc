/*
 * Checks the joining of paths and the search for a started program. The joining cases are text
 * only and need none of their paths to exist, while the search cases build a temporary directory,
 * since StartedPath asks the file system about each candidate.
 */
#include "platform/linux/program_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "testing/temp_dir.h"

namespace talvero {
namespace {

// Turns the unterminated result into a string, so a returned 0 shows as "". The cap must not
// exceed the 4096 bytes of the buffer.
std::string Absolute(const char* cwd, const char* path, size_t cap = 4096) {
  char out[4096];
  size_t n = AbsolutePath(cwd, path, out, cap);
  return std::string(out, n);
}

TEST(AbsolutePath, JoinsAndTakesOutDotSteps) {
  static const struct {
    const char* Cwd;
    const char* Path;
    const char* Want;
  } kCases[] = {
      {"/opt/bbs", "node1/talvero", "/opt/bbs/node1/talvero"},
      {"/opt/bbs", "./node1/talvero", "/opt/bbs/node1/talvero"},
      {"/opt/bbs/node2", "../node1/talvero", "/opt/bbs/node1/talvero"},
      {"/opt/bbs", "/usr/bin/talvero", "/usr/bin/talvero"},
      {"/opt/bbs", "//usr//bin/./talvero", "/usr/bin/talvero"},
      {"/", "../../talvero", "/talvero"},
      {"/", "talvero", "/talvero"},
      {"/opt", "a/b/../../c/talvero", "/opt/c/talvero"},
      {"/opt", "", ""},
  };
  for (const auto& c : kCases) EXPECT_EQ(Absolute(c.Cwd, c.Path), c.Want) << c.Path;
  // A result that does not fit gives 0.
  EXPECT_EQ(Absolute("/opt/bbs", "talvero", 10), "");
  // The result is 16 bytes, and a cap of exactly 16 is enough because no NUL is written. With 10,
  // "/opt/bbs/" takes 9 and the last step no longer fits.
  EXPECT_EQ(Absolute("/opt/bbs", "talvero", 16), "/opt/bbs/talvero");
}

TEST(StartedPath, ANameWithoutSlashIsLookedUpInPath) {
  TempDir dir;
  const std::string d = dir.path();
  PutFile(dir.Join("talvero"), "#!/bin/sh\n");
  chmod(dir.Join("talvero").c_str(), 0755);
  mkdir(dir.Join("plain").c_str(), 0755);
  PutFile(dir.Join("plain/talvero"), "not executable");
  char out[4096];
  auto started = [&](const char* argv0, const char* cwd, const char* path) {
    size_t n = StartedPath(argv0, cwd, path, out, sizeof out);
    return std::string(out, n);
  };
  // The wanted file is in the last entry: the search must pass a missing directory and then a file
  // of the right name that may not be executed.
  const std::string search = "/nonexistent:" + d + "/plain:" + d;
  EXPECT_EQ(started("talvero", "/", search.c_str()), d + "/talvero");
  // An empty entry is the current directory.
  EXPECT_EQ(started("talvero", d.c_str(), "/nonexistent::/bin"), d + "/talvero");
  EXPECT_EQ(started("talvero", "/", "/nonexistent"), "");
  EXPECT_EQ(started("", "/", search.c_str()), "");
  // With a "/" PATH plays no part.
  EXPECT_EQ(started("./talvero", "/opt/bbs", search.c_str()), "/opt/bbs/talvero");
}

}  // namespace
}  // namespace talvero
