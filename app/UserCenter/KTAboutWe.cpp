/*
 * Builds the about screen from views placed relative to one another and handles its three taps:
 * back, call and service agreement. The getters create their view on first use and keep it, so
 * viewDidLoad can ask for a frame before that view is added. Positions depend on that: the version
 * label hangs on the picture's frame, and the contact rows on the agreement button's.
 */
#include "UserCenter/KTAboutWe.h"

#include "Common/KTCommonResources.h"
#include "Common/KTStyle.h"
#include "Common/KTUtility.h"
#include "UserCenter/KTContactRows.h"
#include "UserCenter/KTExceptions.h"
#include "UserCenter/KTUserCenterResources.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/TextMetrics.h"

namespace {

using KTStyle::H;
using KTStyle::s;
using KTStyle::W;

}  // namespace

KTAboutWe::KTAboutWe(QObject* parent) : KTViewController(parent) {}

void KTAboutWe::viewDidLoad()
{
    KTViewController::viewDidLoad();
    // The resources are loaded before the images are looked up by name, here and in middleView.
    KTUserCenterResources::load();
    KTCommonResources::load();
    setTitle(QStringLiteral("关于我们"));
    navigationItem()->setLeftBarButtonItem(
        new kit::BarButtonItem(kit::Image::named(QStringLiteral("LeftNavigationBar")),
                               kit::BarButtonItem::StylePlain, this, &KTAboutWe::onClickLeftButtonItem));
    view()->addSubview(middleView());
    // This call is what first builds the agreement button: the rows are centred across the screen
    // and placed 100 scaled points above its top.
    const KTContactRows::Rows rows =
        KTContactRows::placeRows(view(), (W() - KTContactRows::rowWidth()) / 2,
                                 exceptionsButton()->frame().top() - 100 * s(), 30 * s());
    m_phoneButtn = rows.phone;
    m_weChatButton = rows.weChat;
    m_severTimeButton = rows.serviceTime;
    m_phoneButtn->addTarget(this, &KTAboutWe::onClickCallPhone, kit::ControlEventTouchUpInside);
    view()->addSubview(exceptionsButton());
    view()->addSubview(versionLabel());
}

void KTAboutWe::onClickLeftButtonItem()
{
    if (kit::NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

kit::ImageView* KTAboutWe::middleView()
{
    if (!m_middleView) {
        m_middleView =
            new kit::ImageView(QRectF(W() / 2 - 65 * s(), H() / 3 - 97.5 * s(), 130 * s(), 195 * s()));
        m_middleView->setImage(kit::Image::named(QStringLiteral("AboutKestrumMiddle")));
    }
    return m_middleView;
}

kit::Label* KTAboutWe::versionLabel()
{
    if (!m_versionLabel) {
        m_versionLabel =
            new kit::Label(QRectF(0, middleView()->frame().bottom() - 30 * s() - 10, W(), 30 * s()));
        // The first four characters of the version string are dropped before it is shown.
        m_versionLabel->setText(QStringLiteral("版本：V") + KTUtility::getAppVersion().mid(4));
        m_versionLabel->setTextAlignment(kit::TextAlignment::Center);
        m_versionLabel->setFont(KTStyle::titleFont());
        m_versionLabel->setTextColor(kit::Color::gray());
    }
    return m_versionLabel;
}

kit::Button* KTAboutWe::exceptionsButton()
{
    if (!m_exceptionsButton) {
        // The frame is worked out once, from the view's height at the first call, and a later
        // resize does not move the button.
        const double bottom = view()->frame().bottom();
        m_exceptionsButton =
            new kit::Button(QRectF(W() / 2 - 50 * s(), bottom - 50 * s() - 64, 100 * s(), 30 * s()));
        kit::AttributedText title(QStringLiteral("服务协议"));
        title.addColor(0, title.length(), KTStyle::green());
        title.addUnderline(0, title.length());
        title.addFont(0, title.length(), KTStyle::bodyFont());
        m_exceptionsButton->setAttributedTitle(title);
        m_exceptionsButton->addTarget(this, &KTAboutWe::onClickException, kit::ControlEventTouchUpInside);
    }
    return m_exceptionsButton;
}

void KTAboutWe::onClickCallPhone()
{
    KTContactRows::callHotLine();
}

void KTAboutWe::onClickException()
{
    // The agreement screen is created only when there is a navigation controller to take it.
    if (kit::NavigationController* nav = navigationController())
        nav->pushViewController(new KTExceptions, true);
}
