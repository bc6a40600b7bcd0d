#include "calls/today.h"

namespace talvero {

LocalDate TodayDate;

}  // namespace talvero
