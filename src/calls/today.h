// Today's local calendar date, read once when the run starts (StartUp). The
// day of the month of it is TodayDay; the whole date tells whether a file
// was last written today.
#ifndef TALVERO_CALLS_TODAY_H_
#define TALVERO_CALLS_TODAY_H_

#include "platform/platform.h"

namespace talvero {

extern LocalDate TodayDate;

}  // namespace talvero

#endif  // TALVERO_CALLS_TODAY_H_
