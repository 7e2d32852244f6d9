#pragma once

#include "Common/KTViewController.h"
#include "MessageBoard/KTSelectTopicItem.h"
#include "kit/ui/TableView.h"

#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <functional>

// The topic chooser ("选择话题"), pushed by the composer: the topics offered for a new
// post, the recommended ones ("Olvano推荐") and then those the user joined ("参与过的").
// A row hands the topic's name, id and template address to the opener's block and pops.
class KTSelectHotTopic : public KTViewController,
                         public kit::TableViewDataSource,
                         public kit::TableViewDelegate {
    Q_OBJECT
public:
    enum class SectionKind { Recommended, Joined };
    struct Section {
        SectionKind kind;
        QList<KTSelectTopicItemPtr> items;
    };
    using DismissBlock =
        std::function<void(const QString& name, const QString& topicId, const QString& templateURL)>;

    explicit KTSelectHotTopic(QObject* parent = nullptr);
    ~KTSelectHotTopic() override;

    void setDismissBlock(DismissBlock block) { m_dismissBlock = std::move(block); }
    const QList<Section>& topicArray() const { return m_topicArray; }

    void viewDidLoad() override;
    kit::View* viewBg();
    kit::TableView* topicList();
    void onClickLeftButtonItem();
    void getSelectTopicData();

    int numberOfSectionsInTableView(kit::TableView*) override { return int(m_topicArray.size()); }
    int numberOfRowsInSection(kit::TableView*, int section) override;
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* tableView,
                                              const kit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    double heightForHeaderInSection(kit::TableView*, int section) override;
    QWidget* viewForHeaderInSection(kit::TableView*, int section) override;
    void didSelectRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath) override;

private:
    void setNavigationBar();
    void initSubViews();
    void answered(const QJsonValue& reply);

    DismissBlock m_dismissBlock;
    QList<Section> m_topicArray;
    QPointer<kit::View> m_viewBg;
    QPointer<kit::TableView> m_topicList;
};
