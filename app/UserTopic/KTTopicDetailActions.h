#pragma once

#include "Post/KTMessageTableItem.h"

#include <QObject>
#include <QString>

class KTTopicDetail;
namespace kit {
class Button;
class Control;
class LongPressGestureRecognizer;
}  // namespace kit

// What a tap or a long press on a topic page's post does: likes and favourites, follows
// and their relation notices, the author's posts, the comments, the photos, the link, and
// the sheet's report or deletion. A tap finds its post by the control's tag (10000 + the
// row); the sheet acts on the post id captured at the long press, never on a row kept
// across an answer. Not a widget.
class KTTopicDetailActions : public QObject {
    Q_OBJECT
public:
    static constexpr int kControlTagBase = 10000;
    static constexpr int kReportSheetTag = 8000;
    static constexpr int kDeleteSheetTag = 8001;

    explicit KTTopicDetailActions(KTTopicDetail* page);

    qint64 longPressIndex() const { return m_longPressIndex; }
    QString longPressPostID() const { return m_longPressPostID; }

    void comment(kit::Button* sender);
    void openComments(const KTMessageTableItemPtr& item);
    void headImage(kit::Button* sender);
    void photo(kit::Button* sender, int photoIndex);
    void webLink(kit::Button* sender);
    void like(kit::Button* sender);
    void collect(kit::Button* sender);
    void attention(kit::Button* sender);
    void attentionAdd(const KTMessageTableItemPtr& item);
    void attentionCancel(const KTMessageTableItemPtr& item);
    void sendMessageFailAlertView();
    void longPress(kit::LongPressGestureRecognizer* recognizer);
    void sheetClicked(int sheetTag, int buttonIndex);

private:
    KTMessageTableItemPtr itemOfControl(const kit::Control* control) const;
    KTMessageTableItemPtr pressedItem() const;
    void deletePressedPost();

    KTTopicDetail* m_page;
    qint64 m_longPressIndex = 0;
    QString m_longPressPostID;
};
