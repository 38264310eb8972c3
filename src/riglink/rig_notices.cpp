/*
 * Decides which skipped or altered changes the operator hears of, and words each one twice: a full
 * English line naming the rig, and a shorter text for its row. Judge works from the plan of a
 * send, JudgeReplies from the findings of a receive. Both use the rig's list in m_standing as the
 * memory of what was told: a cause in the list stays quiet, and removing it lets it be told again.
 * New notices reach both listeners, removals only the change listener.
 */
#include "riglink/rig_notices.h"

#include <algorithm>

#include "protocols/number_text.h"
#include "protocols/yaesu.h"
#include "protocols/rig_kinds.h"
#include "resources/operator_texts.h"

namespace tavro {

namespace {

bool IsModeCause(SendSkip cause) { return cause == SendSkip::kUnknownMode || cause == SendSkip::kNearMode; }
// Everything that is not a mode cause counts here, kNone included. Reply notices carry kNone,
// which is why Forget has to exclude them by their flag.
bool IsFrequencyCause(SendSkip cause) { return !IsModeCause(cause); }
bool IsUnknownMode(SendSkip cause) { return cause == SendSkip::kUnknownMode; }


}  // namespace

std::string NoticeText(int rig, const RigRow& row, SendSkip cause, double dialMHz, const std::string& mode,
                       const std::string& sentAs, bool dataDropped) {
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
    case SendSkip::kNearMode:
      if (dataDropped) return text + std::string(KindTraits(row.kind).name) + " has no data modes: " + mode + " sent as " + sentAs;
      return text + std::string(KindTraits(row.kind).name) + " has no code for mode " + mode + ": sent as " + sentAs;
    case SendSkip::kBadDigitCount:
      return text + "Fketa=" + TrimText(row.digits) + " is no digit count " + std::string(KindTraits(row.kind).name) +
             " can send (1 to " + std::to_string(yaesu::kYaesu3SendMaxDigits) + ")";
    case SendSkip::kNone:
      break;
  }
  return text;
}

// Follows the same cases as NoticeText, so a new cause needs a wording in both. For kNone this
// gives an empty text, while NoticeText still gives its "Rig1: " prefix.
std::string RowNoticeText(const RigRow& row, SendSkip cause, double dialMHz, const std::string& mode,
                          const std::string& sentAs, bool dataDropped) {
  const std::string mhz = FormatFixed(dialMHz, 6);
  const std::string kind(KindTraits(row.kind).name);
  switch (cause) {
    case SendSkip::kTooManyDigits:
      return Format(OperatorText::kNoticeTooManyDigits, {mhz, std::to_string(yaesu::ParseDigitCount(row.digits))});
    case SendSkip::kOutOfRange: return Format(OperatorText::kNoticeOutOfRange, {mhz, kind});
    case SendSkip::kNegative: return Format(OperatorText::kNoticeNegative, {mhz});
    case SendSkip::kUnknownMode: return Format(OperatorText::kNoticeUnknownMode, {kind, mode});
    case SendSkip::kNearMode:
      return Format(dataDropped ? OperatorText::kNoticeNoDataModes : OperatorText::kNoticeNearMode, {kind, mode, sentAs});
    case SendSkip::kBadDigitCount:
      return Format(OperatorText::kNoticeBadDigitCount,
                    {TrimText(row.digits), kind, std::to_string(yaesu::kYaesu3SendMaxDigits)});
    case SendSkip::kNone: break;
  }
  return {};
}

