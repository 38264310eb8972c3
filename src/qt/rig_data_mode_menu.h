#pragma once
// The data-mode menu on each rig row's kind selector (right click or the menu key): how an ICOM
// rig carries its data modes, as DataModeMenuFor lists the choices. Only a row whose kind has
// the setting opens it; the choice goes to the page logic.

#include <QObject>

#include <memory>

class QMenu;
class QPoint;

namespace tavro {

class CForm1Dlg;
class RigPageView;

// Connects only lambdas, so it needs no meta-object of its own.
class RigDataModeMenu final : public QObject {
 public:
  // `view` owns this object; `page` must outlive it.
  RigDataModeMenu(RigPageView& view, CForm1Dlg& page);

  // The menu rig `rig`'s kind selector opens, or null when its kind has no data-mode setting.
  // Its actions carry their choice: triggering one sets it.
  std::unique_ptr<QMenu> BuildMenu(int rig);

 private:
  void Show(int rig, const QPoint& at);

  RigPageView& m_view;
  CForm1Dlg& m_page;
};

}  // namespace tavro
