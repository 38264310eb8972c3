#include "platform/local_time.h"

namespace tavro {

std::tm LocalTime(std::time_t when) {
  std::tm local{};
  // The reentrant form: the plain one hands out a buffer shared by every thread.
  if (localtime_r(&when, &local) == nullptr) return std::tm{};
  return local;
}

}  // namespace tavro
