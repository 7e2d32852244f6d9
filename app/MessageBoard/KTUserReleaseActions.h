#pragma once

#include "MessageBoard/KTUserReleaseItem.h"

#include <QObject>
#include <QString>

class KTUserReleaseMessage;
namespace kit {
class Button;
class Control;
class LongPressGestureRecognizer;
}  // namespace kit

// What a tap or a long press on a user's posts page does: a post's page, its topic, photos
// and link; likes and favourites; deleting one's own post or reporting another's; the
// new-comment notices, the profile and the composer. Each action on a post finds it by the
// tapped control (tag 10000 + row), and what follows an answer or a sheet acts on the post
// id captured when the user acted. Not a widget: the page builds the cells and hands the
// taps here.
class KTUserReleaseActions : public QObject {
    Q_OBJECT
public:
    explicit KTUserReleaseActions(KTUserReleaseMessage* page);

    qint64 longPressIndex() const { return m_longPressIndex; }
    QString longPressPostID() const { return m_longPressPostID; }

    void openPost(const KTUserReleaseItemPtr& item);
    void comment(kit::Button* sender);
    void comeFrom(kit::Button* sender);
    void photo(kit::Button* sender, qint64 photoIndex);
    void webLink(kit::Button* sender);
    void like(kit::Button* sender);
    void collect(kit::Button* sender);
    void longPress(kit::LongPressGestureRecognizer* recognizer);
    void newMessageSheet();
    void sheetClicked(int tag);
    void deletePost(const QString& postID);
    // The notices, asking for `pageSize` comments ("10000": all of them).
    void newMessages(const QString& pageSize);
    void profile();
    void compose();

private:
    KTUserReleaseItemPtr itemOfControl(const kit::Control* control) const;

    KTUserReleaseMessage* m_page;
    qint64 m_longPressIndex = 0;
    QString m_longPressPostID;
};
