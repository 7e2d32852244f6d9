#pragma once

#include "kit/ui/Activity.h"

#include <QUrl>

// A share-sheet service that takes the web page to another application: offered for the
// first item that is an address, it keeps that address and opens what the service makes
// of it; an address the service refuses ends the activity unfinished.
class KTPageActivity : public kit::Activity {
    Q_OBJECT
public:
    // `title` is the key of the service's name in the web screen's strings.
    KTPageActivity(const QString& className, const QString& title, QObject* parent);
    QString className() const override { return m_className; }
    QString activityTitle() const override;
    bool canPerformWithActivityItems(const QVariantList& items) override
    {
        return !firstURL(items).isEmpty();
    }
    void prepareWithActivityItems(const QVariantList& items) override { m_url = firstURL(items); }
    void performActivity() override;

    QUrl url() const { return m_url; }
    // The first item that is a URL; empty when none is.
    static QUrl firstURL(const QVariantList& items);

protected:
    // What the service opens for the page's address `url` (never empty); empty to refuse.
    virtual QUrl targetURL(const QUrl& url) const = 0;

private:
    QString m_className;
    QString m_title;
    QUrl m_url;
};
