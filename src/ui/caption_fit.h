#pragma once

class QWidget;

namespace tavro {

// Labels and check boxes have the room the template's font needs; the substitute font may run
// wider, and a caption that does not fit is drawn smaller rather than cut off or spilled over the
// next control.
void FitCaption(QWidget& widget);

}  // namespace tavro
