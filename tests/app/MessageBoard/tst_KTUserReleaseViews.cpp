/*
 * Checks the pieces a user's posts page is made of without the page or a server: the record read
 * from a post's JSON, the cell that measures and lays it out, and the header with its strip and
 * badge. Most tests build a post, turn it into a record and hand that to the cell, comparing
 * frames with sums worked out from the screen's width over 320. Age texts depend on the time, so a
 * virtual clock stands at kNow. The screen size is shared state, put back before and after each
 * test.
 */
#include "Common/KTStyle.h"
#include "Common/KTUtility.h"
#include "MessageBoard/KTUserReleaseHeader.h"
#include "MessageBoard/KTUserReleaseItem.h"
#include "MessageBoard/KTUserReleaseTableCell.h"
#include "kit/core/Clock.h"
#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/web/FakeWebView.h"
#include "kit/web/InlineWebView.h"
#include "support/AppFixture.h"
#include "support/TestNow.h"
#include "support/TestRegistry.h"
#include "support/fixtures/BoardPosts.h"
#include "support/fixtures/PostsFixtures.h"

#include <QDateTime>
#include <QTest>

using namespace kt::test::fixtures;

using kt::test::kNow;

namespace {

// Photos are numbered from 1 and share one size, which matters only for a single photo, where the
// height follows from the proportions.
QJsonArray photoList(int count, int width = 640, int height = 480)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(boardPhoto(i + 1, width, height));
    return list;
}

// The post is 60 seconds old counted from the fixed kNow, not from the virtual clock, so moving
// the clock on makes it older. The given values add or replace keys; a test that needs a key to be
// absent builds the JSON itself and removes it.
KTUserReleaseItemPtr postWith(std::initializer_list<std::pair<QString, QJsonValue>> values)
{
    QJsonObject post = releasePost("3001", "me", qint64(kNow) - 60, QStringLiteral("一条热聊"));
    for (const auto& [key, value] : values)
        post[key] = value;
    return KTUserReleaseItem::detailModelWithDict(post);
}

kit::Image named(const char* name)
{
    return kit::Image::named(QString::fromLatin1(name));
}

}  // namespace

// A user's posts page's record, its post cell and its header.
class TestKTUserReleaseViews : public QObject {
    Q_OBJECT
    std::unique_ptr<kt::test::AppFixture> app;
    std::unique_ptr<kit::VirtualClock> clock;

private slots:
    // The clock is put in after the application fixture and taken out before it in cleanup().
    // Resetting the screen here gives each data row the default size, whatever ran earlier.
    void init()
    {
        app = std::make_unique<kt::test::AppFixture>();
        clock = std::make_unique<kit::VirtualClock>(kNow);
        kit::Screen::mainScreen().reset();
    }
    void cleanup()
    {
        // The measuring rows and the avatar test change the shared screen's size, which would
        // otherwise carry over to other tests.
        kit::Screen::mainScreen().reset();
        clock.reset();
        app.reset();
    }

    // --- the record ---

