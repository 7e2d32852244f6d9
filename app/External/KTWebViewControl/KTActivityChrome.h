#pragma once

#include "kit/ui/Activity.h"

#include <QUrl>

// Share-sheet service: open the page in Chrome, by exchanging the address's scheme for
// Chrome's own ("googlechrome" / "googlechromes"). Offered only where Chrome can be
// opened at all.
class KTActivityChrome : public kit::Activity {
    Q_OBJECT
public:
    using kit::Activity::Activity;
    QString className() const override { return QStringLiteral("KTActivityChrome"); }
    QString activityTitle() const override;
    kit::Image activityImage() const override { return sharedActivityImage(); }
    bool canPerformWithActivityItems(const QVariantList& items) override;
    void prepareWithActivityItems(const QVariantList& items) override;
    void performActivity() override;

    static kit::Image sharedActivityImage();
    // The Chrome address for a page's address; empty unless it is http or https.
    static QUrl chromeURL(const QUrl& url);

    QUrl url() const { return m_url; }

private:
    QUrl m_url;
};
