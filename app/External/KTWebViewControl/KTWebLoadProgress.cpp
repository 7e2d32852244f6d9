/*
 * Follows a web view's load callbacks and turns them into a progress bar and into steps reported
 * to the host. Each start and end goes to m_progress, which settles the value, and setProgress
 * moves the bar to match. When a load ends, the page is asked for its readyState: "interactive"
 * runs a script that carries kCompleteRPCURL, the address also handed to the request policy, and
 * "complete" on the page the host recorded leads to finish. That sets the value to 1 and reports
 * the title.
 */
#include "KTWebLoadProgress.h"

#include "KTWebLoadingView.h"
#include "KTWebPageRules.h"
#include "KTWebRequestPolicy.h"

#include "kit/ui/Animation.h"
#include "kit/web/WebView.h"

KTWebLoadProgress::KTWebLoadProgress(Host& host, QObject* parent) : QObject(parent), m_host(host) {}

KTWebLoadingView* KTWebLoadProgress::bar() const
{
    return m_bar;
}

void KTWebLoadProgress::makeBar(kit::View* root, double top, const QColor& tint)
{
    // Starts one full width to the left, so nothing of it shows; it joins the root view only in
    // loadStarted.
    m_bar = new KTWebLoadingView(QRectF(-root->bounds().width(), top, root->bounds().width(), 2));
    m_bar->setAutoresizingMask(kit::View::FlexibleWidth);
    m_bar->setBackgroundColor(tint);
}

bool KTWebLoadProgress::webViewShouldStartLoad(kit::WebView*, const kit::WebRequest& request,
                                               kit::WebViewNavigationType type)
{
    kit::WebView* web = m_host.progressWebView();
    const KTWebRequestDecision decision =
        KTWebRequestPolicy(request, type, web ? web->requestURL() : QUrl(), kCompleteRPCURL);
    if (decision.finishesProgress)
        finish();
    if (decision.startsNewPage) {
        m_host.progressNewPage(request.url);
        reset();
    }
    return decision.load;
}

void KTWebLoadProgress::webViewDidStartLoad(kit::WebView*)
{
    loadStarted();
    m_host.progressLoadsChanged();
}

void KTWebLoadProgress::webViewDidFinishLoad(kit::WebView* web)
{
    // Read now, because the answers come later, when the web view may have moved on to another
    // page.
    const QUrl page = web->requestURL();
    QPointer<KTWebLoadProgress> self = this;
    loadEnded([self, page] {
        if (self)
            self->m_host.progressLoaded(page);
    });
    m_host.progressLoadsChanged();
}

void KTWebLoadProgress::webViewDidFailLoad(kit::WebView*, const QString&)
{
    loadEnded();
    m_host.progressLoadsChanged();
}

void KTWebLoadProgress::reset()
{
    m_progress.reset();
    setProgress(0);
}

void KTWebLoadProgress::loadStarted()
{
    m_progress.loadStarted();
    if (!m_progress.startMovesBar())
        return;
    kit::View* root = m_host.progressRootView();
    kit::WebView* web = m_host.progressWebView();
    if (m_bar && root && web) {
        const double width = root->bounds().width();
        // A running move or fade from the previous load would otherwise go on changing the bar set
        // up here.
        kit::Animation::cancel(m_bar);
        m_bar->setFrame(
            QRectF(-width, web->scrollView()->contentInset().top, width, m_bar->frame().height()));
        // Undoes the fade that setProgress starts once a load is complete.
        m_bar->setAlpha(1);
        if (m_showBar) {
            root->addSubview(m_bar);
            m_bar->show();
            m_bar->raise();
        }
    }
    setProgress(KTWebLoadingProgressState::kStartProgress);
    m_host.progressStarted();
}

void KTWebLoadProgress::increment()
{
    setProgress(m_progress.incrementedProgress());
}

void KTWebLoadProgress::loadEnded(std::function<void()> then)
{
    m_progress.loadEnded();
    increment();
    QPointer<kit::WebView> web = m_host.progressWebView();
    if (!web) {
        // With no web view there is nothing to ask, so the caller's step runs at once.
        if (then)
            then();
        return;
    }
    web->evaluateScript(
        QStringLiteral("document.readyState"),
        [this, web, then = std::move(then)](const QString& readyState) mutable {
            if (!web)
                return;
            if (readyState == QLatin1String("interactive")) {
                m_progress.interactive = true;
                web->evaluateScript(KTWebPageRules::kLoadListenerScript.arg(kCompleteRPCURL), {});
                m_host.progressInteractive();
            }
            const QUrl page = m_host.progressPageURL();
            // A complete state counts only while the web view's request is still the host's page;
            // otherwise the bar stays at its incremented value.
            const bool notRedirected = !page.isEmpty() && page == web->requestURL();
            if (readyState == QLatin1String("complete") && notRedirected) {
                finish(std::move(then));
                return;
            }
            if (then) {
                // After the answers asked for above, as the page's steps run in order.
                web->evaluateScript(
                    QStringLiteral("document.readyState"),
                    [then = std::move(then)](const QString&) { then(); }, this);
            }
        },
        this);
}

void KTWebLoadProgress::finish(std::function<void()> then)
{
    m_host.progressFinished();
    setProgress(1.0);
    kit::WebView* web = m_host.progressWebView();
    if (!web)
        return;
    // The caller's step waits for the title, so progressLoaded comes after progressTitled.
    web->evaluateScript(
        QStringLiteral("document.title"),
        [this, then = std::move(then)](const QString& title) {
            m_host.progressTitled(title);
            if (then)
                then();
        },
        this);
}

void KTWebLoadProgress::setProgress(double progress)
{
    if (!m_progress.setLoadingProgress(progress))
        return;
    kit::View* root = m_host.progressRootView();
    if (!m_showBar || !m_bar || !root)
        return;
    QPointer<KTWebLoadingView> bar = m_bar;
    QRectF target = bar->frame();
    // The bar keeps its full width and slides in from the left: 400 wide at 0.25, its left edge
    // goes to -400 + 100 = -300 and 100 shows.
    target.moveLeft(-target.width() + root->bounds().width() * progress);
    kit::animate(
        0.2, [bar, target] { bar->setFrame(target); },
        [bar, progress](bool) {
            if (bar && progress >= KTWebLoadingProgressState::kCompleteThreshold)
                kit::animate(0.2, [bar] { bar->setAlpha(0); });
        },
        0, kit::AnimationOptionCurveEaseOut);
}

void KTWebLoadProgress::placeBar(double top)
{
    kit::View* root = m_host.progressRootView();
    if (!m_bar || !root)
        return;
    QRectF f = m_bar->frame();
    // Same horizontal position as in setProgress, but at the new top and without animation.
    f.moveTo(root->bounds().width() * m_progress.loadingProgress - f.width(), top);
    m_bar->setFrame(f);
}
