#pragma once

#include <QObject>
#include <QString>

class KTUserComment;
namespace kit {
class Button;
class LongPressGestureRecognizer;
}  // namespace kit

// What a tap or a long press on the post page does, besides writing a reply: likes of the
// post and of comments, the favourite, following the author, the pages behind avatars,
// names, the topic, the link, the photos and the likers, and the long press's deletion of
// one's own comment or report of another's. A comment is found by its control's tag
// (10000 + row); what acts after an answer finds its comment by id, never by a row
// remembered across it. Not a widget: the page wires the cells and hands the taps here.
class KTCommentActions : public QObject {
    Q_OBJECT
public:
    explicit KTCommentActions(KTUserComment* page);

    qint64 longPressIndex() const { return m_longPressIndex; }
    QString longPressCommentID() const { return m_longPressCommentID; }

    void postAuthor();
    void commentAuthor(kit::Button* sender);
    void liker(qint64 index);
    void comeFrom();
    void photo(kit::Button* sender);
    void webLink();
    void likeComment(kit::Button* sender);
    void likePost(kit::Button* sender);
    void collect(kit::Button* sender);
    void attention();
    void attentionAdd();
    void attentionCancel();
    void sendMessageFailAlertView();
    void longPress(kit::LongPressGestureRecognizer* recognizer);
    void sheetClicked();
    void deleteComment(const QString& commentID);

private:
    void openUserPosts(const QString& userID);

    KTUserComment* m_page;
    qint64 m_longPressIndex = 0;
    QString m_longPressCommentID;
};
