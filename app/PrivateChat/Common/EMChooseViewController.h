#pragma once

#include "kit/ui/Forward.h"
#include "kit/ui/IndexPath.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/WeakDelegate.h"

#include <QList>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace kit {
class IndexedCollation;
}  // namespace kit

class EMChooseViewController;

// Both methods are optional: std::nullopt means the delegate does not answer.
class EMChooseViewDelegate {
public:
    virtual ~EMChooseViewDelegate() = default;
    virtual std::optional<QVariantList> viewControllerLoadDataSource(EMChooseViewController*)
    {
        return std::nullopt;
    }
    // The chosen records, in the order they were chosen; false keeps the screen open.
    virtual std::optional<bool> viewController(EMChooseViewController*, const QVariantList& selectedSources)
    {
        Q_UNUSED(selectedSources);
        return std::nullopt;
    }
};

// A list screen for choosing records, sorted into the index collation's sections.
class EMChooseViewController : public kit::ViewController,
                               public kit::TableViewDataSource,
                               public kit::TableViewDelegate {
    Q_OBJECT
public:
    EMChooseViewController();

    EMChooseViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(EMChooseViewDelegate* delegate) { m_delegate.set(delegate); }

    kit::TableView* tableView();
    // One list of records per section, in section order.
    QList<QVariantList> dataSource;
    QStringList sectionTitles;
    QList<kit::IndexPath> selectedIndexPaths;
    kit::IndexedCollation* indexCollation = nullptr;

    bool mulChoice = false;
    bool defaultEditing = false;
    bool showAllIndex = false;

    std::function<QString(const QVariant&)> objectComparisonStringBlock;
    // Orders the records of a section (true: the first goes before the second).
    std::function<bool(const QVariant&, const QVariant&)> comparisonObjectSelector;
    std::function<void(EMChooseViewController*)> viewDidLoadBlock;
    std::function<QVariantList(EMChooseViewController*)> loadDataSourceBlock;
    std::function<kit::TableViewCell*(kit::TableView*, const kit::IndexPath&)> cellForRowAtIndexPathBlock;
    std::function<double(const QVariant&)> heightForRowAtIndexPathCompletion;
    std::function<void(const QVariant&)> didSelectRowAtIndexPathCompletion;

    void viewDidLoad() override;

    void loadDataSource();
    QList<QVariantList> sortRecords(const QVariantList& records);
    // The collation's section for the upper-cased text, or -1 for an empty text.
    int sectionForString(const QString& text) const;

    void chooseAction(kit::Button* sender);
    void doneAction();

    kit::Button* rightButton() const { return m_rightButton; }

    // Table data source and delegate.
    int numberOfSectionsInTableView(kit::TableView*) override;
    int numberOfRowsInSection(kit::TableView*, int section) override;
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* tableView,
                                              const kit::IndexPath& indexPath) override;
    bool canEditRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override { return true; }
    kit::TableViewCell::EditingStyle editingStyleForRowAtIndexPath(kit::TableView*,
                                                                   const kit::IndexPath&) override;
    double heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath) override;
    double heightForHeaderInSection(kit::TableView*, int section) override;
    QWidget* viewForHeaderInSection(kit::TableView*, int section) override;
    QStringList sectionIndexTitlesForTableView(kit::TableView*) override;
    void didSelectRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath) override;
    void didDeselectRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath) override;

private:
    bool sectionShows(int section) const;
    QVariant recordAt(const kit::IndexPath& indexPath) const;

    kit::WeakDelegate<EMChooseViewDelegate> m_delegate;
    kit::TableView* m_tableView = nullptr;
    kit::Button* m_rightButton = nullptr;
};
