/*
 * Builds the identity text; the line break keeps the two paths from running together into another
 * pair's identity.
 */
#include "platform/instance_lock.h"

namespace tavro {

std::string InstanceLock::Identity(std::string_view executablePath, std::string_view settingsPath) {
  std::string identity(kPrefix);
  identity += executablePath;
  if (!settingsPath.empty()) {
    identity += '\n';
    identity += settingsPath;
  }
  return identity;
}

}  // namespace tavro
