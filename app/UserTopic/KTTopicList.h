#pragma once

#include "Common/KTPagedList.h"
#include "UserTopic/KTTopicListItem.h"
#include "kit/ui/Forward.h"
#include "kit/ui/Label.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

// One of the topics tab's two lists on the shared paged list: all topics or the topics
// the user follows, paged by 10 with the first page's whole answer cached; its count
// header; and what it shows when a page is refused or fails. Not a widget: the tab builds
// the page view, the table and the header label and hands them over.
class KTTopicList : public QObject {
    Q_OBJECT
public:
    using ItemList = QList<KTTopicListItemPtr>;
    enum class Kind { All, Followed };

    KTTopicList(Kind kind, QObject* parent);

    bool isFollowed() const { return m_kind == Kind::Followed; }
    QString cacheKey() const;

    void setView(kit::View* view) { m_view = view; }
    void setTable(kit::TableView* table);
    void setHeaderLabel(kit::Label* label);
    kit::View* view() const { return m_view; }
    kit::TableView* table() const;
    kit::Label* headerLabel() const { return m_header; }

    // The rows; on first access the cached first page.
    ItemList& items() { return m_paging.rows(); }
    // The cached first page as new records.
    ItemList cachedItems() { return m_paging.cachedRows(); }
    KTTopicListItemPtr itemAt(qint64 row);
    // "共N个话题" from the cached answer, "共0个话题" without one.
    QString cachedHeaderText() const;

    void reload() { m_paging.reload(); }
    bool loadMore() { return m_paging.loadMore(); }
    qint64 pageIndex() const { return m_paging.pageIndex(); }
    void resetPaging() { m_paging.resetPaging(); }
    KTPagedListCore& paging() { return m_paging; }

    static QString headerText(const QString& topicnum);

private:
    void send(const KTPagedListCore::Request& request, const KTPagedListCore::Answer& answer);
    void setHeaderText(const QString& text);

    Kind m_kind;
    KTPagedList<KTTopicListItemPtr> m_paging;
    QString m_topicnum;
    QPointer<kit::View> m_view;
    QPointer<kit::TableView> m_table;
    QPointer<kit::Label> m_header;
};
