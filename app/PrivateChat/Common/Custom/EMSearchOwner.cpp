/*
 * Connects a search bar to a results display through the shared realtime search. makeDisplay makes
 * this object the bar's delegate and remembers the display; each text change then searches the
 * records the source gives and puts the matches into that display. The search is reached through
 * one shared util, which cancel also stops.
 */
#include "PrivateChat/Common/Custom/EMSearchOwner.h"

#include "Common/KTStyle.h"
#include "kit/core/Localization.h"
#include "kit/ui/Color.h"

EMSearchOwner::EMSearchOwner(std::function<QVariantList()> source, RealtimeSearchUtil::Selector selector)
    : m_source(std::move(source)), m_selector(std::move(selector))
{
}

EMSearchBar* EMSearchOwner::makeSearchBar(const QRectF& frame)
{
    auto* bar = new EMSearchBar(frame);
    bar->setObjectName(QStringLiteral("searchBar"));
    bar->setPlaceholder(kit::localized(QStringLiteral("搜索")));
    bar->setBackgroundColor(KTStyle::searchBarGrey());
    return bar;
}

EMSearchDisplayController* EMSearchOwner::makeDisplay(EMSearchBar* bar, kit::ViewController* owner)
{
    bar->setDelegate(this);
    auto* display = new EMSearchDisplayController(bar, owner);
    display->searchResultsTableView()->setSeparatorStyle(kit::TableView::SeparatorNone);
    // Only the display made last is remembered, so a second call moves the results to the new one.
    m_display = display;
    return display;
}

bool EMSearchOwner::searchBarShouldBeginEditing(kit::SearchBar* bar)
{
    bar->setShowsCancelButton(true, true);
    return true;
}

void EMSearchOwner::searchBar_textDidChange(kit::SearchBar*, const QString& searchText)
{
    // The callback holds this guarded pointer and not the owner; if the display is deleted before
    // results arrive, the pointer reads null.
    QPointer<EMSearchDisplayController> display = m_display;
    RealtimeSearchUtil::currentUtil().realtimeSearchWithSource(
        m_source ? m_source() : QVariantList(), searchText, m_selector,
        [display](const std::optional<QVariantList>& results) {
            // No value leaves the earlier results standing, while an empty list is a real result
            // and empties the table.
            if (!results || !display)
                return;
            display->setResultsSource(*results);
            display->searchResultsTableView()->reloadData();
        });
}

void EMSearchOwner::searchBarSearchButtonClicked(kit::SearchBar* bar)
{
    bar->resignFirstResponder();
}

void EMSearchOwner::searchBarCancelButtonClicked(kit::SearchBar* bar)
{
    bar->setText(QString(""));
    RealtimeSearchUtil::currentUtil().realtimeSearchStop();
    bar->resignFirstResponder();
    bar->setShowsCancelButton(false, true);
}
