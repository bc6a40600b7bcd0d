// The demo BBS's call-source files, made from a readable text description.
//
// The description is a text file (UTF-8) of sections, each naming one file
// to make, and one line per record:
//
//   # a comment; blank lines are ignored
//   [lastcall ra/LASTCALL.BBS]
//   # line | logon | logoff | speed | caller name    | city
//     1    | 07:58 | 08:21  | 14400 | Anna Lindqvist | Uppsala
//   [history velmox/HISTORY.DAT]
//   # day   | connect | minutes | speed | node        | name 1       | name 2
//     today | 02:10   | 3       | 14400 | 2:201/329.0 | Kestrel BBS  | Rune Halvorsen
//
// Fields are separated by "|"; spaces around them do not count. The day of a
// history record is "today" or "today-N" (N days before), and becomes the
// record's date text "DD Mon YY" for the date given, so the files made at
// any moment hold calls of that day and of others. Texts are stored in code
// page 437. Records are encoded by the program's own record layouts.
#ifndef TALVERO_TOOLS_DEMO_DEMO_DESCRIPTION_H_
#define TALVERO_TOOLS_DEMO_DEMO_DESCRIPTION_H_

#include <ctime>
#include <string>
#include <vector>

namespace talvero::demo {

struct DemoFile {
  std::string Path;   // as the section names it, relative to the demo directory
  std::string Bytes;  // the records
  int Records = 0;
};

// Makes the files of the description for the local date today. On an error
// gives false with a message naming the line in *error.
bool BuildDemoFiles(const std::string& description, const std::tm& today,
                    std::vector<DemoFile>* files, std::string* error);

// The date text of the day `days_back` days before today: "DD Mon YY".
std::string DateTextBefore(const std::tm& today, int days_back);

}  // namespace talvero::demo

#endif  // TALVERO_TOOLS_DEMO_DEMO_DESCRIPTION_H_
