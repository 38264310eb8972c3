/*
 * Builds the whole listing as one text from the devices present and the stored profile, then
 * prints it; the status is 0 whatever was found.
 */
#include "qt/list_ports.h"

#include <cstdio>

#include "platform/message_box.h"
#include "platform/profile_file.h"
#include "platform/serial_port_list.h"
#include "riglink/port_map.h"

namespace tavro {

int ListPorts(const std::string& settingsPath) {
  StderrMessageBox messages;
  const ProfileFile profile(settingsPath, &messages);
  const std::string text = ListPortsText(SuggestPorts(ListSerialPorts(), profile, ResolveDevicePath));
  std::fputs(text.c_str(), stdout);
  return 0;
}

}  // namespace tavro
