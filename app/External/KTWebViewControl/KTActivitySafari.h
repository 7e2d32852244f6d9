#pragma once

#include "kit/ui/Activity.h"

#include <QUrl>

// Share-sheet service: open the page in the system browser.
class KTActivitySafari : public kit::Activity {
    Q_OBJECT
public:
    using kit::Activity::Activity;
    QString className() const override { return QStringLiteral("KTActivitySafari"); }
    QString activityTitle() const override;
    kit::Image activityImage() const override { return sharedActivityImage(); }
    bool canPerformWithActivityItems(const QVariantList& items) override;
    void prepareWithActivityItems(const QVariantList& items) override;
    void performActivity() override;

    // Drawn once per process, on the first request.
    static kit::Image sharedActivityImage();

    QUrl url() const { return m_url; }

    // The first item that is a URL; empty when none is.
    static QUrl firstURL(const QVariantList& items);

private:
    QUrl m_url;
};
