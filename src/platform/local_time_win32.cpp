#include "platform/local_time.h"

namespace tavro {

std::tm LocalTime(std::time_t when) {
  std::tm local{};
  // The C runtime's reentrant form; its argument order is the reverse of POSIX localtime_r.
  if (localtime_s(&local, &when) != 0) return std::tm{};
  return local;
}

}  // namespace tavro
