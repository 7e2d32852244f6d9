#pragma once

#include "KTPageActivity.h"

// Share-sheet service: open the page in the system browser.
class KTActivitySafari : public KTPageActivity {
    Q_OBJECT
public:
    explicit KTActivitySafari(QObject* parent = nullptr);
    kit::Image activityImage() const override { return sharedActivityImage(); }

    // Drawn once per process, on the first request.
    static kit::Image sharedActivityImage();

private:
    QUrl targetURL(const QUrl& url) const override;
};
