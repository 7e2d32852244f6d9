/*
 * Animates a button for a fixed time under a clear cover. start() sets a repeating frame timer and
 * a delayed stop; that stop passes through judgeIsUpdating(), which raises m_isUpdateTime, to
 * stopTime(), which also needs m_isCanStop.
 */
#include "Shop/KTPackageRefresh.h"

#include "kit/core/Clock.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Image.h"
#include "kit/ui/View.h"

namespace {

constexpr double kFrameInterval = 0.1;
constexpr double kRunTime = 1.8;
constexpr int kFrameCount = 8;

kit::Image frame(int number)
{
    return kit::Image::named(QStringLiteral("MyPackageUpdate%1").arg(number));
}

}  // namespace

KTPackageRefresh::KTPackageRefresh(kit::Button* button, QObject* parent) : QObject(parent), m_button(button)
{
}

kit::View* KTPackageRefresh::coverView() const
{
    return m_cover;
}

bool KTPackageRefresh::isRunning() const
{
    return m_timer && m_timer->isValid();
}

void KTPackageRefresh::start()
{
    if (!m_button)
        return;
    if (!m_cover) {
        m_cover = new kit::View(m_button->frame());
        m_cover->setBackgroundColor(kit::Color::clear());
    }
    // Added again on each start, because stopTime() takes the cover out of its parent.
    if (auto* header = dynamic_cast<kit::View*>(m_button->parentWidget()))
        header->addSubview(m_cover);
    m_cover->raise();
    m_cover->show();
    // While this is false, stopTime() returns without effect.
    m_isUpdateTime = false;
    kit::after(this, kRunTime, [this] { judgeIsUpdating(); });
    if (m_timer)
        m_timer->invalidate();
    m_timer = kit::Timer::scheduled(
        kFrameInterval, true, [this] { changeButtonImage(); }, this);
    m_picterNumber = 0;
}

void KTPackageRefresh::changeButtonImage()
{
    // After frame 7 the counter is 8 and wraps to 0, so one turn takes 8 × 0.1 = 0.8 s.
    if (m_picterNumber > kFrameCount - 1)
        m_picterNumber = 0;
    if (m_button)
        m_button->setImage(frame(m_picterNumber));
    ++m_picterNumber;
}

void KTPackageRefresh::judgeIsUpdating()
{
    m_isUpdateTime = true;
    stopTime();
}

void KTPackageRefresh::stopTime()
{
    // If m_isCanStop is false, m_isUpdateTime stays raised, so a later call can still end the run.
    if (!m_isUpdateTime || !m_isCanStop)
        return;
    if (m_button)
        m_button->setImage(frame(0));
    if (m_timer)
        m_timer->invalidate();
    m_isUpdateTime = false;
    if (m_cover)
        m_cover->removeFromSuperview();
}
