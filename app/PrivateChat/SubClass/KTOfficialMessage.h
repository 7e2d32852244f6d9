#pragma once

#include "Common/KTPagedList.h"
#include "Common/KTViewController.h"
#include "PrivateChat/SubClass/KTOfficialMessageModel.h"

#include "kit/messaging/Conversation.h"
#include "kit/ui/Forward.h"
#include "kit/ui/TableView.h"

#include <QPointer>

class KTReply;
namespace kit {
struct HttpError;
}  // namespace kit

// The official account's notices as cards, newest at the bottom. The first page comes when
// the view is built; each pull on the list brings the next older page above the rows, by
// the time stamp of the oldest card shown (the shared paged list, pages going above). A card
// with a link opens it when tapped. The account's conversation is marked read when the
// screen is made and whenever it appears.
class KTOfficialMessage : public KTViewController,
                          public kit::TableViewDataSource,
                          public kit::TableViewDelegate {
    Q_OBJECT
public:
    KTOfficialMessage(const QString& chatter, int conversationType, QObject* parent = nullptr);
    ~KTOfficialMessage() override;

    QString chatter() const { return m_chatter; }
    int conversationType() const { return m_conversationType; }
    const QList<KTOfficialMessageModelPtr>& listArray() { return m_list.rows(); }
    // The paging cursor: "0" before the first page, then the oldest card's time stamp.
    QString recordTimeStamp() const { return m_list.cursor(); }
    // Whether the server said no older notices remain.
    bool recordEmpty() const { return m_recordEmpty; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    kit::View* bgView();
    kit::TableView* messageList();
    // The pull's action: the next older page, or "数据已加载完毕!" when none is left.
    void loadOfficialMessageData();
    void onClickLeftButtonItem();

    int numberOfRowsInSection(kit::TableView*, int) override { return m_list.count(); }
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* table,
                                              const kit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath) override;

private:
    void send(const KTPagedListCore::Request& request, const KTPagedListCore::Answer& answer);
    void read(const KTReply& answer);
    void pageShown();
    void loadEnded();
    void markRead();
    void open(const KTOfficialMessageModel& message);

    QString m_chatter;
    int m_conversationType = 0;
    kit::ConversationPtr m_conversation;
    KTPagedList<KTOfficialMessageModelPtr> m_list;
    // The rows before the page out now, and whether it asked from the start.
    int m_rowsBeforePage = 0;
    bool m_firstPageOut = false;
    bool m_recordEmpty = false;
    QPointer<kit::View> m_bgView;
    QPointer<kit::TableView> m_messageList;
};
