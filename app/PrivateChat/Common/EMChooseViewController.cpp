/*
 * Runs a list screen on which the user ticks records and hands them to a delegate. viewDidLoad
 * builds the button and table, runs the owner's hook and then loads; the delegate's records pass
 * through sortRecords, which deals them into one list per collation title. The table methods read
 * those lists by section and row. Ticks are kept as index paths in tap order, and doneAction turns
 * them back into records, offers them to the delegate and leaves the screen unless told not to.
 */
#include "PrivateChat/Common/EMChooseViewController.h"

#include "Common/KTStyle.h"
#include "Common/UIViewController+HUD.h"
#include "kit/core/Localization.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/IndexedCollation.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"

#include <algorithm>

namespace {

QString chooseTitle()
{
    return kit::localized(QStringLiteral("choose"), QStringLiteral("选择"));
}

QString doneTitle()
{
    return kit::localized(QStringLiteral("down"), QStringLiteral("完成"));
}

}  // namespace

EMChooseViewController::EMChooseViewController()
{
    setEdgesForExtendedLayout(0);
}

// Made on the first call and kept, so later calls return the same table with this object already
// set as its data source and delegate.
kit::TableView* EMChooseViewController::tableView()
{
    if (!m_tableView) {
        m_tableView = new kit::TableView(view()->bounds(), kit::TableView::Plain);
        m_tableView->setSeparatorStyle(kit::TableView::SeparatorNone);
        m_tableView->setBackgroundColor(kit::Color::whiteColor());
        m_tableView->setAutoresizingMask(kit::View::FlexibleWidth | kit::View::FlexibleHeight);
        m_tableView->setDataSource(this);
        m_tableView->setDelegate(this);
        // An empty footer, so no empty rows show under the records.
        m_tableView->setTableFooterView(new kit::View(QRectF()));
    }
    return m_tableView;
}

void EMChooseViewController::viewDidLoad()
{
    kit::ViewController::viewDidLoad();
    indexCollation = &kit::IndexedCollation::currentCollation();

    m_rightButton = new kit::Button(QRectF(0, 0, 60, 40));
    m_rightButton->setBackgroundColor(kit::Color::clear());
    // The flag is read once, here. When it is set, the table starts in editing mode and the button
    // finishes at the first tap; otherwise the button switches between choosing and done through
    // chooseAction.
    if (defaultEditing) {
        m_rightButton->setTitle(doneTitle());
        m_rightButton->addTarget(this, &EMChooseViewController::doneAction, kit::ControlEventTouchUpInside);
    } else {
        m_rightButton->setTitle(chooseTitle());
        m_rightButton->setTitle(doneTitle(), kit::ControlStateSelected);
        m_rightButton->addTarget(this, &EMChooseViewController::chooseAction, kit::ControlEventTouchUpInside);
    }
    navigationItem()->setRightBarButtonItem(new kit::BarButtonItem(m_rightButton));

    view()->addSubview(tableView());
    tableView()->setEditing(defaultEditing);
    // The hook runs when the button and table exist but before the first load, so sorting and cell
    // blocks set in it still count for that load.
    if (viewDidLoadBlock)
        viewDidLoadBlock(this);
    loadDataSource();
}

void EMChooseViewController::loadDataSource()
{
    EMChooseViewDelegate* target = delegate();
    // No delegate and a delegate that does not answer come to the same thing: the lists and the
    // table stay as they are. An empty list is an answer and goes on.
    const std::optional<QVariantList> records =
        target ? target->viewControllerLoadDataSource(this) : std::optional<QVariantList>();
    if (!records)
        return;
    UIViewControllerHUD::showHudInView(this, view(), kit::localized(QStringLiteral("loadData"), "加载中..."));
    dataSource.append(sortRecords(*records));
    UIViewControllerHUD::hideHud(this);
    tableView()->reloadData();
}

QList<QVariantList> EMChooseViewController::sortRecords(const QVariantList& records)
{
    // Lets sorting work before viewDidLoad has set the collation.
    if (!indexCollation)
        indexCollation = &kit::IndexedCollation::currentCollation();
    sectionTitles = indexCollation->sectionTitles();
    // One list for each title, empty ones included, so a list's position is also the position of
    // its title.
    QList<QVariantList> sections(sectionTitles.size());
    // This block gives the text a record is filed under. Without it no record is placed and the
    // sections come back empty.
    if (objectComparisonStringBlock) {
        for (const QVariant& record : records) {
            const int section = indexCollation->sectionForText(objectComparisonStringBlock(record).toUpper());
            // A record whose section number falls outside the titles is left out of the result.
            if (section >= 0 && section < sections.size())
                sections[section].append(record);
        }
    }
    if (comparisonObjectSelector) {
        // Sorts inside each section only. Records the comparison holds equal keep the order they
        // came in; for such a pair it must answer false both ways, as std::stable_sort requires.
        for (QVariantList& section : sections)
            std::stable_sort(section.begin(), section.end(), comparisonObjectSelector);
    }
    return sections;
}

int EMChooseViewController::sectionForString(const QString& text) const
{
    if (text.isEmpty())
        return -1;
    // Upper-cased just as in sortRecords, so a text gets the same section number as a record filed
    // under it. The collation is fetched directly, so this works before the view has loaded.
    return kit::IndexedCollation::currentCollation().sectionForText(text.toUpper());
}

