// Clock reads go to the backend in force (real or virtual).
#include "platform/clock.h"

#include "platform/backend.h"

double clock_time_of_day() { return backend().time_of_day(); }
double clock_mono() { return backend().mono(); }
double clock_mono_time_of_day() { return backend().mono_time_of_day(); }
DosDate clock_date() { return backend().date(); }
DosTime clock_time() { return backend().time(); }

#include <ctime>
int64_t clock_unix_seconds() { return static_cast<int64_t>(std::time(nullptr)); }
