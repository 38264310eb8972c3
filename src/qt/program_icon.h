#pragma once
// The program's icon (resource 128), drawn from its shapes at every size a desktop asks for.

#include <QIcon>

namespace tavro {

QIcon ProgramIcon();

}  // namespace tavro
