#pragma once

#include "KTPageActivity.h"

// Share-sheet service: open the page in Chrome, by exchanging the address's scheme for
// Chrome's own ("googlechrome" / "googlechromes"). Offered only where Chrome can be
// opened at all.
class KTActivityChrome : public KTPageActivity {
    Q_OBJECT
public:
    explicit KTActivityChrome(QObject* parent = nullptr);
    kit::Image activityImage() const override { return sharedActivityImage(); }
    bool canPerformWithActivityItems(const QVariantList& items) override;

    static kit::Image sharedActivityImage();
    // The Chrome address for a page's address; empty unless it is http or https.
    static QUrl chromeURL(const QUrl& url);

private:
    QUrl targetURL(const QUrl& url) const override { return chromeURL(url); }
};
