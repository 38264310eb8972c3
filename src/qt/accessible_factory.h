#pragma once
// Screen-reader interfaces of our own for widgets whose stock ones say too little or too much:
// the jog dial and the page tabs. Installing more than once is harmless.

namespace tavro {

// A widget with this property set (before it is first asked for) reads as an alert, which a
// screen reader speaks as it appears.
inline constexpr char kAlertProperty[] = "tavroAlert";

void InstallAccessibleFactory();

}  // namespace tavro
