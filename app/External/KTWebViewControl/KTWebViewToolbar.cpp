/*
 * Builds the navigation buttons, places them in a row and turns their presses into calls on the
 * host's web view. setUpButtons has to run before makeRow, which places the buttons that exist and
 * creates none. The buttons are held by pointers that clear themselves, so they can be destroyed
 * along with a view that contains them, and the code here tests for that before touching their
 * state or icon.
 */
#include "KTWebViewToolbar.h"

#include "Common/KTOwnedViews.h"
#include "UIImage+KTWebViewControllerIcons.h"

#include "kit/web/WebView.h"

using namespace KTWebViewControllerIcons;

KTWebViewToolbar::~KTWebViewToolbar()
{
    KTDeleteUnparented(m_back, m_forward, m_reloadStop, m_action);
}

void KTWebViewToolbar::setUpButtons(bool withAction)
{
    auto make = [this](QPointer<kit::Button>& button) {
        // A button that exists is kept with its place in the row; a later call for a new theme
        // just gives it a new icon.
        if (button)
            return;
        button = kit::Button::buttonWithType(kit::Button::System);
        button->setFrame(QRectF(0, 0, m_buttonWidth, m_buttonWidth));
        button->setShowsTouchWhenHighlighted(true);
    };
    make(m_back);
    make(m_forward);
    make(m_reloadStop);
    m_back->addTarget(this, &KTWebViewToolbar::back, kit::ControlEventTouchUpInside);
    m_forward->addTarget(this, &KTWebViewToolbar::forward, kit::ControlEventTouchUpInside);
    m_reloadStop->addTarget(this, &KTWebViewToolbar::reloadStop, kit::ControlEventTouchUpInside);
    m_back->setImage(KTWebViewControllerIcon_backButtonWithAttributes(m_theme));
    m_forward->setImage(KTWebViewControllerIcon_forwardButtonWithAttributes(m_theme));
    // Both icons are kept so that showLoading can swap them without drawing. The button starts
    // with reload, whatever the web view is doing.
    m_reloadIcon = KTWebViewControllerIcon_refreshButtonWithAttributes(m_theme);
    m_stopIcon = KTWebViewControllerIcon_stopButtonWithAttributes(m_theme);
    m_reloadStop->setImage(m_reloadIcon);
    if (withAction) {
        make(m_action);
        m_action->addTarget(this, &KTWebViewToolbar::share, kit::ControlEventTouchUpInside);
        m_action->setImage(KTWebViewControllerIcon_actionButtonWithAttributes(m_theme));
    }
}

kit::View* KTWebViewToolbar::makeRow(bool withAction)
{
    const double w = m_buttonWidth;
    const double s = m_buttonSpacing;
    // With buttons 31 wide and a spacing of 40, the row is 4 * 31 + 3 * 40 = 244 wide, or 173
    // without share.
    const double width = withAction ? 4 * w + 3 * s : 3 * w + 2 * s;
    auto* row = new kit::View(QRectF(0, 0, width, w));
    row->setBackgroundColor(Qt::transparent);
    const QList<QPointer<kit::Button>> buttons{m_back, m_forward, m_reloadStop,
                                               withAction ? m_action : QPointer<kit::Button>()};
    for (int i = 0; i < buttons.size(); ++i) {
        // A missing button leaves its slot empty and the others keep their places, at x = 0, 71,
        // 142 and 213 for a spacing of 40.
        if (!buttons[i])
            continue;
        row->addSubview(buttons[i]);
        buttons[i]->setFrame(QRectF(QPointF(i * (w + s), 0), buttons[i]->frame().size()));
        buttons[i]->show();
    }
    return row;
}

void KTWebViewToolbar::releaseButtons()
{
    // Deleting the buttons clears the pointers, so the next setUpButtons makes new ones. The theme
    // is kept for them.
    for (auto* b : {m_back.data(), m_forward.data(), m_reloadStop.data(), m_action.data()})
        delete b;
    m_reloadIcon = kit::Image();
    m_stopIcon = kit::Image();
}

void KTWebViewToolbar::refresh()
{
    kit::WebView* web = m_host.toolbarWebView();
    if (!web)
        return;
    if (m_back)
        m_back->setEnabled(web->canGoBack());
    if (m_forward)
        m_forward->setEnabled(web->canGoForward());
}

void KTWebViewToolbar::back()
{
    m_host.toolbarWebView()->goBack();
    refresh();
}

void KTWebViewToolbar::forward()
{
    m_host.toolbarWebView()->goForward();
    refresh();
}

void KTWebViewToolbar::reloadStop()
{
    kit::WebView* web = m_host.toolbarWebView();
    // Asks the web view and not the icon, so a press does the right thing even if the icon has not
    // been swapped yet.
    if (web->isLoading())
        web->stopLoading();
    else
        web->reload();
    refresh();
}

void KTWebViewToolbar::showLoading(bool loading)
{
    if (m_reloadStop)
        m_reloadStop->setImage(loading ? m_stopIcon : m_reloadIcon);
}
