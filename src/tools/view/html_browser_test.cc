// The HTML page of talvero-view in a real browser: headless chromium renders
// a small screen, and the screenshot must show the DOS colours the colour
// codes name and a screen that wraps after 80 columns.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#ifdef TALVERO_HAVE_PNG
#include <png.h>
#endif

#include "testing/process.h"
#include "testing/record_fixtures.h"
#include "testing/temp_dir.h"

namespace talvero {
namespace {

std::string Chromium() {
  for (const char* name : {"chromium", "chromium-browser"}) {
    if (HaveProgram(name)) return name;
  }
  return "";
}

struct Image {
  int Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;  // 0xRRGGBB
  uint32_t at(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
  // How many pixels of pixel row y are of this colour.
  int CountInRow(int y, uint32_t colour) const {
    int n = 0;
    for (int x = 0; x < Width; ++x) n += at(x, y) == colour;
    return n;
  }
};

#ifdef TALVERO_HAVE_PNG
bool ReadPng(const std::string& path, Image* image) {
  png_image png = {};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  png.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) return false;
  image->Width = static_cast<int>(png.width);
  image->Height = static_cast<int>(png.height);
  image->Pixels.resize(static_cast<size_t>(image->Width) * image->Height);
  for (size_t i = 0; i < image->Pixels.size(); ++i) {
    image->Pixels[i] =
        (uint32_t{rgb[3 * i]} << 16) | (uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
  }
  return true;
}
#endif

// A headless chromium's screenshot of dir/page, 1000 pixels wide, as
// dir/shot.png.
ProcessResult Screenshot(const std::string& chromium, const TempDir& dir, const std::string& page,
                         int height) {
  std::vector<std::string> args = {"timeout",
                                   "120",
                                   chromium,
                                   "--headless",
                                   "--disable-gpu",
                                   "--disable-quic",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--user-data-dir=" + dir.Join("profile"),
                                   "--hide-scrollbars",
                                   "--force-device-scale-factor=1",
                                   "--window-size=1000," + std::to_string(height),
                                   "--screenshot=" + dir.Join("shot.png")};
  if (geteuid() == 0) args.push_back("--no-sandbox");
  args.push_back("file://" + dir.Join(page));
  return RunProcess(args);
}

// The screenshot of dir/page read into *image. Without libpng the test is
// skipped once the screenshot is taken: its pixels are not checked.
void ScreenshotPixels(const std::string& chromium, const TempDir& dir, const std::string& page,
                      int height, Image* image) {
  ProcessResult shot = Screenshot(chromium, dir, page, height);
  ASSERT_EQ(shot.ExitCode, 0) << shot.Err;
  ASSERT_TRUE(PathExists(dir.Join("shot.png"))) << shot.Err;
#ifndef TALVERO_HAVE_PNG
  (void)image;
  GTEST_SKIP() << "libpng is not installed (Debian: apt-get install libpng-dev): the screenshot "
                  "was taken but its pixels are not checked";
#else
  ASSERT_TRUE(ReadPng(dir.Join("shot.png"), image));
#endif
}

TEST(HtmlBrowserTest, ChromiumShowsTheScreenInDosColoursAndEightyColumns) {
  std::string chromium = Chromium();
  if (chromium.empty()) {
    GTEST_SKIP() << "chromium is not installed (Debian: apt-get install chromium): the browser "
                    "check of talvero-view --html is skipped";
  }
  TempDir dir;
  const std::string block8 = std::string(8, '\xdb');  // full blocks fill their cell with colour
  std::string screen =
      " \x0b[0BLight cyan: \x0b[0B" + block8 + "\r\n" + " \x0b[0EYellow on blue: \x0b[1E" + block8 +
      "    \r\n" + " \x0b[06Brown: " + block8 + "\r\n" + " \x0b[0FWhite: " + block8 + "\r\n" +
      // 81 light green blocks: the 81st wraps onto the next line of the screen.
      "\x0b[0A" + std::string(81, '\xdb') + "\r\n" + "\r\n \x0b[0DPress [Enter]\x01\x0c";
  PutFile(dir.Join("SCREEN.ASC"), screen);
  ProcessResult html = RunProcess({TALVERO_VIEW_BINARY, "--html", dir.Join("SCREEN.ASC")});
  ASSERT_EQ(html.ExitCode, 0) << html.Err;
  PutFile(dir.Join("screen.html"), html.Out);

  Image image;
  ScreenshotPixels(chromium, dir, "screen.html", 400, &image);
  if (HasFatalFailure() || IsSkipped()) return;
  ASSERT_EQ(image.Width, 1000);
  std::map<uint32_t, int> count;
  for (uint32_t p : image.Pixels) ++count[p];
  EXPECT_GT(count[0x55FFFF], 100) << "light cyan ^K[0B";
  EXPECT_GT(count[0xFFFF55], 100) << "yellow ^K[1E";
  EXPECT_GT(count[0x0000AA], 100) << "the blue background of ^K[1E";
  EXPECT_GT(count[0xAA5500], 100) << "brown ^K[06";
  EXPECT_GT(count[0xFFFFFF], 100) << "white ^K[0F";
  EXPECT_EQ(count[0xFF0000] + count[0x00FF00] + count[0x0000FF], 0)
      << "colours outside the palette";

  // Rows through the light green line: 80 blocks wide, then one block on
  // the next.
  int widest = 0, wrapped = 0;  // pixels of light green in a row
  for (int y = 0; y < image.Height; ++y) widest = std::max(widest, image.CountInRow(y, 0x55FF55));
  for (int y = 0; y < image.Height; ++y) {
    const int green = image.CountInRow(y, 0x55FF55);
    if (green > 0 && green < widest / 4) wrapped = std::max(wrapped, green);
  }
  ASSERT_GT(wrapped, 0) << "the 81st block did not wrap";
  double columns = static_cast<double>(widest) / wrapped;
  EXPECT_GT(columns, 70.0) << widest << " / " << wrapped;
  EXPECT_LT(columns, 90.0) << widest << " / " << wrapped;
}

// The page a run of the program writes, TODAYS.HTM, in chromium: the rows
// of its calls show the screens' colours, the times in light blue and the
// caller in light cyan on the same pixel rows.
TEST(HtmlBrowserTest, ChromiumShowsTheColoursOfARowOfTheRunsPage) {
  std::string chromium = Chromium();
  if (chromium.empty())
    GTEST_SKIP() << "chromium is not installed (Debian: apt-get install chromium)";
  TempDir dir;
  std::filesystem::copy_file(TALVERO_BINARY, dir.Join("talvero"));
  std::filesystem::create_directory(dir.Join("txt"));
  std::filesystem::create_directory(dir.Join("www"));
  // The caller's name of full blocks fills its cells with its colour.
  const std::string blocks(30, '\xdb');
  PutFile(dir.Join("lastcall.bbs"), RecordFile(std::vector<LastCallRecord>{
                                        LastCall(1, blocks.c_str(), "", 28800, "14:05", "14:20")}));
  PutFile(dir.Join("TALVERO.CTL"),
          "BBS Browser Board\r\nTEXTPATH txt\r\nHTMLPATH www\r\nLASTCALL lastcall.bbs\r\n");
  ProcessResult run = RunProcess({dir.Join("talvero")}, dir.path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err << run.Out;
  ASSERT_TRUE(PathExists(dir.Join("www/TODAYS.HTM"))) << run.Err;

  Image image;
  ScreenshotPixels(chromium, dir, "www/TODAYS.HTM", 500, &image);
  if (HasFatalFailure() || IsSkipped()) return;
  // The pixel rows of the caller's blocks, and in them the row's other colours.
  int cyan_rows = 0, light_blue = 0, rule_blue = 0;
  for (int y = 0; y < image.Height; ++y) {
    const int cyan = image.CountInRow(y, 0x55FFFF);
    const int blue = image.CountInRow(y, 0x5555FF);
    rule_blue += image.CountInRow(y, 0x0000AA);
    if (cyan > 100) {
      ++cyan_rows;
      light_blue += blue;
    }
  }
  EXPECT_GT(cyan_rows, 5) << "the caller's light cyan blocks";
  EXPECT_GT(light_blue, 20) << "the row's times and line number in light blue";
  EXPECT_GT(rule_blue, 50) << "the blue rule line";
}

}  // namespace
}  // namespace talvero
