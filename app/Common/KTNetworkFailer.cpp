/*
 * Shows a centred message on its own page and returns to the previous page when the left bar
 * button is clicked. viewDidLoad sets up the bar, then adds the label, which is made on first
 * request.
 */
#include "Common/KTNetworkFailer.h"

#include "Common/KTCommonResources.h"
#include "Common/KTStyle.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Color.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/Screen.h"

KTNetworkFailer::KTNetworkFailer(QObject* parent) : KTViewController(parent) {}

void KTNetworkFailer::viewDidLoad()
{
    KTViewController::viewDidLoad();
    setNavigationBar();
    view()->addSubview(showNetworkFailer());
}

void KTNetworkFailer::setNavigationBar()
{
    // Comes before the image below is looked up by name.
    KTCommonResources::load();
    navigationItem()->setLeftBarButtonItem(new kit::BarButtonItem(
        kit::Image::named(QStringLiteral("LeftNavigationBar")), kit::BarButtonItem::StylePlain, this,
        &KTNetworkFailer::onClickLeftButtonItem));
}

void KTNetworkFailer::onClickLeftButtonItem()
{
    if (kit::NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

kit::Label* KTNetworkFailer::showNetworkFailer()
{
    // The QPointer turns null if the label is destroyed, so a later call builds a new one.
    if (!m_showNetworkFailer) {
        const QRectF screen = kit::Screen::mainScreen().bounds();
        // On a screen 600 high the label covers 200 to 260.
        m_showNetworkFailer = new kit::Label(QRectF(0, screen.height() / 3, screen.width(), 60));
        m_showNetworkFailer->setText(QStringLiteral("网络连接失败，请检查网络！"));
        m_showNetworkFailer->setTextAlignment(kit::TextAlignment::Center);
        m_showNetworkFailer->setFont(KTStyle::bodyFont());
        m_showNetworkFailer->setTextColor(kit::Color::darkGray());
    }
    return m_showNetworkFailer;
}
