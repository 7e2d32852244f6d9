/*
 * Checks the rows of the conversation: their reuse identifiers, heights, bubble geometry, status
 * area and taps. Most tests build a model, pass it through makeCell and then read frames and child
 * views directly. Taps go in as mouse clicks or control events and come out in the recorder's
 * event list, which starts empty for each test function and data row. A cell takes in a changed
 * model only when setMessageModel is called again, and several tests use this to check reuse.
 */
#include "ChatViewsSupport.h"
#include "Common/KTAlertView.h"
#include "Common/KTStyle.h"
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/ChatCellBubble/EMChatAudioBubbleView.h"
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/ChatCellBubble/EMChatImageBubbleView.h"
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/ChatCellBubble/EMChatLocationBubbleView.h"
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/ChatCellBubble/EMChatTextBubbleView.h"
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/ChatCellBubble/EMChatVideoBubbleView.h"
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/EMChatTimeCell.h"
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/EMChatViewCell.h"
#include "kit/core/Clock.h"
#include "kit/image/ImageLoader.h"
#include "kit/ui/ActivityIndicator.h"
#include "kit/ui/Button.h"
#include "kit/ui/Font.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Window.h"
#include "support/AppFixture.h"
#include "support/StandinServer.h"
#include "support/TestRegistry.h"

#include <QBuffer>
#include <QGlyphRun>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

using namespace kt::test;

namespace {

// A cell as the list makes and fills it, inside the recorder that stands for the screen.
EMChatViewCell* makeCell(EventRecorder& screen, const MessageModelPtr& model, double width = 320)
{
    // The order counts. The bubble already exists after construction, so listen can connect to it,
    // and the row height is worked out from the model before the cell is filled. The explicit
    // layout call at the end puts the child frames in place without waiting for the event loop.
    auto* cell = new EMChatViewCell(model, EMChatViewBaseCell::cellIdentifierForMessageModel(model));
    screen.addSubview(cell);
    screen.listen(cell);
    cell->setFrame(QRectF(0, 0, width, EMChatViewCell::tableView(nullptr, {}, model)));
    cell->setMessageModel(model);
    cell->layoutSubviews();
    return cell;
}

void tap(QWidget* view, QPointF at)
{
    // toPoint rounds to whole pixels, so a fractional position can land up to half a pixel away.
    QTest::mouseClick(view, Qt::LeftButton, {}, at.toPoint());
}

}  // namespace

// Holds the app, the virtual clock and the recorder that the tests share; init makes new ones for
// each run, so no event or timer is carried over.
class TestChatCells : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> app;
    std::unique_ptr<kit::VirtualClock> clock;
    std::unique_ptr<EventRecorder> screen;

