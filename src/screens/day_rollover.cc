#include "app/console.h"
#include "calls/call_table.h"
#include "fileutil/file_utils.h"
#include "platform/files.h"
#include "screens/screens.h"

namespace talvero {

namespace {
constexpr uint16_t kUnitId = 0x0603;
}  // namespace

// A new screen smaller than the one it replaces means the table has started
// afresh: a new day. The previous screen, the last of that day, is then kept
// as YSTERDAY.ASC. A failed copy or deletion is not looked at; a TODAYS.ASC
// that could not be deleted makes the rename fail, which ends the run with
// the new screen still in TODAYS.BAK.
void RollOverDay() {
  const ShortString current = TextPath + "TODAYS.ASC";
  const ShortString fresh = TextPath + "TODAYS.BAK";
  const int32_t current_size = FileSizeOf(current);
  const int32_t fresh_size = FileSizeOf(fresh);

  if (fresh_size < current_size) {
    ConsoleLine("Writing " + TextPath + "YSTERDAY.ASC");
    DuplicateFile(current, TextPath + "YSTERDAY.ASC");
  }
  EraseFile(current);
  // Renaming never replaces an existing file.
  RenameOrDie(fresh, current, TALVERO_HERE);
}

}  // namespace talvero
