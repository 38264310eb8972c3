#pragma once
// Screen-reader interfaces of our own for widgets whose stock ones say too little or too much:
// the jog dial, the page tabs, the named drop-down lists and the alert line. Installing more than once is harmless.

namespace tavro {

// A widget with this property set (before it is first asked for) reads as an alert, which a
// screen reader speaks as it appears.
inline constexpr char kAlertProperty[] = "tavroAlert";

void InstallAccessibleFactory();

}  // namespace tavro
