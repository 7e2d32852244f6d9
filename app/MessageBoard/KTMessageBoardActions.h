#pragma once

#include "Post/KTMessageTableItem.h"

#include <QObject>
#include <QString>
#include <memory>

class KTChatMessgeExt;
class KTMessageBoard;
class KTMessageBoardList;
namespace kit {
class Button;
class Control;
class LongPressGestureRecognizer;
class View;
}  // namespace kit

// What a tap or a long press on a board post does: likes and favourites, follows and
// their relation notices, the poster's page, the topic, the photos, the link, and the
// sheet's deletion and report. Each action finds its post by the tapped control (its tag
// is 10000 + the row, in the table that holds it) and acts on the record, never on a
// row remembered across an answer. Not a widget: the board builds the cells and hands
// the taps here.
class KTMessageBoardActions : public QObject {
    Q_OBJECT
public:
    static constexpr int kControlTagBase = 10000;

    explicit KTMessageBoardActions(KTMessageBoard* board);
    ~KTMessageBoardActions() override;

    KTChatMessgeExt* chatMessageExt() const { return m_chatMessageExt.get(); }
    void createChatMessageExt();
    qint64 longPressIndex() const { return m_longPressIndex; }
    QString longPressPostID() const { return m_longPressPostID; }
    int followType() const { return m_followType; }

    void comment(kit::Button* sender);
    void like(kit::Button* sender);
    void collect(kit::Button* sender);
    void headImage(kit::Button* sender);
    void comeFrom(kit::Button* sender);
    void attention(kit::Button* sender);
    void attentionAdd(const KTMessageTableItemPtr& item);
    void attentionCancel(const KTMessageTableItemPtr& item);
    void sendMessageFailAlertView();
    void photo(kit::Button* sender, qint64 photoIndex);
    void webLink(kit::Button* sender);
    void longPress(kit::LongPressGestureRecognizer* recognizer);
    void sheetClicked(int buttonIndex);
    void deletePressedPost(KTMessageBoardList& list);

private:
    // The post whose control was tapped, and the list and row that hold it; nullptr when
    // the control's tag names no row of its table.
    KTMessageTableItemPtr itemOfControl(const kit::Control* control, KTMessageBoardList** list = nullptr,
                                        qint64* row = nullptr);
    void reloadBothTables();
    static void showNotice(kit::View* view, const QString& text, int alertType);

    KTMessageBoard* m_board;
    std::unique_ptr<KTChatMessgeExt> m_chatMessageExt;
    qint64 m_longPressIndex = 0;
    QString m_longPressPostID;
    KTMessageBoardList* m_longPressList = nullptr;
    int m_followType = 1;
};
