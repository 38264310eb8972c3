#include "qt/program_icon.h"

#include <QImage>
#include <QPixmap>

#include "resources/icon128.h"
#include "resources/icon_raster.h"

namespace tavro {

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : icon128::kSizes) {
    const std::vector<std::uint32_t> pixels = DrawProgramIcon(size);
    // The words are premultiplied 0xAARRGGBB, this format's own; the image copies them.
    const QImage image(reinterpret_cast<const uchar*>(pixels.data()), size, size, size * 4,
                       QImage::Format_ARGB32_Premultiplied);
    icon.addPixmap(QPixmap::fromImage(image.copy()));
  }
  return icon;
}

}  // namespace tavro
