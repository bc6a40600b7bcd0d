// A terminal takes the tools' UTF-8 as it is: nothing to prepare.
#include "tools/common/tool_console.h"

namespace talvero::tools {

void PrepareConsoleOutput() {}

void RestoreConsoleOutput() {}

}  // namespace talvero::tools