private slots:
    void init()
    {
        app = std::make_unique<AppFixture>();
        clock = std::make_unique<kit::VirtualClock>();
        screen = std::make_unique<EventRecorder>();
        screen->show();
    }
    void cleanup()
    {
        // Teardown runs opposite to init, so the screen goes while the clock and the app still
        // exist.
        screen.reset();
        clock.reset();
        app.reset();
    }

    void reuseIdentifierKeepsOneSideAndOneKind_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("own");
        QTest::addColumn<QString>("identifier");
        const QStringList kinds{"Text", "Image", "Video", "Location", "Audio"};
        // Types count from 1 and the list from 0: type 2 takes kinds[1], so an own image gives
        // "MessageCellSenderImage". Type 6 has no kind in its identifier and is added by hand
        // below.
        for (int type = 1; type <= 5; ++type) {
            QTest::addRow("own %d", type) << type << true << "MessageCellSender" + kinds[type - 1];
            QTest::addRow("received %d", type) << type << false << "MessageCellReceiver" + kinds[type - 1];
        }
        QTest::addRow("own file") << 6 << true << "MessageCellSender";
        QTest::addRow("received file") << 6 << false << "MessageCellReceiver";
    }
    void reuseIdentifierKeepsOneSideAndOneKind()
    {
        QFETCH(int, type);
        QFETCH(bool, own);
        QFETCH(QString, identifier);
        QCOMPARE(EMChatViewBaseCell::cellIdentifierForMessageModel(chatModel(type, own)), identifier);
    }

    void rowHeightsComeFromTheModelAlone_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("own");
        QTest::addColumn<qint64>("messageType");
        QTest::addColumn<QSizeF>("size");
        // The image bubbles follow from scaling the longer side to 120 and adding 20: 800 × 600
        // becomes 120 × 90, so the bubble is 110 high, and 300 × 900 becomes 40 × 120, so it is
        // 140 high.
        QTest::addColumn<double>("bubble");
        // Outside groups the rows fit the bubble plus 33, but not less than 68: a bubble of 110
        // gives 143, while one of 30 would give 63 and so gets 68.
        QTest::addColumn<double>("row");
        // An image 1200 × 100 shows 120 × 10: a bubble 30 high.
        QTest::newRow("bubble of 30") << 2 << true << qint64(0) << QSizeF(1200, 100) << 30.0 << 68.0;
        // A received row in a group is 20 higher, 88 for 68; the own row in the same group is not.
        QTest::newRow("received in a group") << 2 << false << qint64(1) << QSizeF(1200, 100) << 30.0 << 88.0;
        QTest::newRow("own in a group") << 2 << true << qint64(1) << QSizeF(1200, 100) << 30.0 << 68.0;
        QTest::newRow("bubble of 140") << 2 << false << qint64(0) << QSizeF(500, 500) << 140.0 << 173.0;
        QTest::newRow("800 x 600") << 2 << true << qint64(0) << QSizeF(800, 600) << 110.0 << 143.0;
        QTest::newRow("file") << 6 << true << qint64(0) << QSizeF() << 40.0 << 73.0;
        QTest::newRow("voice") << 5 << false << qint64(0) << QSizeF() << 45.0 << 78.0;
        QTest::newRow("location") << 4 << true << qint64(0) << QSizeF() << 115.0 << 148.0;
        QTest::newRow("video 300 x 900") << 3 << true << qint64(0) << QSizeF(300, 900) << 140.0 << 173.0;
    }
    void rowHeightsComeFromTheModelAlone()
    {
        QFETCH(int, type);
        QFETCH(bool, own);
        QFETCH(qint64, messageType);
        QFETCH(QSizeF, size);
        QFETCH(double, bubble);
        QFETCH(double, row);
        auto model = chatModel(type, own, messageType);
        model->size = size;
        QCOMPARE(EMChatViewCell::bubbleViewHeightForMessageModel(model), bubble);
        // The height needs neither a table nor a cell, so both stay empty here; a list can ask for
        // it before it makes the row.
        QCOMPARE(EMChatViewCell::tableView(nullptr, {}, model), row);
    }

    void imageBubbleKeepsTheLongerSideAt120_data()
    {
        QTest::addColumn<QSizeF>("picture");
        QTest::addColumn<QSizeF>("bubble");
        // The bubble is the scaled picture plus 30 across and 20 down: 120 × 90 gives 150 × 110.
        // The small square is scaled up to 120 × 120, and sizes that cannot be scaled, zero or not
        // a number, fall back to that same square.
        QTest::newRow("800 x 600") << QSizeF(800, 600) << QSizeF(150, 110);
        QTest::newRow("300 x 900") << QSizeF(300, 900) << QSizeF(70, 140);
        QTest::newRow("square, enlarged") << QSizeF(60, 60) << QSizeF(150, 140);
        QTest::newRow("0 x 0") << QSizeF(0, 0) << QSizeF(150, 140);
        QTest::newRow("not a number") << QSizeF(qQNaN(), 10) << QSizeF(150, 140);
    }
    void imageBubbleKeepsTheLongerSideAt120()
    {
        QFETCH(QSizeF, picture);
        QFETCH(QSizeF, bubble);
        auto model = chatModel(2, false);
        model->size = picture;
        auto* cell = makeCell(*screen, model);
        auto* view = qobject_cast<EMChatImageBubbleView*>(cell->bubbleView());
        QVERIFY(view);
        QCOMPARE(view->frame().size(), bubble);
        // The picture takes the bubble less its pointer side and insets.
        QCOMPARE(view->imageView()->frame(), QRectF(20, 10, bubble.width() - 30, bubble.height() - 20));
        // The left edge of 60 fits an avatar 40 wide that starts at 10, followed by a gap of 10.
        QCOMPARE(view->frame().topLeft(), QPointF(60, 18));
    }

    void locationBubbleWidthFollowsTheAddress()
    {
        auto model = chatModel(4, true);
        auto* cell = makeCell(*screen, model);
        // With no address the bubble has its smallest width here, 125.
        QCOMPARE(cell->bubbleView()->frame().size(), QSizeF(125, 115));
        model->address =
            QStringLiteral("北京市海淀区中关村大街一号院二号楼三层三零一室旁边的咖啡馆门口的长椅上");
        // The address was changed inside the same model, so the model is handed over again to make
        // the cell measure it.
        cell->setMessageModel(model);
        const QSizeF size = cell->bubbleView()->frame().size();
        // The exact width depends on the font, so only the range is checked: wider than without an
        // address, but not above 160.
        QVERIFY2(size.width() > 125 && size.width() <= 160, qPrintable(QString::number(size.width())));
        auto* location = qobject_cast<EMChatLocationBubbleView*>(cell->bubbleView());
        QCOMPARE(location->addressLabel()->text(), model->address);
        // 95 is the bubble's height of 115 less 20, and the label begins 30 above that, at 65.
        QCOMPARE(location->addressLabel()->frame().top(), 95 - 30.0);
    }

    void textBubbleSizes()
    {
        auto word = chatModel(1, true);
        word->content = QStringLiteral("好");
        // One bubble serves all three models in turn, so each size has to come from the current
        // model and not from the one before.
        EMChatTextBubbleView bubble;
        bubble.setModel(word);
        bubble.sizeToFit();
        // The bubble is never lower than 40; the class height has no such floor. (A line of
        // our CJK face at 14 points is 20.3 high, so one line gives 40.3 either way.)
        const double classHeight = EMChatTextBubbleView::heightForBubbleWithObject(word);
        QCOMPARE(bubble.frame().height(), std::max(40.0, classHeight));
        auto empty = chatModel(1, true);
        bubble.setModel(empty);
        bubble.sizeToFit();
        // With no text, 30 of width remains around it and the floor of 40 sets the height.
        QCOMPARE(bubble.frame().size(), QSizeF(30, 40));
        QVERIFY(EMChatTextBubbleView::heightForBubbleWithObject(empty) < 40);

        auto longText = chatModel(1, true);
        // A run of one letter has no space to break at, so it must wrap inside the word to stay
        // within 230.
        longText->content = QString(120, QLatin1Char('w'));
        bubble.setModel(longText);
        bubble.sizeToFit();
        QVERIFY(bubble.frame().width() <= 230);
        QVERIFY(bubble.frame().width() > 200);
        QVERIFY(bubble.frame().height() > 60);  // wrapped into several lines
        QCOMPARE(bubble.frame().height(), EMChatTextBubbleView::heightForBubbleWithObject(longText));
    }

    // The bubble's text takes its emoji from the colour face the emoji panel draws with,
    // not from a black-and-white fallback face; the Chinese stays in the app font.
    void textBubbleDrawsEmojiInThePanelsFace()
    {
        const QString text = QString::fromUtf8("在吗😊好👍🌟");
        // The text is laid out with the label's font alone, without a bubble, and the glyph runs
        // then tell which face drew each character.
        QTextLayout layout(text, EMChatTextBubbleView::textLabelFont());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QString panelFace = KTStyle::chatEmojiFont().families().first();
        // Positions count UTF-16 units and each emoji takes two. The two Chinese characters are 0
        // and 1, the first emoji 2 and 3, the next character 4, and the other emoji begin at 5 and
        // 7. One run for each pair means that the emoji was not split between faces.
        for (const int at : {2, 5, 7}) {
            const QList<QGlyphRun> runs = layout.glyphRuns(at, 2);
            QCOMPARE(runs.size(), 1);
            QCOMPARE(runs.first().rawFont().familyName(), panelFace);
        }
        QCOMPARE(layout.glyphRuns(0, 2).first().rawFont().familyName(), kit::Font::familyName());
    }

    void textBubbleTapsOnLinks()
    {
        auto model = chatModel(1, true);
        model->content = QStringLiteral("http://example.com/a 你好");
        auto* cell = makeCell(*screen, model);
        auto* bubble = qobject_cast<EMChatTextBubbleView*>(cell->bubbleView());
        QCOMPARE(bubble->urlMatches().size(), 1);
        QVERIFY(bubble->textLabel()->attributedText().styleAt(3).underline);
        // The link covers positions 0 to 19 and the space is 20, so 21 is the first Chinese
        // character after it.
        QVERIFY(!bubble->textLabel()->attributedText().styleAt(21).underline);
        auto pointOf = [&](qint64 index) {
            // Searches along the height of 18 in half-pixel steps for the first x that maps to the
            // wanted character. The added 0.5 makes the rounded click land at that x or just right
            // of it: 3.5 clicks at 4, and 4 clicks at 5.
            for (double x = 0; x < bubble->bounds().width(); x += 0.5)
                if (bubble->characterIndexAtPoint({x, 18}) == index)
                    return QPointF(x + 0.5, 18);
            return QPointF(-1, -1);
        };
        QCOMPARE(bubble->characterIndexAtPoint({2, 2}), EMChatTextBubbleView::kNotFound);

        tap(bubble, pointOf(0));  // the link's first character is no hit
        // Timers on the virtual clock move only when the test advances it, so each tap is followed
        // by a step.
        clock->advance(1);
        tap(bubble, pointOf(22));  // plain text
        clock->advance(1);
        QVERIFY(screen->events.isEmpty());
        tap(bubble, pointOf(1));
        clock->advance(1);
        QCOMPARE(screen->names(), QStringList{"link"});
        QCOMPARE(screen->events[0].second.value("url").toUrl(), QUrl("http://example.com/a"));
        // Comparing addresses shows that the event carries the very model the cell was given, not
        // a copy of it.
        QCOMPARE(modelIn(screen->events[0].second), model.get());
    }

    void voiceBubble()
    {
        auto own = chatModel(5, true);
        own->time = 7;
        auto* ownCell = makeCell(*screen, own);
        auto* ownBubble = qobject_cast<EMChatAudioBubbleView*>(ownCell->bubbleView());
        // A length of 7 and a length of 0 both give 90 × 45.
        QCOMPARE(ownBubble->frame().size(), QSizeF(90, 45));
        QCOMPARE(ownBubble->timeLabel()->text(), QString("7'"));
        QVERIFY(ownBubble->isReadView()->isHidden());
        QCOMPARE(ownBubble->animationImageView()->frame().left(), 45.0);

        auto received = chatModel(5, false);
        received->time = 0;
        auto* cell = makeCell(*screen, received);
        auto* bubble = qobject_cast<EMChatAudioBubbleView*>(cell->bubbleView());
        QCOMPARE(bubble->frame().size(), QSizeF(90, 45));
        QCOMPARE(bubble->timeLabel()->text(), QString());
        // The mark is visible while a received voice message has not been played, so isReadView
        // shows the unread state; an own message hides it even though isPlayed was never set.
        QVERIFY(!bubble->isReadView()->isHidden());
        // In a bubble 90 wide the mark begins at 85, which is 5 left of the right edge, and 5
        // above the top.
        QCOMPARE(bubble->isReadView()->frame().topLeft(), QPointF(60 + 30 - 5, -5));
        QVERIFY(!bubble->animationImageView()->isAnimating());

        // Played and playing, on the same (reused) bubble: the label keeps "12'" when a
        // later model has no length.
        received->time = 12;
        // The cell gets the same model object each time; what changes between the calls is the
        // fields inside it.
        cell->setMessageModel(received);
        received->isPlayed = true;
        received->isPlaying = true;
        received->time = 0;
        cell->setMessageModel(received);
        QCOMPARE(bubble->timeLabel()->text(), QString("12'"));
        QVERIFY(bubble->isReadView()->isHidden());
        QVERIFY(bubble->animationImageView()->isAnimating());
        received->isPlaying = false;
        cell->setMessageModel(received);
        QVERIFY(!bubble->animationImageView()->isAnimating());

        tap(bubble, {30, 20});
        clock->advance(1);
        // The list is compared as a whole, so this also shows that the tap reports "voice" alone,
        // with no "bubble" beside it.
        QCOMPARE(screen->names(), QStringList{"voice"});
    }

    void videoBubbleButtonAndPicture()
    {
        auto model = chatModel(3, false);
        model->size = QSizeF(800, 600);
        auto* cell = makeCell(*screen, model);
        auto* bubble = qobject_cast<EMChatVideoBubbleView*>(cell->bubbleView());
        // An 800 × 600 picture gives a bubble of 150 × 110 with its middle at (75, 55), so a
        // button of 50 begins at (50, 30).
        QCOMPARE(bubble->videoPlayButton()->frame(), QRectF(75 - 25, 55 - 25, 50, 50));
        tap(bubble->videoPlayButton(), {25, 25});
        clock->advance(1);
        // This point is inside the picture, which begins at (20, 10), but left of and above the
        // play button, so it counts as an image tap.
        tap(bubble, {25, 15});
        clock->advance(1);
        QCOMPARE(screen->names(), (QStringList{"video", "image"}));

        auto location = chatModel(4, false);
        auto* locationCell = makeCell(*screen, location);
        tap(locationCell->bubbleView(), {40, 40});
        clock->advance(1);
        // The recorder still holds the two video taps, so only the newest entry is looked at.
        QCOMPARE(screen->names().last(), "location");
    }

    void statusAreaFollowsTheDeliveryState_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("acked");
        QTest::addColumn<bool>("area");
        QTest::addColumn<bool>("spinning");
        QTest::addColumn<bool>("retry");
        // Pending offers a retry just as failed does. Delivered hides the whole area unless the
        // message was also read, when the area is there for the read mark alone.
        QTest::newRow("pending") << 0 << false << true << false << true;
        QTest::newRow("sending") << 1 << false << true << true << false;
        QTest::newRow("delivered") << 2 << false << false << false << false;
        QTest::newRow("delivered and read") << 2 << true << true << false << false;
        QTest::newRow("failed") << 3 << false << true << false << true;
    }
    void statusAreaFollowsTheDeliveryState()
    {
        QFETCH(int, state);
        QFETCH(bool, acked);
        QFETCH(bool, area);
        QFETCH(bool, spinning);
        QFETCH(bool, retry);
        // The state travels through the data table as a plain number and is cast back here, so the
        // rows depend on the order of the enumerators.
        auto model = chatModel(1, true, 0, kit::MessageDeliveryState(state));
        model->content = QStringLiteral("在吗");
        model->message->setIsReadAcked(acked);
        auto* cell = makeCell(*screen, model);
        QCOMPARE(cell->activityView()->isHidden(), !area);
        QCOMPARE(cell->activtiy()->isAnimating(), spinning);
        QCOMPARE(cell->retryButton()->isHidden(), !retry);
        // The read mark needs both conditions; an acknowledgement in another state would not show
        // it.
        QCOMPARE(cell->hasRead()->isHidden(), !(state == 2 && acked));
        QCOMPARE(cell->hasRead()->text(), QString());  // the read mark carries no text
        const QRectF bubble = cell->bubbleView()->frame();
        // The row is laid out from the right: at 320 wide the avatar begins at 270, the bubble
        // ends at 260 and the status area ends 5 before the bubble's left edge.
        QCOMPARE(bubble.right(), cell->headImageView()->frame().left() - 10);
        QCOMPARE(cell->activityView()->frame().right(), bubble.left() - 5);
        QCOMPARE(cell->activityView()->frame().center().y(), bubble.center().y());
    }

    void receivedCellsHaveNoStatusArea()
    {
        auto* cell = makeCell(*screen, chatModel(1, false, 0, kit::MessageDeliveryState::Failed));
        // Failed is the telling state, since an own cell would show its retry button. On a
        // received cell these accessors give null, so a caller must check them before use.
        QVERIFY(!cell->activityView());
        QVERIFY(!cell->retryButton());
    }

    void resendAsksFirst()
    {
        auto model = chatModel(1, true, 0, kit::MessageDeliveryState::Failed);
        auto* cell = makeCell(*screen, model);
        // The dialogs are looked up among this window's children, so it must be the key window
        // before the first press.
        kit::Window window;
        window.makeKeyAndVisible();
        // The first round cancels and the second confirms, on the same cell.
        for (int index : {0, 1}) {
            cell->retryButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
            QList<KTAlertView*> dialogs = window.findChildren<KTAlertView*>();
            QCOMPARE(dialogs.size(), 1);
            QCOMPARE(dialogs[0]->alertViewTitle()->text(), QString("提示"));
            QCOMPARE(dialogs[0]->alertViewContentText()->text(), QString("重发该消息?"));
            QCOMPARE(dialogs[0]->confirmButton()->currentTitle(), QString("重发"));
            (index == 0 ? dialogs[0]->cancelButton() : dialogs[0]->confirmButton())
                ->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
            // A closed dialog is removed by deferred deletion, which does not happen by itself
            // inside a running test function. Without this call the old dialog would still be
            // found, and the next round would count two.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(window.findChildren<KTAlertView*>().isEmpty());
        }
        // One entry after two rounds means that the cancelled dialog sent nothing.
        QCOMPARE(screen->names(), QStringList{"resend"});
        QCOMPARE(modelIn(screen->events[0].second), model.get());
    }

    void avatarTapCarriesTheCurrentModel()
    {
        auto first = chatModel(1, false);
        auto second = chatModel(1, false);
        auto* cell = makeCell(*screen, first);
        cell->setMessageModel(second);  // reused for another message of the same side and kind
        tap(cell->headImageView(), {20, 20});
        clock->advance(1);
        QCOMPARE(screen->names(), QStringList{"avatar"});
        // Both models hold the same values, so only their addresses tell whether the cell reports
        // the current one or the one it was made with.
        QCOMPARE(modelIn(screen->events[0].second), second.get());
    }

    void ownAvatarKeepsToTheRightEdge()
    {
        auto model = chatModel(1, true);
        // The cell is made directly here, because makeCell would set a frame first. The avatar is
        // already in place for the recorder's default width of 320, at 270.
        auto* cell = new EMChatViewCell(model, "MessageCellSenderText", screen.get());
        QCOMPARE(cell->headImageView()->frame(), QRectF(320 - 50, 8, 40, 40));
        cell->setFrame(QRectF(0, 0, 375, 68));
        cell->setMessageModel(model);
        // At 375 wide the avatar must move to 325; its size and top stay as they were.
        cell->layoutSubviews();
        QCOMPARE(cell->headImageView()->frame(), QRectF(375 - 50, 8, 40, 40));
        auto* received = makeCell(*screen, chatModel(1, false));
        QCOMPARE(received->headImageView()->frame().topLeft(), QPointF(10, 8));
    }

    void nameLabelOnlyForThePeerInGroups()
    {
        auto* single = makeCell(*screen, chatModel(1, false, 0));
        QVERIFY(single->nameLabel()->isHidden());
        auto* group = makeCell(*screen, chatModel(1, false, 1));
        QVERIFY(!group->nameLabel()->isHidden());
        QCOMPARE(group->nameLabel()->text(), QString("小明"));
        QCOMPARE(group->nameLabel()->frame().topLeft(), QPointF(65, 8));
        // With a name above it the bubble begins at 25, where a one-to-one row has it at 18.
        QCOMPARE(group->bubbleView()->frame().top(), 25.0);
        auto* own = makeCell(*screen, chatModel(1, true, 1));
        // The own side stays without a name even in a group.
        QVERIFY(own->nameLabel()->isHidden());
    }

    void avatarPlaceholderStaysWithoutAPicture()
    {
        StandinServer server;
        QVERIFY(server.listen());
        server.on("/missing.png", Reply::withStatus(404, "no"));
        const kit::Image placeholder = kit::Image::named("DefaultHeadImage");
        QVERIFY(!placeholder.isNull());
        auto none = chatModel(1, false);
        auto* cell = makeCell(*screen, none);
        QCOMPARE(cell->headImageView()->image(), placeholder);
        auto failing = chatModel(1, false);
        failing->headImageURL = server.url("/missing.png");
        cell->setMessageModel(failing);
        bool failed = false;
        // The loader is shared and lives on after the test, while the handler refers to local
        // variables. Tying the connection to this object ends it when the function returns.
        QObject watch;
        QObject::connect(
            &kit::ImageLoader::sharedLoader(), &kit::ImageLoader::loadingChanged, &watch,
            [&](QObject* target, bool loading) { failed |= target == cell->headImageView() && !loading; });
        QVERIFY(QTest::qWaitFor([&] { return failed; }, kt::test::kWaitMs));
        // The failed load must leave the same picture that a model without any address shows.
        QCOMPARE(cell->headImageView()->image(), placeholder);
        QVERIFY(cell->headImageView()->clipsToBounds());
        // A radius of 20 is half of the avatar's 40, so the clipped picture is round.
        QCOMPARE(cell->headImageView()->cornerRadius(), 20.0);
    }

    void receivedImageWithoutThumbnailLoadsItsRemoteAddress()
    {
        StandinServer server;
        QVERIFY(server.listen());
        QImage red(40, 30, QImage::Format_RGB32);
        red.fill(Qt::red);
        QByteArray png;
        {
            // The inner block closes the buffer before the bytes are handed to the server.
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            red.save(&buffer, "PNG");
        }
        // The reply is held back until release is called, so the test can look at the bubble while
        // the request is under way.
        server.on("/full.png", Reply::hold(Reply::text(png, 200, "image/png")));
        auto model = chatModel(2, false);
        model->size = QSizeF(40, 30);
        model->imageRemoteURL = server.url("/full.png");
        auto* cell = makeCell(*screen, model);
        auto* bubble = qobject_cast<EMChatImageBubbleView*>(cell->bubbleView());
        QCOMPARE(bubble->imageView()->image(), kit::Image::named("ImageDownloadFail"));
        server.waitForRequest("/full.png", 1, kt::test::kWaitMs);
        QCOMPARE(bubble->imageView()->image(), kit::Image::named("ImageDownloadFail"));
        server.release("/full.png");
        // The served picture is known by its size of 40 × 30.
        QVERIFY(QTest::qWaitFor([&] { return bubble->imageView()->image().size() == QSizeF(40, 30); },
                                kt::test::kWaitMs));
    }

    void timeRow()
    {
        // The cell gets no model and no layout here, so the values read below are those it has
        // straight from construction.
        EMChatTimeCell cell(kit::TableViewCell::StyleDefault, "MessageCellTime");
        QCOMPARE(cell.selectionStyle(), kit::TableViewCell::SelectionStyleNone);
        QCOMPARE(cell.textLabel()->textAlignment(), kit::TextAlignment::Center);
        QCOMPARE(kit::Font::pointSize(cell.textLabel()->font()), 14.0);
    }
};

KT_TEST(TestChatCells)
#include "tst_ChatCells.moc"
