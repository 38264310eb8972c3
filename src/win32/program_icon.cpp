/*
 * Turns the drawn program icon into Windows icon handles. MakeProgramIcon copies the drawing into
 * a 32-bit bitmap, changing its alpha form on the way, and builds the icon from that.
 * MakeProgramIcons does this for the two system sizes, and the caller gives the pair back to
 * DestroyProgramIcons.
 */
#include "win32/program_icon.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "resources/icon_raster.h"

namespace tavro::win32 {

HICON MakeProgramIcon(int size) {
  const std::vector<std::uint32_t> pixels = DrawProgramIcon(size);
  if (pixels.empty()) return nullptr;
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof(header);
  header.bV5Width = size;
  header.bV5Height = -size;  // top-down rows, as drawn
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = ::GetDC(nullptr);
  HBITMAP colour = ::CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
  ::ReleaseDC(nullptr, screen);
  if (colour == nullptr || bits == nullptr) return nullptr;
  // An icon's colour bitmap carries straight alpha; the drawing's words are premultiplied.
  auto* out = static_cast<std::uint32_t*>(bits);
  // Rows of 32-bit pixels need no padding, so one running index serves both the drawing and the
  // bitmap.
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const std::uint32_t p = pixels[i];
    const std::uint32_t a = p >> 24;
    // Alpha 0 would divide by zero below, and at 255 both forms are the same.
    if (a == 0 || a == 255) {
      out[i] = p;
      continue;
    }
    // Divides the alpha back out, rounding to nearest: a channel of 64 under alpha 128 gives
    // (16320 + 64) / 128 = 128.
    const auto straight = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
    out[i] = a << 24 | straight((p >> 16) & 0xFF) << 16 | straight((p >> 8) & 0xFF) << 8 | straight(p & 0xFF);
  }
  HBITMAP mask = ::CreateBitmap(size, size, 1, 1, nullptr);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = colour;
  info.hbmMask = mask;
  // The icon takes copies of both bitmaps, so they are deleted here and the caller owns only the
  // icon.
  HICON icon = ::CreateIconIndirect(&info);
  ::DeleteObject(mask);
  ::DeleteObject(colour);
  return icon;
}

ProgramIcons MakeProgramIcons() {
  return ProgramIcons{MakeProgramIcon(::GetSystemMetrics(SM_CXICON)), MakeProgramIcon(::GetSystemMetrics(SM_CXSMICON))};
}

void DestroyProgramIcons(const ProgramIcons& icons) {
  if (icons.big) ::DestroyIcon(icons.big);
  if (icons.small) ::DestroyIcon(icons.small);
}

}  // namespace tavro::win32