void EMChooseViewController::chooseAction(kit::Button* sender)
{
    // The state is flipped first, so the test below sees the new one: the first tap starts
    // editing, the second ends it and goes on to doneAction.
    sender->setSelected(!sender->isSelected());
    if (sender->isSelected()) {
        tableView()->setEditing(true, true);
    } else {
        tableView()->setEditing(false, true);
        doneAction();
    }
}

void EMChooseViewController::doneAction()
{
    // With no delegate the choice is handed to nobody and the screen just closes.
    if (EMChooseViewDelegate* target = delegate()) {
        QVariantList chosen;
        // Ticks are positions, looked up in dataSource only now, so the lists must keep their
        // order between the tick and this point. With nothing ticked the delegate still gets an
        // empty list.
        for (const kit::IndexPath& indexPath : selectedIndexPaths)
            chosen.append(recordAt(indexPath));
        const std::optional<bool> leave = target->viewController(this, chosen);
        // Only a plain false stays on the screen; true and no answer both go on to the pop.
        if (leave && !*leave)
            return;
    }
    if (kit::NavigationController* navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

QVariant EMChooseViewController::recordAt(const kit::IndexPath& indexPath) const
{
    // QList::value gives a default for an index out of range, so a stale path yields an invalid
    // QVariant here and not an out-of-bounds read.
    return dataSource.value(indexPath.section).value(indexPath.row);
}

bool EMChooseViewController::sectionShows(int section) const
{
    // The one rule for whether a section has a header. The header's height and its view both ask
    // here, so they agree.
    return showAllIndex || !dataSource.value(section).isEmpty();
}

int EMChooseViewController::numberOfSectionsInTableView(kit::TableView*)
{
    return int(dataSource.size());
}

int EMChooseViewController::numberOfRowsInSection(kit::TableView*, int section)
{
    return int(dataSource.value(section).size());
}

kit::TableViewCell* EMChooseViewController::cellForRowAtIndexPath(kit::TableView* table,
                                                                  const kit::IndexPath& indexPath)
{
    // This block gets the index path, unlike the height and selection blocks, which get the record
    // itself.
    if (cellForRowAtIndexPathBlock)
        return cellForRowAtIndexPathBlock(table, indexPath);
    const QString identifier = QStringLiteral("Cell");
    kit::TableViewCell* cell = table->dequeueReusableCell(identifier);
    if (!cell)
        cell = new kit::TableViewCell(kit::TableViewCell::StyleSubtitle, identifier);
    return cell;
}

kit::TableViewCell::EditingStyle EMChooseViewController::editingStyleForRowAtIndexPath(kit::TableView*,
                                                                                       const kit::IndexPath&)
{
    // Insert and delete together: the multiple-selection check mark.
    return kit::TableViewCell::EditingStyle(kit::TableViewCell::EditingStyleDelete |
                                            kit::TableViewCell::EditingStyleInsert);
}

double EMChooseViewController::heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath)
{
    if (heightForRowAtIndexPathCompletion)
        return heightForRowAtIndexPathCompletion(recordAt(indexPath));
    return 50;
}

double EMChooseViewController::heightForHeaderInSection(kit::TableView*, int section)
{
    // The 22 matches the height of the view built in viewForHeaderInSection; change them together.
    // A hidden section takes no space.
    return sectionShows(section) ? 22 : 0;
}

QWidget* EMChooseViewController::viewForHeaderInSection(kit::TableView* table, int section)
{
    if (!sectionShows(section))
        return nullptr;
    auto* header = new kit::View(QRectF(0, 0, table->bounds().width(), 22));
    header->setBackgroundColor(KTStyle::sectionHeaderGrey());
    // The label is made with the header as its parent, so its frame is counted from the header's
    // corner.
    auto* label = new kit::Label(QRectF(10, 0, 100, 22), header);
    label->setBackgroundColor(kit::Color::clear());
    label->setText(sectionTitles.value(section));
    return header;
}

QStringList EMChooseViewController::sectionIndexTitlesForTableView(kit::TableView*)
{
    if (showAllIndex)
        return sectionTitles;
    // Lists just the titles whose sections hold records: with titles A, B, C and nothing under B,
    // the result is A, C.
    QStringList titles;
    for (int section = 0; section < dataSource.size(); ++section) {
        if (!dataSource.at(section).isEmpty())
            titles.append(sectionTitles.value(section));
    }
    return titles;
}

void EMChooseViewController::didSelectRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath)
{
    // With this block set, a tap goes straight to the owner and is not noted as a tick, so
    // doneAction would hand over none of these taps.
    if (didSelectRowAtIndexPathCompletion) {
        didSelectRowAtIndexPathCompletion(recordAt(indexPath));
        return;
    }
    // A path is kept once, at the place of its first tap, which gives the delegate its order.
    if (!selectedIndexPaths.contains(indexPath))
        selectedIndexPaths.append(indexPath);
}

void EMChooseViewController::didDeselectRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath)
{
    // Removing a path that was never noted changes nothing. A row ticked again later goes to the
    // end of the order.
    selectedIndexPaths.removeAll(indexPath);
}
