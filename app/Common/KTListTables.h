#pragma once

#include "kit/ui/Forward.h"
#include "kit/ui/IndexPath.h"

#include <QColor>
#include <QRectF>
#include <QStringList>
#include <functional>
#include <optional>

class KTViewController;
namespace kit {
class RefreshHeader;
class ScrollViewDelegate;
class TableViewDataSource;
class TableViewDelegate;
}  // namespace kit

// The views every paged list screen builds alike.
namespace KTListTables {

// The paged area under the bars and over the tab bar that holds a tab's `lists` lists
// side by side, one screen wide each; it scrolls only sideways and never to the top.
kit::ScrollView* listsContentView(kit::ScrollViewDelegate* delegate, int lists);

// The clear page for list `index` of such a content view, named `name`; the caller adds it.
kit::View* listPage(kit::ScrollView* contentView, int index, const QString& name);

// The switch between a tab's lists in the navigation bar: a rounded white outline 30
// high in `frame`, the first segment chosen.
kit::SegmentedControl* titleSegments(const QStringList& titles, const QRectF& frame, const QString& name);

// A list's table: plain, no separators, no lines under the last row, the screen's
// pull-to-refresh frames on a header that starts refreshing at once (so `reload` runs
// when the table first shows) and a load-more footer that runs `more`.
kit::TableView* refreshingTable(KTViewController* screen, kit::TableViewDataSource* dataSource,
                                kit::TableViewDelegate* delegate, const QRectF& frame,
                                const QColor& background, std::function<void()> reload,
                                std::function<void()> more);

// A pull-to-refresh header with the screen's idle, pulling and refreshing frames that runs
// `action`; the caller puts it on its table.
kit::RefreshHeader* animatedHeader(KTViewController* screen, std::function<void()> action);

// The row a long press has just begun on, when the press is on a table (its view); the
// table is handed back through `table` when asked for. Nothing for a press that goes on
// or ends.
std::optional<kit::IndexPath> pressedRow(kit::GestureRecognizer* recognizer,
                                         kit::TableView** table = nullptr);

}  // namespace KTListTables
