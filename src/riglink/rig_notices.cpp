#include "riglink/rig_notices.h"

#include <algorithm>

#include "protocols/number_text.h"
#include "protocols/yaesu.h"
#include "protocols/rig_kinds.h"
#include "resources/operator_texts.h"

namespace tavro {

namespace {

bool IsFrequencyCause(SendSkip cause) { return cause != SendSkip::kUnknownMode; }

}  // namespace

std::string NoticeText(int rig, const RigRow& row, SendSkip cause, double dialMHz, const std::string& mode) {
  std::string text = "Rig" + std::to_string(rig + 1) + ": ";
  const std::string mhz = FormatFixed(dialMHz, 6) + " MHz";
  switch (cause) {
    case SendSkip::kTooManyDigits:
      return text + mhz + " does not fit " + std::to_string(yaesu::ParseDigitCount(row.digits)) + " digits";
    case SendSkip::kOutOfRange:
      return text + mhz + " is out of range for " + std::string(KindTraits(row.kind).name);
    case SendSkip::kNegative:
      return text + mhz + " after the offset is below zero";
    case SendSkip::kUnknownMode:
      return text + std::string(KindTraits(row.kind).name) + " has no code for mode " + mode;
    case SendSkip::kNone:
      break;
  }
  return text;
}

std::string RowNoticeText(const RigRow& row, SendSkip cause, double dialMHz, const std::string& mode) {
  const std::string mhz = FormatFixed(dialMHz, 6);
  const std::string kind(KindTraits(row.kind).name);
  switch (cause) {
    case SendSkip::kTooManyDigits:
      return Format(OperatorText::kNoticeTooManyDigits, {mhz, std::to_string(yaesu::ParseDigitCount(row.digits))});
    case SendSkip::kOutOfRange: return Format(OperatorText::kNoticeOutOfRange, {mhz, kind});
    case SendSkip::kNegative: return Format(OperatorText::kNoticeNegative, {mhz});
    case SendSkip::kUnknownMode: return Format(OperatorText::kNoticeUnknownMode, {kind, mode});
    case SendSkip::kNone: break;
  }
  return {};
}

void RigNotices::Judge(int rig, const RigRow& row, const SendPlan& plan, const std::string& mode) {
  if (rig < 0 || rig >= kRigCount) return;
  if (plan.freqTried) {
    if (plan.freqSkip == SendSkip::kNone) Forget(rig, true);
    else Tell(rig, row, plan.freqSkip, plan.dialMHz, mode);
  }
  if (plan.modeTried) {
    if (!plan.modeSkipped) Forget(rig, false);
    else Tell(rig, row, SendSkip::kUnknownMode, plan.dialMHz, mode);
  }
}

void RigNotices::Tell(int rig, const RigRow& row, SendSkip cause, double dialMHz, const std::string& mode) {
  auto& standing = m_standing[static_cast<std::size_t>(rig)];
  const bool told = std::any_of(standing.begin(), standing.end(),
                                [cause](const RigNotice& n) { return n.cause == cause; });
  if (told) return;
  standing.push_back(
      {rig, cause, NoticeText(rig, row, cause, dialMHz, mode), RowNoticeText(row, cause, dialMHz, mode)});
  if (m_listener) m_listener(standing.back());
  if (m_changed) m_changed(rig);
}

void RigNotices::Forget(int rig, bool frequencyCauses) {
  auto& standing = m_standing[static_cast<std::size_t>(rig)];
  const auto erased = std::erase_if(
      standing, [frequencyCauses](const RigNotice& n) { return IsFrequencyCause(n.cause) == frequencyCauses; });
  if (erased > 0 && m_changed) m_changed(rig);
}

std::string RigNotices::RowText(int rig) const {
  std::string text;
  for (const RigNotice& n : Standing(rig)) {
    if (!text.empty()) text += JapaneseText(OperatorText::kNoticeJoin);
    text += n.rowText;
  }
  return text;
}

}  // namespace tavro
