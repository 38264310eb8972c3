// Writes the program's icon as a Windows icon file (.ico), one image per size the icon is drawn
// in, from the same drawing as the window's icon. The Windows package puts it beside tavro.exe for
// the Start-menu entry and the Apps list.
//   tavro-write-ico FILE

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

#include "resources/icon128.h"
#include "resources/icon_raster.h"

namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// One image: a 32-bit bitmap (straight, not premultiplied, alpha; rows bottom up) and the 1-bit
// mask that older readers look at, both as an icon file holds them.
std::vector<std::uint8_t> IconImage(int size) {
  const std::vector<std::uint32_t> pixels = tavro::DrawProgramIcon(size);
  std::vector<std::uint8_t> out;
  Put32(out, 40);                               // header size
  Put32(out, static_cast<std::uint32_t>(size));
  Put32(out, static_cast<std::uint32_t>(size * 2));  // colour and mask
  Put16(out, 1);                                // planes
  Put16(out, 32);                               // bits per pixel
  for (int i = 0; i < 6; ++i) Put32(out, 0);    // no compression, sizes and palette left to the reader
  for (int y = size - 1; y >= 0; --y) {
    for (int x = 0; x < size; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y * size + x)];
      const std::uint32_t a = p >> 24;
      const auto straight = [a](std::uint32_t c) { return a == 0 ? 0u : (c * 255 + a / 2) / a; };
      out.push_back(static_cast<std::uint8_t>(straight(p & 0xFF)));
      out.push_back(static_cast<std::uint8_t>(straight((p >> 8) & 0xFF)));
      out.push_back(static_cast<std::uint8_t>(straight((p >> 16) & 0xFF)));
      out.push_back(static_cast<std::uint8_t>(a));
    }
  }
  const int maskRow = ((size + 31) / 32) * 4;
  for (int y = size - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(static_cast<std::size_t>(maskRow), 0);
    for (int x = 0; x < size; ++x) {
      if ((pixels[static_cast<std::size_t>(y * size + x)] >> 24) == 0) row[static_cast<std::size_t>(x / 8)] |= 0x80 >> (x % 8);
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argc > 0 ? argv[0] : "tavro-write-ico");
    return 2;
  }
  std::vector<std::vector<std::uint8_t>> images;
  for (int size : tavro::icon128::kSizes) images.push_back(IconImage(size));
  std::vector<std::uint8_t> file;
  Put16(file, 0);  // reserved
  Put16(file, 1);  // an icon
  Put16(file, static_cast<std::uint32_t>(images.size()));
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    const int size = tavro::icon128::kSizes[i];
    file.push_back(static_cast<std::uint8_t>(size >= 256 ? 0 : size));  // 0 stands for 256
    file.push_back(static_cast<std::uint8_t>(size >= 256 ? 0 : size));
    file.push_back(0);  // no palette
    file.push_back(0);
    Put16(file, 1);
    Put16(file, 32);
    Put32(file, static_cast<std::uint32_t>(images[i].size()));
    Put32(file, offset);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const auto& image : images) file.insert(file.end(), image.begin(), image.end());
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  if (!out) {
    std::fprintf(stderr, "tavro-write-ico: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
