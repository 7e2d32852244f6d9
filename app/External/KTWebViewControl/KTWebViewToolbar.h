#pragma once

#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/View.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>

namespace kit {
class WebView;
}

// The web screen's navigation buttons: back, forward, reload (stop while a page loads)
// and share, drawn in the theme the screen sets and laid out in one row for the
// toolbar, or for the navigation bar on a tablet. Back, forward and reload act on the
// screen's web view; share is the screen's, which the host hears.
class KTWebViewToolbar : public QObject {
    Q_OBJECT
public:
    class Host {
    public:
        virtual ~Host() = default;
        virtual kit::WebView* toolbarWebView() = 0;
        virtual void actionButtonTapped() = 0;
    };

    KTWebViewToolbar(Host& host, double buttonSpacing) : m_host(host), m_buttonSpacing(buttonSpacing) {}
    // Buttons built before the screen's view (a theme set early) have no parent widget
    // yet, so nothing else deletes them.
    ~KTWebViewToolbar();
    KTWebViewToolbar(const KTWebViewToolbar&) = delete;
    KTWebViewToolbar& operator=(const KTWebViewToolbar&) = delete;

    // Makes the buttons that are missing (share only `withAction`) and draws every icon
    // in the current theme.
    void setUpButtons(bool withAction);
    // A new row holding the buttons, `buttonSpacing` apart; share only `withAction`.
    kit::View* makeRow(bool withAction);
    void releaseButtons();

    // The back and forward buttons as the web view's history allows.
    void refresh();
    void showLoading(bool loading);
    void setThemeAttribute(const QString& key, const QVariant& value) { m_theme.insert(key, value); }

    kit::Button* backButton() const { return m_back; }
    kit::Button* forwardButton() const { return m_forward; }
    kit::Button* reloadStopButton() const { return m_reloadStop; }
    kit::Button* actionButton() const { return m_action; }
    double buttonWidth() const { return m_buttonWidth; }
    double buttonSpacing() const { return m_buttonSpacing; }
    QVariantMap themeAttributes() const { return m_theme; }

private:
    void back();
    void forward();
    void reloadStop();
    void share() { m_host.actionButtonTapped(); }

    Host& m_host;
    QPointer<kit::Button> m_back;
    QPointer<kit::Button> m_forward;
    QPointer<kit::Button> m_reloadStop;
    QPointer<kit::Button> m_action;
    kit::Image m_reloadIcon;
    kit::Image m_stopIcon;
    double m_buttonWidth = 31;
    double m_buttonSpacing = 40;
    QVariantMap m_theme;
};