    void releaseDate_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("date");
        QTest::newRow("5 December") << QDateTime(QDate(2023, 12, 5), QTime(23, 30)) << "0512月";
        QTest::newRow("31 January") << QDateTime(QDate(2024, 1, 31), QTime(0, 5)) << "3101月";
    }

    void releaseDate()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, date);
        const auto item = postWith({{"addtime", QString::number(when.toSecsSinceEpoch())}});
        QCOMPARE(item->releaseDate(), date);
        // A time no date can hold still gives the five characters the date line styles.
        QCOMPARE(postWith({{"addtime", "1e300"}})->releaseDate().size(), 5);
        QCOMPARE(postWith({{"addtime", "-99999999999999999999"}})->releaseDate().size(), 5);
    }

    void recordReadsWhatThePageShows()
    {
        // The counts come both as a number and as text, and either form must be read. 12345 folds
        // to "1万＋" but keeps its exact value beside the text, while 9999 is still shown in full.
        const auto item = postWith({{"istop", "99"},
                                    {"likecount", 12345},
                                    {"collectcount", "9999"},
                                    {"sex", "1"},
                                    {"isattention", "3"},
                                    {"ios_url", "http://x"}});
        // istop is "99" in the input and yet the record is not marked as top: this page's record
        // does not take the flag over.
        QVERIFY(!item->isTop());
        QCOMPARE(item->likeCount(), QString("1万＋"));
        QCOMPARE(item->likeCountValue(), 12345);
        QCOMPARE(item->collectcount(), QString("9999"));
        QVERIFY(!item->isShowTotalText());
        // Not read on this page.
        QVERIFY(item->sex().isNull());
        QVERIFY(item->attentionStatus().isNull());
        QVERIFY(item->iosAdvertURL().isNull());
        QCOMPARE(item->addTime(), QString("1分钟前"));

        // No topic, missing or null: no "來自 ＃(null)" line.
        QJsonObject post = releasePost("1", "me", qint64(kNow), "x");
        post.remove("comefrom");
        QCOMPARE(KTUserReleaseItem::detailModelWithDict(post)->comefrom(), QString(""));
        QCOMPARE(postWith({{"comefrom", QJsonValue::Null}})->comefrom(), QString(""));
        post.remove("nickname");
        // A missing nickname stays null, so code that uses it can still tell that none was given.
        QVERIFY(KTUserReleaseItem::detailModelWithDict(post)->nickName().isNull());
        QCOMPARE(KTUserReleaseItem::detailModelWithDict(post)->url(), QString(""));
    }

    // Only a JSON array counts as photos. An object or a string leaves the record without
    // attachments, and measuring such a record must give a photo height of 0 instead of failing on
    // the missing list.
    void attachmentMustBeAList()
    {
        QVERIFY(!postWith({{"attachment", QJsonObject{{"filepath", "x"}}}})->attachment());
        QVERIFY(!postWith({{"attachment", "photo.jpg"}})->attachment());
        QCOMPARE(postWith({{"attachment", photoList(2)}})->attachmentCount(), 2);
        QCOMPARE(KTUserReleaseTableCell::measure(*postWith({{"attachment", "photo.jpg"}})).photoTotalHeight,
                 0.0);
    }

    // Records are equal when both the id and the age text match. Read at 60 and at 65 seconds of
    // age, both say one minute and are equal. At 125 seconds a new record says something else,
    // while the first keeps the text from when it was read, so they differ.
    void equalByIdAndAge()
    {
        const auto first = postWith({});
        clock->advance(5);
        const auto again = postWith({});
        QVERIFY(first->isEqual(again.get()));
        QCOMPARE(first->hash(), again->hash());
        QVERIFY(!first->isEqual(postWith({{"id", "3002"}}).get()));
        // Another minute on, the age text differs: the page lists it again.
        clock->advance(60);
        QVERIFY(!first->isEqual(postWith({}).get()));
        // The board's record of the same post is of another class.
        const auto board =
            KTMessageTableItem::detailModelWithDict(releasePost("3001", "me", qint64(kNow) - 60, "x"));
        QVERIFY(!board->isEqual(again.get()));
    }

    // --- the cell ---

    void measuring_data()
    {
        QTest::addColumn<QSizeF>("screen");
        QTest::addColumn<QJsonObject>("post");
        QTest::addColumn<double>("comeFrom");
        QTest::addColumn<double>("photos");  // without the 8 points under the block
        QTest::addColumn<double>("webView");
        QTest::addColumn<bool>("capped");
        const QString longText(400, QChar(0x6C49));
        for (const QSizeF& screen : {kit::Screen::kSize40, kit::Screen::kSize47}) {
            const double s = screen.width() / 320;
            const double cw = screen.width() - 20 * s;
            const double side = (cw - 10) / 3;
            const QString w = QString::number(screen.width());
            // Rows carry plain JSON and not records, because Qt Test runs the data function before
            // init() has set the clock. The record is made in the test itself.
            auto post = [](std::initializer_list<std::pair<QString, QJsonValue>> values) {
                QJsonObject p = releasePost("3001", "me", qint64(kNow) - 60, QStringLiteral("一条热聊"));
                for (const auto& [key, value] : values)
                    p[key] = value;
                return p;
            };
            const QByteArray at = " at " + w.toLatin1();
            QTest::newRow("plain text" + at) << screen << post({}) << 0.0 << 0.0 << 0.0 << false;
            QTest::newRow("come-from" + at)
                << screen << post({{"comefrom", "旅行"}}) << 25.0 << 0.0 << 0.0 << false;
            // A topic name of one character gives no line at all, exactly as if there were no
            // topic.
            QTest::newRow("come-from of 1" + at)
                << screen << post({{"comefrom", "旅"}}) << 0.0 << 0.0 << 0.0 << false;
            // A single photo takes the full width, and its height follows its proportions: 1000 by
            // 500 gives half the width. For the tall one below, 500 by 1000 would give twice the
            // width, so the height is capped at the width.
            QTest::newRow("one wide photo" + at)
                << screen << post({{"attachment", photoList(1, 1000, 500)}}) << 0.0 << cw / 2 << 0.0 << false;
            QTest::newRow("one tall photo" + at)
                << screen << post({{"attachment", photoList(1, 500, 1000)}}) << 0.0 << cw << 0.0 << false;
            // Four photos stand two by two and five stand in rows of three. Both need two rows,
            // which is why the two expectations are the same: two sides and one gap of 5.
            QTest::newRow("4 photos" + at)
                << screen << post({{"attachment", photoList(4)}}) << 0.0 << 2 * side + 5 << 0.0 << false;
            QTest::newRow("5 photos" + at)
                << screen << post({{"attachment", photoList(5)}}) << 0.0 << 2 * side + 5 << 0.0 << false;
            // No more than nine photos are laid out, so twelve take three rows with two gaps
            // between them.
            QTest::newRow("12 photos" + at)
                << screen << post({{"attachment", photoList(12)}}) << 0.0 << 3 * side + 10 << 0.0 << false;
            QTest::newRow("text cap" + at)
                << screen << post({{"content", longText}}) << 0.0 << 0.0 << 0.0 << true;
            // The form's 150 points are the same on both screens, unlike the text cap, which grows
            // with s.
            QTest::newRow("template form" + at)
                << screen << post({{"show_template", boardTemplateAddress()}, {"extend", "{\"a\":1}"}}) << 0.0
                << 0.0 << 150.0 << false;
        }
    }

    void measuring()
    {
        QFETCH(QSizeF, screen);
        QFETCH(QJsonObject, post);
        QFETCH(double, comeFrom);
        QFETCH(double, photos);
        QFETCH(double, webView);
        QFETCH(bool, capped);
        kit::Screen::mainScreen().setSize(screen);
        const double s = screen.width() / 320;
        const double cw = screen.width() - 20 * s;
        QCOMPARE(KTUserReleaseTableCell::contentWidth(), cw);

        const auto item = KTUserReleaseItem::detailModelWithDict(post);
        const KTUserReleaseTableCell::Metrics v = KTUserReleaseTableCell::measure(*item);
        QCOMPARE(v.comeFromHeight, comeFrom);
        // qFuzzyCompare cannot compare with 0, hence the 1 on both sides. The 8 points under the
        // block are added only when there are photos, so a post without any measures 0 and not 8.
        QVERIFY(qFuzzyCompare(1 + v.photoTotalHeight, 1 + (photos > 0 ? photos + 8 : 0)));
        QCOMPARE(v.webViewHeight, webView);
        const double ch =
            KTUtility::textHeightString(item->content(), KTStyle::secondaryFont(), cw, false, 75 * s);
        QCOMPARE(v.contentHeight, ch);
        if (capped)
            QCOMPARE(v.contentHeight, 75 * s);
        const double gap = comeFrom > 0 ? 0 : 8;
        const double row = 44 + 50 * s + comeFrom + gap + v.photoTotalHeight + ch + webView;
        QVERIFY(qFuzzyCompare(KTUserReleaseTableCell::heightForMessageItem(*item), row));

        // The cell lays out what the page measured: the row, the text under the photos.
        KTUserReleaseTableCell cell;
        cell.setMessageItem(item);
        QVERIFY(qFuzzyCompare(cell.cellBg()->frame().height(), row));
        // The top of the photo block, where the text starts if there are none. On a 320 screen it
        // is 48 without a topic and 65 with one.
        const double y0 = 30 + 10 * s + comeFrom + gap;
        QVERIFY(qFuzzyCompare(1 + cell.contentText()->frame().y(), 1 + y0 + v.photoTotalHeight));
        QCOMPARE(cell.comeFrom()->isHidden(), comeFrom == 0);
        QVERIFY(qFuzzyCompare(cell.spaceBetweenCell()->frame().bottom(), row));
        QCOMPARE(cell.contentText()->font().pixelSize(), s > 1 ? 16 : 15);
        const int n = item->attachmentCount();
        if (n == 1) {
            QCOMPARE(cell.attachments()[0]->frame().width(), cw);
            QVERIFY(qFuzzyCompare(cell.attachments()[0]->frame().height(), photos));
        }
        if (n >= 2) {
            const double side = KTUserReleaseTableCell::gridSide();
            // Four is the one count with two columns. The photo at index 2 then starts the second
            // row, where in any other grid it ends the first.
            const int columns = n == 4 ? 2 : 3;
            for (int i = 0; i < 9; ++i) {
                const QRectF frame = cell.attachments()[size_t(i)]->frame();
                // Views beyond the post's count must have an empty frame, so that photos of an
                // earlier, fuller post do not remain in the cell. With twelve photos no view is
                // left over.
                if (i >= n) {
                    QCOMPARE(frame, QRectF());
                    continue;
                }
                const QRectF expected((i % columns) * (side + 5), y0 + (i / columns) * (side + 5), side,
                                      side);
                // The first column starts at x = 0, so 1 is added for the fuzzy comparison. y
                // needs no such help because y0 is well above 0.
                QVERIFY2(qFuzzyCompare(frame.x() + 1, expected.x() + 1) &&
                             qFuzzyCompare(frame.y(), expected.y()) && qFuzzyCompare(frame.width(), side),
                         qPrintable(QString("photo %1").arg(i + 1)));
            }
        }
    }

    void dateLineAndComeFromLook()
    {
        KTUserReleaseTableCell cell;
        cell.setMessageItem(postWith({{"comefrom", "旅行"}}));
        const kit::AttributedText date = cell.dateLabel()->attributedText();
        QCOMPARE(date.text(), cell.messageItem()->releaseDate());
        QCOMPARE(date.styleAt(0).font->pixelSize(), 25);
        // Index 3 lies in the month, after the two digits of the day, and is set in the smaller
        // size.
        QCOMPARE(date.styleAt(3).font->pixelSize(), 13);
        QCOMPARE(cell.comeFrom()->titleForState(kit::ControlStateNormal), QString("來自 ＃旅行"));
        QCOMPARE(cell.comeFrom()->frame().y(), cell.dateLabel()->frame().bottom());
        // The same cell shows a post without topic, link or photos: nothing of the last one stays.
        cell.setMessageItem(postWith({{"url", "http://a.bc"}}));
        QVERIFY(cell.comeFrom()->isHidden());
        QVERIFY(!cell.webLink()->isHidden());
        QCOMPARE(cell.webLink()->titleForState(kit::ControlStateNormal), QString("网络链接"));
        // The address above has 11 characters and shows the link; this one has 10 and hides it.
        cell.setMessageItem(postWith({{"url", "http://a.b"}}));
        QVERIFY(cell.webLink()->isHidden());
    }

    // Handing the cell the record it already shows must not be skipped as a repeat. The load has
    // failed in between, and a shortcut for the same post would leave the form blank.
    void formPageLoadsEachTimeThePostShows()
    {
        KTUserReleaseTableCell cell;
        const auto item = postWith({{"show_template", boardTemplateAddress()}, {"extend", "{\"a\":1}"}});
        cell.setMessageItem(item);
        auto* fake = qobject_cast<kit::FakeWebView*>(cell.webView()->webView());
        QVERIFY(fake);
        // The web view may come from the pool with loads of its own.
        const qsizetype loads = fake->loadedRequests().size();
        const QUrl form = fake->loadedRequests().last();
        fake->failLoad();
        // Shown again with the same post (a reload, a scroll back): the form is asked again.
        cell.setMessageItem(item);
        QCOMPARE(fake->loadedRequests().size(), loads + 1);
        QCOMPARE(fake->loadedRequests().last(), form);
    }

    // A flag is on only when it reads as 99, as text or as a number. "1", "2", null and a missing
    // key all give the plain image.
    void countTitlesAndImages_data()
    {
        QTest::addColumn<QJsonValue>("islike");
        QTest::addColumn<QJsonValue>("iscollect");
        QTest::addColumn<QString>("like");
        QTest::addColumn<QString>("collect");
        QTest::newRow("both") << QJsonValue("99") << QJsonValue("99") << "HotMessageSupport"
                              << "HotMessageCollect";
        QTest::newRow("neither") << QJsonValue("1") << QJsonValue("1") << "HotMessageNoSupport"
                                 << "HotMessageNoCollect";
        QTest::newRow("other values") << QJsonValue(99) << QJsonValue("2") << "HotMessageSupport"
                                      << "HotMessageNoCollect";
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << QJsonValue(QJsonValue::Null)
                                 << "HotMessageNoSupport"
                                 << "HotMessageNoCollect";
    }

    void countTitlesAndImages()
    {
        QFETCH(QJsonValue, islike);
        QFETCH(QJsonValue, iscollect);
        QFETCH(QString, like);
        QFETCH(QString, collect);
        QJsonObject post = releasePost("3001", "me", qint64(kNow), "x");
        post["commentcount"] = 20000;
        post["likecount"] = "7";
        post["collectcount"] = QJsonValue::Null;
        // The row with Undefined is about a key that is absent, so the key is removed here;
        // iscollect covers the null case in the same row.
        if (islike.isUndefined())
            post.remove("islike");
        else
            post["islike"] = islike;
        post["iscollect"] = iscollect;
        KTUserReleaseTableCell cell;
        cell.setMessageItem(KTUserReleaseItem::detailModelWithDict(post));
        // Titles begin with a space in front of the count, and 20000 folds in the same way as on
        // the record.
        QCOMPARE(cell.commentButton()->titleForState(kit::ControlStateNormal), QString(" 2万＋"));
        QCOMPARE(cell.likeButton()->titleForState(kit::ControlStateNormal), QString(" 7"));
        QCOMPARE(cell.likeButton()->imageForState(kit::ControlStateNormal), kit::Image::named(like));
        QCOMPARE(cell.collectButton()->imageForState(kit::ControlStateNormal), kit::Image::named(collect));
        // The comment button has one image whatever the two flags say, so this holds in all the
        // rows.
        QCOMPARE(cell.commentButton()->imageForState(kit::ControlStateNormal), named("HotMessageNoDiscuss"));
    }

    // --- the header ---

    void headerStripFollowsTheCount()
    {
        KTUserReleaseHeader header(QRectF(0, 0, 10, 10));
        QCOMPARE(header.frame(), QRectF(0, 0, 320, 192));
        for (const char* none : {"0", "-3", "(null)"}) {
            header.setMessageCount(none);
            QCOMPARE(header.frame().height(), 192.0);
            QCOMPARE(header.showMessage()->frame(), QRectF());
        }
        header.setMessageCount("5");
        // 192 for the banner plus 60 for the strip. The button takes the middle third of the
        // width, and 15 above, 30 for itself and 15 below fill the 60.
        QCOMPARE(header.frame().height(), 252.0);
        QCOMPARE(header.showMessage()->frame(), QRectF(0, 192, 320, 60));
        QCOMPARE(header.messageCountButton()->frame(), QRectF(320.0 / 3, 15, 320.0 / 3, 30));
        QCOMPARE(header.messageCountButton()->titleForState(kit::ControlStateNormal), QString("5条新评论"));
        header.setMessageCount("0");
        QCOMPARE(header.frame().height(), 192.0);
        // Back at zero the button's frame is emptied along with the strip, so nothing is left to
        // tap below the banner.
        QCOMPARE(header.messageCountButton()->frame(), QRectF());
    }

    void headerAvatarGeometry()
    {
        KTUserReleaseHeader narrow;
        // The avatar is centred: (320 - 64) / 2 = 128. A corner radius of half its side makes it a
        // circle.
        QCOMPARE(narrow.headerButton()->frame(), QRectF(128, 64, 64, 64));
        QCOMPARE(narrow.headerButton()->cornerRadius(), 32.0);
        // The size is changed before the second header is built, so that its geometry follows the
        // wider screen. Everything scales by 375 / 320: the side from 64 to 75, x to (375 - 75) /
        // 2 = 150 and the height from 192 to 225.
        kit::Screen::mainScreen().setSize(kit::Screen::kSize47);
        KTUserReleaseHeader wide;
        QCOMPARE(wide.headerButton()->frame(), QRectF(150, 75, 75, 75));
        QCOMPARE(wide.frame().height(), 225.0);
    }

    // One and two digits get a space in front while three fill the title by themselves; a blank
    // age leaves just the space. Sex "1" and "2" have their own icons, and the other values share
    // the third.
    void headerBadgeAndNames_data()
    {
        QTest::addColumn<QString>("age");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QString>("icon");
        QTest::newRow("7, man") << "7"
                                << " 7"
                                << "1"
                                << "HotMessageMan";
        QTest::newRow("25, woman") << "25"
                                   << " 25"
                                   << "2"
                                   << "HotMessageFemale";
        QTest::newRow("100, not given") << "100"
                                        << "100"
                                        << "0"
                                        << "HotMessageSecret";
        QTest::newRow("blank, missing") << ""
                                        << " "
                                        << "(null)"
                                        << "HotMessageSecret";
    }

    void headerBadgeAndNames()
    {
        QFETCH(QString, age);
        QFETCH(QString, title);
        QFETCH(QString, sex);
        QFETCH(QString, icon);
        KTUserReleaseHeader header;
        header.setAge(age);
        header.setSex(sex);
        QCOMPARE(header.ageAndSexButton()->titleForState(kit::ControlStateNormal), title);
        QCOMPARE(header.ageAndSexButton()->imageForState(kit::ControlStateNormal), kit::Image::named(icon));

        // The nickname, a gap of 10 and the badge are centred as one group under the avatar.
        header.setNickName(QStringLiteral("小明"));
        const QRectF name = header.nickNameButton()->frame();
        const QRectF badge = header.ageAndSexButton()->frame();
        QCOMPARE(name.y(), 128.0);
        QCOMPARE(badge, QRectF(name.right() + 10, 134, 35, 18));
        // Centred means equal margins: the space left of the name matches the space right of the
        // badge. The 1 on each side keeps the fuzzy comparison away from 0.
        QVERIFY(qFuzzyCompare(name.x() + 1, 320 - badge.right() + 1));
        // Too long for the row: measured at W - 45, the group starts at 0.
        header.setNickName(QString(80, QChar(0x6C49)));
        QCOMPARE(header.nickNameButton()->frame().x(), 0.0);
        // The 45 set aside are the gap of 10 and the badge of 35, so the longest name gives 275 +
        // 10 + 35 = 320 and the group fills the row exactly.
        QCOMPARE(header.nickNameButton()->frame().width(), 275.0);

        // An empty signature leaves the row as it was.
        header.setSign("");
        QCOMPARE(header.signContent()->frame(), QRectF());
        header.setSign(QStringLiteral("你好"));
        QCOMPARE(header.signContent()->frame().y(), 158.0);
        QCOMPARE(header.signImage()->frame().right(), header.signContent()->frame().x());
        header.setSign("");
        // An empty signature is ignored rather than shown: set after a real one, it leaves the
        // earlier text in place.
        QCOMPARE(header.signContent()->text(), QStringLiteral("你好"));
    }

    // The avatar, the nickname and the badge all report event 0, and the strip's button reports 1.
    // The recorder is declared before the header, so it outlives the header that is given its
    // address.
    void headerEvents()
    {
        struct Recorder : KTUserReleaseHeaderDelegate {
            QList<unsigned> events;
            void KTUserReleaseHeader_withEvent(KTUserReleaseHeader*, unsigned event) override
            {
                events << event;
            }
        } recorder;
        KTUserReleaseHeader header;
        // No delegate: a tap sends nothing.
        header.headerButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        header.setDelegate(&recorder);
        for (kit::Button* button : {header.headerButton(), header.nickNameButton(), header.ageAndSexButton(),
                                    header.messageCountButton()})
            button->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        QCOMPARE(recorder.events, (QList<unsigned>{0, 0, 0, 1}));
        header.setDelegate(nullptr);
    }
};

KT_TEST(TestKTUserReleaseViews)
#include "tst_KTUserReleaseViews.moc"
