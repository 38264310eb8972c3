/*
 * Moves bytes between a dialect and its port slot, ending a message or a drain at the first byte
 * that fails, and supplies the empty coroutines that a dialect without polling or opening
 * questions inherits.
 */
#include "protocols/rig_dialect.h"

namespace tavro {

bool DialectLine::ReadInto() {
  const ByteRead read = ports.ReadByte(slot);
  if (!read.HasByte()) return false;
  rx.rxBuffer[static_cast<std::size_t>(rx.rxCount++)] = read.byte;
  return true;
}

bool DialectLine::DiscardWaiting() {
  while (BytesWaiting()) {
    // A driver can keep reporting bytes it does not deliver, so without this exit the loop might
    // not end.
    if (!ports.ReadByte(slot).HasByte()) return false;
  }
  return true;
}

void DialectLine::Write(std::span<const std::uint8_t> bytes) {
  for (std::uint8_t byte : bytes) {
    if (ports.WriteByte(slot, byte) != 0) return;
  }
}

void DialectLine::WriteText(std::string_view text) {
  for (char c : text) {
    if (ports.WriteByte(slot, static_cast<std::uint8_t>(c)) != 0) return;
  }
}

Task IRigDialect::Poll(DialectLine&) const { co_return; }

Task IRigDialect::AskState(DialectLine&) const { co_return; }

SendSkip FieldSkip(bool fits, double dialMHz) {
  if (fits) return SendSkip::kNone;
  return dialMHz < 0.0 ? SendSkip::kNegative : SendSkip::kOutOfRange;
}

}  // namespace tavro
