#pragma once
// One line on the top edge of each rig row's group of the rig-control page, saying why that rig was
// left out of a change (a value it cannot hold); empty while nothing stands for it.

#include <array>

#include "protocols/rig_row.h"

class QLabel;
class QWidget;

namespace tavro {

class RigNotices;

class RigNoticeLabels {
 public:
  // The labels become children of `page`, the rig-control page's view; `notices` must outlive them.
  RigNoticeLabels(QWidget& page, const RigNotices& notices);
  // Repaints rig `rig`'s line from the notices.
  void Refresh(int rig);

 private:
  QWidget& m_page;
  const RigNotices& m_notices;
  std::array<QLabel*, kRigCount> m_labels{};
};

}  // namespace tavro
