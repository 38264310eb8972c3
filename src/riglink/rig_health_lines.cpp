/*
 * Turns port states and port notices into the text of the rig rows. The free functions build that
 * text purely from the values passed in; RigHealthLines adds the memory of what was told and when.
 * OnNotice records a return or a loss, announces one sentence and ends in Refresh, which words
 * each rig from its present health and reports the lines that changed. Expiry happens only inside
 * Refresh, so it has to be called regularly.
 */
#include "riglink/rig_health_lines.h"

#include <algorithm>

#include "resources/operator_texts.h"

namespace tavro {

namespace {

// Units are cut off, not rounded: 99 s stays in seconds, 100 s reads as 1 minute, 5999 s as 99
// minutes and 6000 s as 1 hour. A negative duration counts as 0.
std::string WordHeard(std::optional<std::chrono::steady_clock::duration> since) {
  using namespace std::chrono;
  if (!since) return std::string(OperatorTextFor(OperatorText::kNothingHeard));
  const auto secs = std::max<long long>(0, duration_cast<seconds>(*since).count());
  if (secs < 100) return Format(OperatorText::kHeardSeconds, {std::to_string(secs)});
  if (secs < 100 * 60) return Format(OperatorText::kHeardMinutes, {std::to_string(secs / 60)});
  return Format(OperatorText::kHeardHours, {std::to_string(secs / 3600)});
}

std::string WordFault(const PortFault& fault) {
  const std::string device = fault.path.empty() ? std::string(OperatorTextFor(OperatorText::kNoDevice)) : fault.path;
  if (fault.reason.empty()) return device;
  return Format(OperatorText::kLostReason, {device, fault.reason});
}

}  // namespace

std::string WordRefusal(std::string line, PortRefusal refusal) {
  switch (refusal) {
    case PortRefusal::kHeld: return Format(OperatorText::kHeldByOther, {line});
    case PortRefusal::kOtherDevice: return Format(OperatorText::kOtherDeviceAt, {line});
    case PortRefusal::kNone: break;
  }
  return line;
}

// `fault` and `refusal` count only for a lost port, `sinceHeard`, `back` and `silent` only for an
// open one. A port that is both back and silent shows both, as a warning.
HealthLine WordHealth(PortState state, const PortFault& fault,
                      std::optional<std::chrono::steady_clock::duration> sinceHeard, bool back, bool silent,
                      PortRefusal refusal) {
  switch (state) {
    case PortState::Closed: return {std::string(OperatorTextFor(OperatorText::kPortClosed)), false};
    case PortState::Lost:
      return {WordRefusal(Format(OperatorText::kLostWithReason, {OperatorTextFor(OperatorText::kPortLost), WordFault(fault)}),
                          refusal),
              true};
    case PortState::Open: break;
  }
  const OperatorText word = back ? OperatorText::kPortBack : OperatorText::kPortOpen;
  std::string line = Format(OperatorText::kHealthWithDetail, {OperatorTextFor(word), WordHeard(sinceHeard)});
  if (silent) return {Format(OperatorText::kNotAnswering, {line}), true};
  return {std::move(line), false};
}

void RigHealthLines::SetListeners(LineListener changed, Announcer announce) {
  m_changed = std::move(changed);
  m_announce = std::move(announce);
  // Makes the next Refresh hand the new listener a line for each rig, even an unchanged one.
  m_told.fill(false);
  m_announcedAt.reset();
}

void RigHealthLines::OnNotice(const PortNotice& notice) {
  if (notice.rig < 0 || notice.rig >= kRigCount) return;
  const auto r = static_cast<std::size_t>(notice.rig);
  const std::string rig = RowName(notice.rig), com = ComName(notice.com);
  std::string sentence;
  switch (notice.kind) {
    case PortNotice::Kind::Back:
      m_backAt[r] = m_clock.Now();
      sentence = Format(OperatorText::kBackAnnouncement, {rig, com});
      break;
    // A silent rig is still on its port: it is neither lost nor back.
    case PortNotice::Kind::Silent: sentence = Format(OperatorText::kSilentAnnouncement, {rig, com}); break;
    case PortNotice::Kind::Heard: sentence = Format(OperatorText::kAnswersAgainAnnouncement, {rig, com}); break;
    case PortNotice::Kind::Refused:
    case PortNotice::Kind::Lost:
      m_backAt[r].reset();
      sentence = Format(OperatorText::kLostAnnouncement, {rig, com, WordRefusal(WordFault(notice.fault), notice.refusal)});
      break;
  }
  // One time serves all rigs: a sentence at 0 s and another at 6 s are cleared together at 16 s.
  // Rig -1 marks that clearing.
  m_announcedAt = m_clock.Now();
  if (m_announce) m_announce(notice.rig, sentence);
  Refresh();
}

void RigHealthLines::Refresh() {
  if (m_announcedAt && m_clock.Now() - *m_announcedAt >= kBackShownFor) {
    m_announcedAt.reset();
    if (m_announce) m_announce(-1, {});
  }
  for (int rig = 0; rig < kRigCount; ++rig) {
    const auto r = static_cast<std::size_t>(rig);
    const PortState state = m_health.State(rig);
    // A port that is not open loses its return time, so a later opening without a Back notice does
    // not read as back.
    if (state != PortState::Open) m_backAt[r].reset();
    const bool back = m_backAt[r] && m_clock.Now() - *m_backAt[r] < kBackShownFor;
    if (!back) m_backAt[r].reset();
    HealthLine line = WordHealth(state, m_health.Fault(rig), m_health.SinceHeard(rig), back, m_health.Silent(rig),
                                 m_health.Refusal(rig));
    if (m_told[r] && line == m_lines[r]) continue;
    // Stored before the listener runs, so Line(rig) already gives the new line there.
    m_lines[r] = std::move(line);
    m_told[r] = true;
    if (m_changed) m_changed(rig, m_lines[r]);
  }
}

}  // namespace tavro
