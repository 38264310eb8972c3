#pragma once
// A word to the operator when a rig is left out of a change: the value has no place in its dialect
// (a frequency wider than its digits or beyond its range, below zero after its offset, a mode it
// has no code for). Skipping stays right; saying nothing is not. Each rig hears of each cause
// once, until it takes a value of that kind again, so a dial turned through a band edge does not
// flood the operator.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "protocols/rig_dialects.h"
#include "protocols/rig_row.h"

namespace tavro {

struct RigNotice {
  int rig = 0;  // 0..2 for Rig 1..3
  SendSkip cause = SendSkip::kNone;
  std::string text;     // one line, "Rig2: 144.300000 MHz does not fit 8 digits"
  std::string rowText;  // the same in the window's words, without the rig, which the row names
  // Not about a change left out but about the rig's replies: they carry another digit count
  // than its row says, and are dropped ("Rig1 sends 8 digits; its row says 9").
  bool aboutReplies = false;

  bool operator==(const RigNotice&) const = default;
};

// The line told for a skip; `sentAs` and `dataDropped` tell of a mode sent in a near form.
std::string NoticeText(int rig, const RigRow& row, SendSkip cause, double dialMHz, const std::string& mode,
                       const std::string& sentAs = {}, bool dataDropped = false);
// What the rig's row in the window says of the skip.
std::string RowNoticeText(const RigRow& row, SendSkip cause, double dialMHz, const std::string& mode,
                          const std::string& sentAs = {}, bool dataDropped = false);

class RigNotices {
 public:
  using Listener = std::function<void(const RigNotice&)>;
  // Told of every new notice, as it arises.
  void SetListener(Listener listener) { m_listener = std::move(listener); }
  // Told whenever the notices standing for a rig change, so a view can repaint its row.
  void SetChangeListener(std::function<void(int rig)> listener) { m_changed = std::move(listener); }

  // What SendPort does with a change for `rig`: each skip not yet told is told; a half the rig
  // takes forgets the causes of that half.
  void Judge(int rig, const RigRow& row, const SendPlan& plan, const std::string& mode);
  // What the read rig's replies showed after a receive: a digit count at odds with its row is
  // told once, until its replies fit again.
  void JudgeReplies(int rig, const RigRow& row, const ReplyFindings& findings);
  // The notices that stand for a rig, oldest first.
  const std::vector<RigNotice>& Standing(int rig) const { return m_standing.at(static_cast<std::size_t>(rig)); }
  // The standing notices of a rig as one text for its row; empty when none stands.
  std::string RowText(int rig) const;

 private:
  void Tell(int rig, SendSkip cause, std::string text, std::string rowText);
  // Forgets the standing notices of `rig` whose cause `matches`.
  void Forget(int rig, bool (*matches)(SendSkip cause));
  void Add(RigNotice notice);

  std::array<std::vector<RigNotice>, kRigCount> m_standing{};
  Listener m_listener;
  std::function<void(int rig)> m_changed;
};

}  // namespace tavro
