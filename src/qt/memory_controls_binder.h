#pragma once
// Gives the memory and scan controls of the remote panel's page their behaviour: the operator's
// clicks and edits go to the memories and the scan, and what they change is repainted from their
// state. The page itself only lays the controls out.

#include <QObject>

#include "memories/scan_panel.h"

namespace tavro {

class CMemoryPanel;
class RemotePanelView;

// The keyboard modifiers of the last press on a memory button, which is what its click means.
class ClickModifiers final : public IKeyState {
 public:
  KeyModifiers Modifiers() const override { return m_held; }
  void Set(KeyModifiers held) { m_held = held; }

 private:
  KeyModifiers m_held;
};

class MemoryControlsBinder final : public QObject {
  Q_OBJECT

 public:
  // A child of `view`; `memories` and `clicks` (the memories' key state) must outlive it.
  MemoryControlsBinder(RemotePanelView& view, CMemoryPanel& memories, ClickModifiers& clicks);
  ~MemoryControlsBinder() override;

  // Repaints every memory and scan control from the memories' state.
  void Refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Wire();

  RemotePanelView& m_view;
  CMemoryPanel& m_memories;
  ClickModifiers& m_clicks;
};

}  // namespace tavro
