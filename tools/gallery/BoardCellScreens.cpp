// The board's post cards (nine photos, a template page, plain text) and the report
// screen, with the sample posts of the board's stand-in.
#include "Pages.h"

#include "MessageBoard/KTMessageReport.h"
#include "MessageBoard/KTMessageTableCell.h"
#include "Post/KTMessageTableItem.h"
#include "Post/KTPostCard.h"
#include "support/fixtures/BoardPosts.h"

#include "kit/core/Clock.h"
#include "kit/image/ImageCache.h"
#include "kit/image/ImageLoader.h"
#include "kit/ui/Color.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QPainter>

namespace gallery {

namespace {

// Photos drawn here and put in the image cache under the addresses the cell asks for,
// so the cards show pictures without a server.
void cachePhotos(const KTMessageTableItem& item)
{
    // A post of plain text has no attachment, and nothing to cache.
    if (!item.attachment())
        return;
    const QList<QColor> colours{QColor(91, 194, 164), QColor(96, 163, 230), QColor(248, 149, 171),
                                QColor(239, 195, 129), QColor(150, 130, 200)};
    const int n = item.attachmentCount();
    for (int i = 0; i < n; ++i) {
        // The address depends on the width asked for, so this must choose as the cell does: one
        // photo takes the whole content width, several take a grid square each. With another width
        // the picture would be stored under an address the cell never looks up.
        const double width = n == 1 ? KTMessageTableCell::contentWidth() : KTMessageTableCell::gridSide();
        const QString url = KTPostCard::photoURL(item.attachment()->at(i), width);
        QImage photo(240, 180, QImage::Format_RGB32);
        // The colours repeat after five: in a post of nine photos the sixth, i = 5, gets the first
        // colour again, so neighbours in the row still differ.
        photo.fill(colours[i % colours.size()]);
        QPainter p(&photo);
        p.setPen(QPen(Qt::white, 6));
        p.drawEllipse(QPointF(170, 60), 24, 24);
        p.drawLine(20, 160, 90, 80);
        p.drawLine(90, 80, 150, 160);
        kit::ImageLoader::sharedLoader().cache().storeImage(photo, {}, url);
    }
}

// Shows one cell directly in a window, without a table, so the work a table would do is done here:
// the height is computed from the post and the frame is set by hand.
QImage postCard(kit::VirtualClock& clock, const QJsonObject& post)
{
    kit::Window window;
    window.setBackgroundColor(kit::Color::groupTableViewBackground());
    const auto item = KTMessageTableItem::detailModelWithDict(post);
    // Before the cell gets the item, since the cell looks for its photos once it knows the post.
    cachePhotos(*item);
    auto* cell = new KTMessageTableCell(kit::TableViewCell::StyleDefault, QStringLiteral("gallery"), &window);
    // Computed from the same item the cell shows, so the frame fits the whole card, whatever its
    // text and photos need.
    const double height = KTMessageTableCell::heightForMessageItem(*item);
    cell->setFrame(QRectF(0, 20, window.bounds().width(), height));
    cell->setMessageItem(item);
    window.makeKeyAndVisible();
    return grab(window, clock, 0.5);
}

// This page and the two after it build their post around the clock's present time, so the post's
// age on the card does not grow with the calendar.
QImage ninePhotoPost(kit::VirtualClock& clock)
{
    return postCard(clock, kt::test::fixtures::boardNinePhotoPost(kit::Clock::now()));
}

QImage templatePost(kit::VirtualClock& clock)
{
    return postCard(clock, kt::test::fixtures::boardTemplatePost(kit::Clock::now()));
}

QImage textPost(kit::VirtualClock& clock)
{
    return postCard(clock, kt::test::fixtures::boardTextPost(kit::Clock::now()));
}

// Reports either a user or a post; each kind fills its own pair of fields and leaves the other
// pair unset.
QImage reportScreen(kit::VirtualClock& clock, bool user)
{
    kit::Window window;
    // A plain controller lies at the bottom, so the report screen is the second on the stack, as
    // when it is opened from another screen.
    auto* nav = new kit::NavigationController(new kit::ViewController);
    window.setRootViewController(nav);
    window.makeKeyAndVisible();
    auto* report = new KTMessageReport;
    // The subject is set before the push, so it is known when the screen comes up.
    if (user) {
        report->setReportType(1);
        report->setUserID(QStringLiteral("20150001"));
    } else {
        report->setReportMessageType(QStringLiteral("post"));
        report->setReportID(QStringLiteral("1002"));
    }
    nav->pushViewController(report, false);
    clock.advance(1);
    // Picks a reason by calling the table's handler directly, with no touch involved. It needs the
    // report's table, so it comes after the push and the second that lets the screen appear.
    report->didSelectRowAtIndexPath(report->reportTable(), kit::IndexPath{0, 1});
    return grab(window, clock, 1);
}

// The three post functions already have the signature a page needs; the report pages use a lambda
// to fix the extra argument.
const PageRegistrar boardCellScreens([] {
    return QList<Page>{
        {QStringLiteral("board-post-nine-photos"), ninePhotoPost},
        {QStringLiteral("board-post-template"), templatePost},
        {QStringLiteral("board-post-text"), textPost},
        {QStringLiteral("board-report-post"),
         [](kit::VirtualClock& clock) { return reportScreen(clock, false); }},
        {QStringLiteral("board-report-user"),
         [](kit::VirtualClock& clock) { return reportScreen(clock, true); }},
    };
});

}  // namespace

}  // namespace gallery
