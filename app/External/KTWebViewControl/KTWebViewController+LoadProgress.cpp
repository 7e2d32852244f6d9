#include "KTWebViewController.h"

#include "KTWebLoadingView.h"
#include "KTWebPageRules.h"

#include "kit/ui/Animation.h"

using namespace KTWebPageRules;

// --- loading progress ---------------------------------------------------------------

void KTWebViewController::resetLoadProgress()
{
    m_progress.reset();
    setLoadingProgress(0);
}

void KTWebViewController::startLoadProgress()
{
    if (!m_progress.startMovesBar())
        return;
    const double width = view()->bounds().width();
    if (m_loadingBarView) {
        kit::Animation::cancel(m_loadingBarView);
        m_loadingBarView->setFrame(QRectF(-width, m_webView->scrollView()->contentInset().top, width,
                                          m_loadingBarView->frame().height()));
        m_loadingBarView->setAlpha(1);
        if (m_showLoadingBar) {
            view()->addSubview(m_loadingBarView);
            m_loadingBarView->show();
            m_loadingBarView->raise();
        }
    }
    setLoadingProgress(KTWebLoadingProgressState::kStartProgress);
    setStatusBarNetworkActivity(true);
    if (m_showUrlWhileLoading)
        setTitle(QString());
    m_toolbar.showLoading(true);
}

void KTWebViewController::incrementLoadProgress()
{
    setLoadingProgress(m_progress.incrementedProgress());
}

void KTWebViewController::handleLoadRequestCompletion(std::function<void()> then)
{
    m_progress.loadEnded();
    incrementLoadProgress();
    if (!m_webView) {
        if (then)
            then();
        return;
    }
    m_webView->evaluateScript(
        QStringLiteral("document.readyState"),
        [this, then = std::move(then)](const QString& readyState) mutable {
            if (readyState == QLatin1String("interactive")) {
                m_progress.interactive = true;
                m_webView->evaluateScript(kLoadListenerScript.arg(kCompleteRPCURL), {});
                m_webView->evaluateScript(
                    QStringLiteral("document.title"), [this](const QString& t) { setTitle(t); }, this);
                if (m_hideWebViewBoundaries)
                    webViewPageBackgroundColor([this](const QColor& c) { view()->setBackgroundColor(c); });
                if (m_disableContextualPopupMenu)
                    m_webView->evaluateScript(
                        QStringLiteral("document.body.style.webkitTouchCallout='none';"), {});
            }
            const bool notRedirected = !m_url.isEmpty() && m_url == m_webView->requestURL();
            if (readyState == QLatin1String("complete") && notRedirected) {
                finishLoadProgress(std::move(then));
                return;
            }
            if (then) {
                // After the answers asked for above, as the page's steps run in order.
                m_webView->evaluateScript(
                    QStringLiteral("document.readyState"),
                    [then = std::move(then)](const QString&) { then(); }, this);
            }
        },
        this);
}

void KTWebViewController::finishLoadProgress(std::function<void()> then)
{
    setStatusBarNetworkActivity(false);
    refreshButtonsState();
    setLoadingProgress(1.0);
    m_toolbar.showLoading(false);
    if (!m_webView)
        return;
    m_webView->evaluateScript(
        QStringLiteral("document.title"),
        [this, then = std::move(then)](const QString& t) {
            setTitle(t);
            // Kept for a rotation, which cannot wait for the page's answers.
            webViewPageWidthIsDynamic([this](bool dynamic) { m_rotator.setPageWidthIsDynamic(dynamic); });
            if (then)
                then();
        },
        this);
}

void KTWebViewController::setLoadingProgress(double progress)
{
    if (!m_progress.setLoadingProgress(progress))
        return;
    if (!m_showLoadingBar || !m_loadingBarView)
        return;
    QPointer<KTWebLoadingView> bar = m_loadingBarView;
    QRectF target = bar->frame();
    target.moveLeft(-target.width() + view()->bounds().width() * progress);
    kit::animate(
        0.2, [bar, target] { bar->setFrame(target); },
        [bar, progress](bool) {
            if (bar && progress >= KTWebLoadingProgressState::kCompleteThreshold)
                kit::animate(0.2, [bar] { bar->setAlpha(0); });
        },
        0, kit::AnimationOptionCurveEaseOut);
}
