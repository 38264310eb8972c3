/*
 * Makes the Windows row the one ThisHost returns in this build.
 */
#include "station/host_system.h"

namespace tavro {

const HostSystem& ThisHost() { return kWindowsHost; }

}  // namespace tavro
