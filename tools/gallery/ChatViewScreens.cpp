// The conversation's views: message rows of every kind with time rows and each send
// state, the toolbar in its modes, the record overlay, the resend dialog and the
// location screen in both modes.
#include "Pages.h"

#include "Common/KTAlertView.h"
#include "PrivateChat/Common/Custom/XHMessageTextView.h"
#include "PrivateChat/SubClass/ChatView/LocationViewController.h"
#include "PrivateChat/SubClass/ChatView/MessageToolbar/DXMessageToolBar.h"
#include "PrivateChat/SubClass/ChatView/MessageToolbar/DXRecordView.h"
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/EMChatTimeCell.h"
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/EMChatViewCell.h"
#include "support/AppFixture.h"
#include "support/fixtures/ChatRows.h"

#include "kit/core/Clock.h"
#include "kit/location/Geocoder.h"
#include "kit/location/LocationManager.h"
#include "kit/location/PushedPositionSource.h"
#include "kit/ui/Button.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPointer>

namespace gallery {

namespace {

// The cells drawn over it are given a transparent background, so this grey shows between and
// behind the bubbles.
const QColor kChatBackground(235, 235, 235);

// Rows [from, to) of the sample page, stacked as the conversation's table shows them.
QImage messageRows(kit::VirtualClock& clock, int from, int to)
{
    // Declared ahead of the window, so it is destroyed after the window and the cells in it.
    kt::test::AppFixture fixture;
    kit::Window window;
    window.setBackgroundColor(kChatBackground);
    const QList<kt::test::fixtures::ChatRow> rows = kt::test::fixtures::sampleConversationPage();
    // Running top edge of the next row; time rows and message rows both add their own height to
    // it.
    double y = 20;
    const double width = window.bounds().width();
    // Bounded by the list as well as by `to`, so a sample page shorter than asked for gives fewer
    // rows, and a `from` past its end gives an empty background.
    for (int i = from; i < to && i < rows.size(); ++i) {
        const kt::test::fixtures::ChatRow& row = rows[i];
        // A row without a model is a time row. It must be handled and skipped here, since the code
        // below hands the model to the message cell.
        if (!row.model) {
            auto* cell = new EMChatTimeCell(kit::TableViewCell::StyleDefault,
                                            QStringLiteral("MessageCellTime"), &window);
            cell->setFrame(QRectF(0, y, width, EMChatTimeCell::kRowHeight));
            cell->textLabel()->setText(row.time);
            y += EMChatTimeCell::kRowHeight;
            continue;
        }
        auto* cell =
            new EMChatViewCell(row.model, EMChatViewBaseCell::cellIdentifierForMessageModel(row.model));
        window.addSubview(cell);
        cell->setBackgroundColor(Qt::transparent);
        // The height is worked out from the model; no table or index path exists here, so both are
        // passed empty.
        const double height = EMChatViewCell::tableView(nullptr, {}, row.model);
        cell->setFrame(QRectF(0, y, width, height));
        // No table drives these cells, so the frame, the model and the layout pass are applied by
        // hand, in that order, before the next row is placed below.
        cell->setMessageModel(row.model);
        cell->layoutSubviews();
        y += height;
    }
    window.makeKeyAndVisible();
    return grab(window, clock, 0.3);
}

// Gives the toolbar a delegate whose height callback does nothing, so the page does not move or
// resize anything when the bar reports a new height.
class QuietToolbarDelegate : public QObject, public DXMessageToolBarDelegate {
public:
    void didChangeFrameToHeight(double) override {}
};

// The toolbar at the bottom of a conversation-sized window; `act` puts it in its mode.
QImage toolbar(kit::VirtualClock& clock, const std::function<void(DXMessageToolBar*, kit::Window&)>& act)
{
    kt::test::AppFixture fixture;
    kit::Window window;
    window.setBackgroundColor(kChatBackground);
    QuietToolbarDelegate delegate;
    // A strip 46 high, flush with the bottom edge: in a window 480 high it would start at 434.
    auto* bar = new DXMessageToolBar(QRectF(0, window.bounds().height() - 46, window.bounds().width(), 46));
    bar->setDelegate(&delegate);
    window.addSubview(bar);
    window.makeKeyAndVisible();
    // The action runs once the window is key and visible, so focus and button events meet a live
    // bar. The half second in grab() then lets the change play out.
    act(bar, window);
    QImage image = grab(window, clock, 0.5);
    // The keyboard is shared by the whole process. Editing ends after the picture is taken, so the
    // focused state is still in it but does not carry over to the next page.
    kit::Keyboard::shared().endEditing(&window);
    return image;
}

QImage toolbarTyping(kit::VirtualClock& clock)
{
    return toolbar(clock, [](DXMessageToolBar* bar, kit::Window&) {
        // Focus comes first, then the text goes in through the inner editor at its cursor, which
        // signals a change as typing would and lets the bar react to the longer text.
        bar->inputTextView()->becomeFirstResponder();
        bar->inputTextView()->editor()->insertPlainText(
            QStringLiteral("今晚八点在南京东路见面，记得带上门票 🎫，别迟到哦 😄 我们先去吃饭再去看演出"));
    });
}

QImage toolbarTap(kit::VirtualClock& clock, int which)
{
    return toolbar(clock, [which](DXMessageToolBar* bar, kit::Window&) {
        // 0 is the style button and 1 the face button; any other value falls through to the more
        // button, for which the page list passes 2.
        kit::Button* button = which == 0   ? bar->styleChangeButton()
                              : which == 1 ? bar->faceButton()
                                           : bar->moreButton();
        button->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    });
}

// The overlay over a conversation after `seconds` of holding; dragged out when `outside`.
QImage recordOverlay(kit::VirtualClock& clock, double seconds, bool outside)
{
    // Runs as the `act` of toolbar(), so the half second of its grab() comes on top: a hold of 53
    // is pictured at 53.5 virtual seconds.
    return toolbar(clock, [&clock, seconds, outside](DXMessageToolBar* bar, kit::Window& window) {
        // The bar has to change to its voice mode before the record button is pressed.
        bar->styleChangeButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        bar->recordButton()->sendActionsForControlEvents(kit::ControlEventTouchDown);
        // Sending the control event by code involves no real touch, so the pressed look is set
        // separately.
        bar->recordButton()->setHighlighted(true);
        // The delegate here does nothing, so the page itself puts the record view into the window,
        // centres it and shows it.
        window.addSubview(bar->recordView());
        bar->recordView()->setCenter(window.bounds().center());
        bar->recordView()->show();
        // Virtual time passes at once, so even the long hold costs no real waiting.
        clock.advance(seconds);
        // Sent after the count has run, so the overlay changes to its dragged-out state with the
        // hold time already behind it.
        if (outside)
            bar->recordButton()->sendActionsForControlEvents(kit::ControlEventTouchDragExit);
    });
}

QImage resendDialog(kit::VirtualClock& clock)
{
    kt::test::AppFixture fixture;
    kit::Window window;
    window.setBackgroundColor(kChatBackground);
    auto model = kt::test::fixtures::chatRowModel(1, true, 3);
    // The text is replaced before the cell is made and the height is asked for, as both take the
    // model.
    model->content = QStringLiteral("没发出去的消息");
    auto* cell = new EMChatViewCell(model, EMChatViewBaseCell::cellIdentifierForMessageModel(model));
    window.addSubview(cell);
    cell->setBackgroundColor(Qt::transparent);
    cell->setFrame(QRectF(0, 84, window.bounds().width(), EMChatViewCell::tableView(nullptr, {}, model)));
    cell->setMessageModel(model);
    window.makeKeyAndVisible();
    // The dialog is opened through the cell's own retry button, which needs the failed message's
    // model set on the cell first.
    cell->retryButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    return grab(window, clock, 1);
}

// Pictures the location screen without a real positioning device or address service. A position
// source and a resolver are installed before the screen is created and removed once it is gone.
// When sending, a fix is pushed into the source; when showing, the coordinate goes to the
// constructor.
QImage locationScreen(kit::VirtualClock& clock, bool send)
{
    kt::test::AppFixture fixture;
    // Turns null by itself if the source is destroyed, and stays null if the map never asks for
    // one; the push below tests for that.
    QPointer<kit::PushedPositionSource> source;
    // The factory keeps a reference to the local `source`, so it must be taken out again before
    // this function returns.
    kit::LocationManager::setSourceFactory([&source](QObject* parent) {
        auto* s = new kit::PushedPositionSource(parent);
        if (parent->parent())  // the map's own tracking, not the availability probe
            source = s;
        return s;
    });
    // Answers at once with the same place and no error, whatever coordinate is asked about.
    kit::Geocoder::setResolver([](const kit::Location&, kit::Geocoder::Completion done) {
        done({kit::Placemark{QStringLiteral("南京东路步行街"), QStringLiteral("上海"),
                             QStringLiteral("中国")}},
             std::nullopt);
    });
    QImage image;
    {
        // The inner scope destroys the window and its screens before the source factory and the
        // resolver are cleared below.
        kit::Window window;
        auto* nav = new kit::NavigationController(new kit::ViewController);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        // The first fix of the demo track (data/people-track.nmea), by People's Square.
        const kit::Coordinate trackStart{31.2304, 121.4737};
        auto* screen = send ? new LocationViewController : new LocationViewController(trackStart);
        nav->pushViewController(screen, false);
        // Four rounds give the map time to start tracking, which is when the factory fills in
        // `source`; pushing earlier would find it null.
        settle(clock, 4);
        if (send && source) {
            source->push(trackStart.latitude, trackStart.longitude);
            settle(clock, 4);
        }
        image = grab(window, clock, 1);
    }
    // Empty functions take the two hooks out, so later pages do not get this page's source or
    // address.
    kit::Geocoder::setResolver({});
    kit::LocationManager::setSourceFactory({});
    return image;
}

// Constructed at program start, this hands over a function that makes the list; a page is drawn
// when its own function is called. The row ranges are half open, so row 10 appears on the second
// page and not on both.
const PageRegistrar chatViewScreens([] {
    return QList<Page>{
        {QStringLiteral("chat-rows-1"), [](kit::VirtualClock& clock) { return messageRows(clock, 0, 10); }},
        {QStringLiteral("chat-rows-2"), [](kit::VirtualClock& clock) { return messageRows(clock, 10, 20); }},
        {QStringLiteral("chat-toolbar-typing"), toolbarTyping},
        {QStringLiteral("chat-toolbar-voice"), [](kit::VirtualClock& clock) { return toolbarTap(clock, 0); }},
        {QStringLiteral("chat-toolbar-emoji"), [](kit::VirtualClock& clock) { return toolbarTap(clock, 1); }},
        {QStringLiteral("chat-toolbar-more"), [](kit::VirtualClock& clock) { return toolbarTap(clock, 2); }},
        {QStringLiteral("chat-record-counting"),
         [](kit::VirtualClock& clock) { return recordOverlay(clock, 5, false); }},
        {QStringLiteral("chat-record-countdown"),
         [](kit::VirtualClock& clock) { return recordOverlay(clock, 53, false); }},
        {QStringLiteral("chat-record-cancel"),
         [](kit::VirtualClock& clock) { return recordOverlay(clock, 3, true); }},
        {QStringLiteral("chat-resend-dialog"), resendDialog},
        {QStringLiteral("chat-location-send"),
         [](kit::VirtualClock& clock) { return locationScreen(clock, true); }},
        {QStringLiteral("chat-location-show"),
         [](kit::VirtualClock& clock) { return locationScreen(clock, false); }},
    };
});

}  // namespace

}  // namespace gallery
