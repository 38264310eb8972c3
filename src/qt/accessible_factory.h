#pragma once
// Screen-reader interfaces of our own for widgets whose stock ones say too little or too much:
// the jog dial and the page tabs. Installing more than once is harmless.

namespace tavro {

void InstallAccessibleFactory();

}  // namespace tavro
