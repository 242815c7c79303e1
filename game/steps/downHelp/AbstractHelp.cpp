/*
 * Holds a tool's counts and passes them to a progress bar if one is set. The setters store the
 * value first and then update the bar, so the counts stay right without a bar.
 */
#include "game/steps/downHelp/AbstractHelp.h"

namespace game::steps {

void AbstractHelp::setBox(const std::shared_ptr<rt::MovieClip>& boxMC, int boxIndex) {
    m_boxMC = boxMC;
    m_boxIndex = boxIndex;
}

void AbstractHelp::setSound(std::string itemSoundName, std::string completeSoundName, std::string completeEffectName) {
    m_itemSoundName = std::move(itemSoundName);
    m_comleteSoundName = std::move(completeSoundName);
    m_completeEffectName = std::move(completeEffectName);
}

void AbstractHelp::setBoxVisible(bool v) {
    if (!m_boxMC) return;
    m_boxMC->setVisible(v);
    // The frame is set after every visibility change, since tools may share one box and each shows
    // its own frame.
    m_boxMC->gotoAndStop(m_boxIndex);
}

bool AbstractHelp::boxVisible() const { return m_boxMC && m_boxMC->visible(); }

void AbstractHelp::freshProgressBar() {
    if (!m_progressBar) return;
    m_progressBar->setVisible(true);
    // Everything is pushed again here because the setters skip unchanged values, so a bar attached
    // later, or last used by another tool, would otherwise show wrong counts.
    m_progressBar->setTotal(m_total);
    m_progressBar->setValue(m_index);
}

void AbstractHelp::stopTool() {
    if (m_progressBar) m_progressBar->setVisible(false);
}

void AbstractHelp::setTotal(int v) {
    if (v == m_total) return;
    m_total = v;
    if (m_progressBar) m_progressBar->setTotal(v);
}

void AbstractHelp::setIndex(int v) {
    if (v == m_index) return;
    m_index = v;
    if (m_progressBar) m_progressBar->setValue(v);
}

}  // namespace game::steps