// The two halves are judged apart, and a half that was not tried keeps its notices. With a
// frequency out of range and a mode taken as asked, the mode notices go and the frequency notice
// is added or stays.
void RigNotices::Judge(int rig, const RigRow& row, const SendPlan& plan, const std::string& mode) {
  if (rig < 0 || rig >= kRigCount) return;
  if (plan.freqTried) {
    if (plan.freqSkip == SendSkip::kNone) Forget(rig, IsFrequencyCause);
    else
      Tell(rig, plan.freqSkip, NoticeText(rig, row, plan.freqSkip, plan.dialMHz, mode),
           RowNoticeText(row, plan.freqSkip, plan.dialMHz, mode));
  }
  if (plan.modeTried) {
    if (plan.modeSkipped) {
      Tell(rig, SendSkip::kUnknownMode, NoticeText(rig, row, SendSkip::kUnknownMode, plan.dialMHz, mode),
           RowNoticeText(row, SendSkip::kUnknownMode, plan.dialMHz, mode));
    } else if (!plan.modeSentAs.empty()) {
      // Taken, though not as asked: the rig is no longer left out, but it is told once why.
      Forget(rig, IsUnknownMode);
      // An earlier near-mode notice is left standing above, so repeated sends in a near form do
      // not tell it again.
      Tell(rig, SendSkip::kNearMode,
           NoticeText(rig, row, SendSkip::kNearMode, plan.dialMHz, mode, plan.modeSentAs, plan.modeDataDropped),
           RowNoticeText(row, SendSkip::kNearMode, plan.dialMHz, mode, plan.modeSentAs, plan.modeDataDropped));
    } else {
      Forget(rig, IsModeCause);
    }
  }
}

// At most one reply notice stands per rig. While it stands, a further odd count changes nothing:
// told of 8 digits, the row keeps saying 8 until a receive reports `otherDigits` as 0.
void RigNotices::JudgeReplies(int rig, const RigRow& row, const ReplyFindings& findings) {
  if (rig < 0 || rig >= kRigCount) return;
  auto& standing = m_standing[static_cast<std::size_t>(rig)];
  const auto told = std::find_if(standing.begin(), standing.end(), [](const RigNotice& n) { return n.aboutReplies; });
  if (findings.otherDigits == 0) {
    if (told == standing.end()) return;
    standing.erase(told);
    if (m_changed) m_changed(rig);
    return;
  }
  if (told != standing.end()) return;
  const std::string sent = std::to_string(findings.otherDigits);
  const std::string said = std::to_string(yaesu::ParseDigitCount(row.digits));
  Add({rig, SendSkip::kNone, "Rig" + std::to_string(rig + 1) + " sends " + sent + " digits; its row says " + said,
       Format(OperatorText::kNoticeReplyDigits, {sent, said}), true});
}

// The cause alone decides whether it was told, not the text: a second frequency out of range
// leaves the first one's text standing. Different causes can stand side by side.
void RigNotices::Tell(int rig, SendSkip cause, std::string text, std::string rowText) {
  auto& standing = m_standing[static_cast<std::size_t>(rig)];
  const bool told = std::any_of(standing.begin(), standing.end(),
                                [cause](const RigNotice& n) { return !n.aboutReplies && n.cause == cause; });
  if (told) return;
  Add({rig, cause, std::move(text), std::move(rowText)});
}

void RigNotices::Add(RigNotice notice) {
  auto& standing = m_standing[static_cast<std::size_t>(notice.rig)];
  // Copied out first because the notice is moved into the list before the change listener needs
  // its rig.
  const int rig = notice.rig;
  standing.push_back(std::move(notice));
  // The notice is in the list already, so a listener that calls RowText sees it. It receives a
  // reference into the vector, which the next change to this rig's list can invalidate, so it must
  // copy what it keeps.
  if (m_listener) m_listener(standing.back());
  if (m_changed) m_changed(rig);
}

void RigNotices::Forget(int rig, bool (*matches)(SendSkip cause)) {
  auto& standing = m_standing[static_cast<std::size_t>(rig)];
  const auto erased =
      std::erase_if(standing, [matches](const RigNotice& n) { return !n.aboutReplies && matches(n.cause); });
  // One call covers all the notices removed, and none is made when nothing matched, so ordinary
  // successful sends cause no repaint.
  if (erased > 0 && m_changed) m_changed(rig);
}

// Joins the texts oldest first, with the separator only between them. A rig outside 0..2 throws
// from Standing instead of giving an empty text.
std::string RigNotices::RowText(int rig) const {
  std::string text;
  for (const RigNotice& n : Standing(rig)) {
    if (!text.empty()) text += OperatorTextFor(OperatorText::kNoticeJoin);
    text += n.rowText;
  }
  return text;
}

}  // namespace tavro
