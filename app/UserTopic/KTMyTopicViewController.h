#pragma once

#include "Common/KTListScreen.h"
#include "UserTopic/KTTopicListItem.h"
#include "kit/ui/Forward.h"

#include <QPointer>

// The topics the user follows, ten a page, with their count above the list; a topic
// opens its page, and a follow changed there reloads the list.
class KTMyTopicViewController : public KTListScreenOf<KTTopicListItemPtr> {
    Q_OBJECT
public:
    explicit KTMyTopicViewController(QObject* parent = nullptr);

    kit::View* myAttentionHeaderBG();
    kit::Label* myAttentionHeaderLabel();
    QList<KTTopicListItemPtr>& myAttentionArray() { return m_list.rows(); }

    int numberOfRowsInSection(kit::TableView*, int) override { return m_list.count(); }
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* table,
                                              const kit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    void didSelectRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath) override;

protected:
    void tableBuilt(kit::TableView* table) override;

private:
    void send(const KTPagedListCore::Request& request, const KTPagedListCore::Answer& answer);
    void refused(const KTReply& answer);
    void failed();

    QString m_topicnum;
    QPointer<kit::View> m_myAttentionHeaderBG;
    QPointer<kit::Label> m_myAttentionHeaderLabel;
};
