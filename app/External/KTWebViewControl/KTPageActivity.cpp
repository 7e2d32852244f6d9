/*
 * Picks the page's address out of the shared items, lets the subclass turn it into a target, and
 * opens that or finishes with false when there is none.
 */
#include "KTPageActivity.h"

#include "kit/core/Localization.h"
#include "kit/ui/UrlOpener.h"

KTPageActivity::KTPageActivity(const QString& className, const QString& title, QObject* parent)
    : kit::Activity(parent), m_className(className), m_title(title)
{
}

QString KTPageActivity::activityTitle() const
{
    return kit::localized(m_title, QString(), QStringLiteral("KTWebViewControllerLocalizable"));
}

QUrl KTPageActivity::firstURL(const QVariantList& items)
{
    // Only a QUrl variant counts; an address held as a string is passed over.
    for (const QVariant& item : items)
        if (item.typeId() == QMetaType::QUrl)
            return item.toUrl();
    return QUrl();
}

void KTPageActivity::performActivity()
{
    const QUrl target = m_url.isEmpty() ? QUrl() : targetURL(m_url);
    if (target.isEmpty()) {
        activityDidFinish(false);
        return;
    }
    kit::UrlOpener::openURL(target);
    activityDidFinish(true);
}
