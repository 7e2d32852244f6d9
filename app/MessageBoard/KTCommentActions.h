#pragma once

#include "Common/KTActionSheet.h"
#include "kit/ui/Forward.h"

#include <QObject>
#include <QString>

class KTCommentList;
class KTPostHost;

// What a tap or a long press on the post page's comments does: a comment's like, the pages
// behind a commenter's avatar and name and behind the likers, and the long press's deletion
// of one's own comment or report of another's. A comment is found by its control's tag
// (10000 + row); what acts after an answer or a sheet finds its comment by id, never by a
// row remembered across it. The post at the top acts through KTPostActions. Not a widget:
// it works on the page's list and reaches the page through its KTPostHost.
class KTCommentActions : public QObject, public KTActionSheetDelegate {
    Q_OBJECT
public:
    static constexpr int kControlTagBase = 10000;

    KTCommentActions(KTCommentList& list, KTPostHost& host, QObject* parent);

    qint64 longPressIndex() const { return m_longPressIndex; }
    QString longPressCommentID() const { return m_longPressCommentID; }

    void commentAuthor(kit::Button* sender);
    void liker(qint64 index);
    void likeComment(kit::Button* sender);
    void longPress(kit::LongPressGestureRecognizer* recognizer);
    void KTActionSheet_clickedButtonAtIndex(KTActionSheet* sheet, int buttonIndex) override;
    void deleteComment(const QString& commentID);

private:
    void openUserPosts(const QString& userID);

    KTCommentList& m_list;
    KTPostHost& m_host;
    qint64 m_longPressIndex = 0;
    QString m_longPressCommentID;
};
