/*
 * Reads the whole draft dictionary afresh from the user defaults on each call and, to change one
 * chatter's entry, edits that copy and writes all of it back, so nothing is cached between calls.
 */
#include "KTChatMemento.h"

#include "Common/KTUtility.h"

#include <QJsonObject>

namespace {

QString key()
{
    return QString::fromLatin1(kKTChatMementoKey);
}

// Anything but a dictionary under the key counts as no drafts.
QJsonObject storedDrafts()
{
    return KTUtility::getUserDefaults(key()).toObject();
}

}  // namespace

QJsonObject KTChatMemento::drafts()
{
    return storedDrafts();
}

QString KTChatMemento::draftForChatter(const QString& chatter)
{
    return storedDrafts().value(chatter).toString();
}

void KTChatMemento::setDraft(const QString& text, const QString& chatter)
{
    if (text.isEmpty()) {
        removeDraft(chatter);
        return;
    }
    QJsonObject drafts = storedDrafts();
    drafts.insert(chatter, text);
    KTUtility::setUserDefaults(drafts, key());
}

void KTChatMemento::removeDraft(const QString& chatter)
{
    QJsonObject drafts = storedDrafts();
    // With no entry there is nothing to change, so the write of the whole dictionary is skipped.
    if (!drafts.contains(chatter))
        return;
    drafts.remove(chatter);
    KTUtility::setUserDefaults(drafts, key());
}
