#pragma once
// Draws a menu of the core's items (station/cat_port_menu.h) as a Qt menu and runs the chosen
// item's action.

#include <vector>

#include "station/cat_port_menu.h"

class QMenu;
class QPoint;
class QWidget;

namespace tavro {

void FillMenu(QMenu& menu, const std::vector<MenuItem>& items);
void ExecMenu(QWidget* parent, const std::vector<MenuItem>& items, const QPoint& at);

}  // namespace tavro
