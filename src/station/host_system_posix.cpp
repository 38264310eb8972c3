/*
 * Makes the Linux row the one ThisHost returns in this build.
 */
#include "station/host_system.h"

namespace tavro {

const HostSystem& ThisHost() { return kLinuxHost; }

}  // namespace tavro
