// The program's directory is the directory of the path the program was
// started by: a link to the program in a node's directory reads that
// directory's TALVERO.CTL, however the link is started. A first argument
// that does not lead to the program itself gives way to the program's real
// path.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "program_runner.h"

namespace talvero {
namespace {

namespace fs = std::filesystem;

// A second short directory, for a node of the BBS.
class NodeDir {
 public:
  NodeDir() {
    char templ[] = "/tmp/tvnXXXXXX";
    if (mkdtemp(templ) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = templ;
  }
  ~NodeDir() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const std::string& path() const { return dir_; }

 private:
  std::string dir_;
};

// The line that tells where the control file is read from.
std::string ReadingLine(const ProcessResult& r) {
  for (const std::string& line : r.lines()) {
    if (line.rfind("Reading ", 0) == 0) return line;
  }
  return "";
}

TEST(ProgramPathTest, TheControlFileIsReadBesideThePathTheProgramWasStartedBy) {
  ProgramDir installed;  // the one real program, as in /usr/bin
  NodeDir node;
  const std::string n = node.path();
  fs::create_symlink(installed.Path("talvero"), n + "/talvero");
  std::FILE* ctl = std::fopen((n + "/TALVERO.CTL").c_str(), "wb");
  ASSERT_NE(ctl, nullptr);
  std::fputs("BBS Node One\r\nTEXTPATH ", ctl);
  std::fputs(n.c_str(), ctl);
  std::fputs("\r\n", ctl);
  std::fclose(ctl);
  const std::string parent = fs::path(n).parent_path();
  const std::string leaf = fs::path(n).filename();

  static const struct {
    const char* What;
    int Start;  // 0 the link's full path, 1 relative, 2 through PATH, 3 another first argument
  } kCases[] = {
      {"the link by its full path", 0},
      {"the link by a relative path with . and .. steps", 1},
      {"the link found through PATH", 2},
      {"a first argument that names another program", 3},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.What);
    std::vector<std::string> argv;
    std::string cwd = "/";
    std::vector<std::string> env;
    std::string want_dir = n + "/";
    switch (c.Start) {
      case 0:
        argv = {n + "/talvero"};
        break;
      case 1:
        argv = {"./" + leaf + "/./../" + leaf + "//talvero"};
        cwd = parent;
        break;
      case 2:
        argv = {"talvero"};
        env = {"PATH=/nonexistent:" + n + ":/usr/bin:/bin"};
        break;
      case 3:
        // bash's exec -a sets the first argument to a file that exists
        // but is not the program: the real path counts.
        argv = {"bash", "-c", "exec -a /bin/sh " + n + "/talvero"};
        want_dir = installed.dir();
        break;
    }
    fs::remove(n + "/TODAYS.ASC");
    ProcessResult r = RunCommand(argv, cwd, env);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(ReadingLine(r), "Reading " + want_dir + "TALVERO.CTL") << r.Err;
    if (c.Start != 3) {
      EXPECT_TRUE(fs::exists(n + "/TODAYS.ASC")) << r.Err;
    }
  }
}

}  // namespace
}  // namespace talvero
