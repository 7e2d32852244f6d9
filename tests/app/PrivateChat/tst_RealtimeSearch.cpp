/*
 * Drives the live text search of the private chat screens, from the shared search utility up to
 * the search bars of the conversation and following lists. The utility tests hand over a
 * collection, a text and a block, flush the utility, and let the event loop run until results have
 * been delivered. The list tests call the bar's delegate and the display controller directly, in
 * place of taps, then look at the rows and at the screen on top of the navigation stack.
 * PeopleEnvironment is built anew around each test and holds that stack.
 */
#include "PeopleEnvironment.h"

#include "Common/KTAccessNetInfo.h"
#include "PrivateChat/BaseClass/KTBaseTableViewCell.h"
#include "PrivateChat/Common/Custom/EMSearchBar.h"
#include "PrivateChat/Common/Custom/EMSearchDisplayController.h"
#include "PrivateChat/Common/Custom/EMSearchOwner.h"
#include "PrivateChat/Common/RealtimeSearchUtil.h"
#include "PrivateChat/SubClass/ChatListViewController.h"
#include "PrivateChat/SubClass/ChatView/ChatViewController.h"
#include "PrivateChat/SubClass/ContactsViewController.h"
#include "PrivateChat/SubClass/KTChatListCell.h"
#include "PrivateChat/SubClass/KTChatListModel.h"
#include "PrivateChat/SubClass/KTContactsCell.h"
#include "PrivateChat/SubClass/KTContactsModel.h"
#include "Profile/KTUserInfo.h"
#include "kit/messaging/InProcessChatManager.h"
#include "kit/messaging/Messaging.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/SearchBar.h"
#include "support/TestRegistry.h"
#include "support/fixtures/ChatListFixtures.h"

#include <QTest>

using kt::test::PeopleEnvironment;
using namespace kt::test::fixtures;

namespace {

using Person = std::shared_ptr<KTContactsModel>;

// The fourth value, "u_" plus the name, is what an opened profile later reports as its UUID, so
// "Bob" must come out as "u_Bob". The messaging id defaults to a non-empty text because a row with
// an empty one opens no profile.
Person searchedPerson(const QString& name, const QString& imcloudid = QStringLiteral("im"))
{
    return std::make_shared<KTContactsModel>("", name, "", "u_" + name, imcloudid, 1, 1, 20, "");
}

// Turns results into comparable texts. An entry that holds no contact falls through to toString(),
// so a plain "apple" stays as it is, while a variant with another model type has no text form and
// shows as an empty string.
QStringList names(const QVariantList& results)
{
    QStringList out;
    for (const QVariant& v : results) {
        if (const auto p = v.value<Person>())
            out << p->showName();
        else
            out << v.toString();
    }
    return out;
}

// Runs a search and waits for what reaches the block.
std::optional<QVariantList> searched(const std::optional<QVariantList>& source, const QString& text,
                                     RealtimeSearchUtil::Selector selector)
{
    // Two variables are needed: got may still be unset after the block has run, as a missing
    // collection answers with no list, so called alone tells that the block ran.
    std::optional<QVariantList> got;
    bool called = false;
    RealtimeSearchUtil::currentUtil().realtimeSearchWithSource(source, text, std::move(selector),
                                                               [&](const std::optional<QVariantList>& r) {
                                                                   got = r;
                                                                   called = true;
                                                               });
    // Flushing does not replace the wait below: the block gets its chance to run through the event
    // loop, which qWaitFor keeps turning until called is set.
    RealtimeSearchUtil::currentUtil().flush();
    // The block is called once for every search, with or without results.
    if (!QTest::qWaitFor([&called] { return called; }, kt::test::kWaitMs))
        QTest::qFail("the search never answered", __FILE__, __LINE__);
    return got;
}

}  // namespace

// The realtime search, and the search bar and display as the two people lists own them.
class TestRealtimeSearch : public QObject {
    Q_OBJECT
    std::unique_ptr<PeopleEnvironment> env;

private slots:
    void init() { env = std::make_unique<PeopleEnvironment>(); }
    void cleanup() { env.reset(); }

    void search_data()
    {
        QTest::addColumn<QVariantList>("source");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("selector");
        QTest::addColumn<QStringList>("found");
        const QVariantList people = EMSearchOwner::variants(
            QList<Person>{searchedPerson("Alice"), searchedPerson("bob"), searchedPerson("Carol")});
        // The copy puts a chat list model at index 1, between Alice and bob. It is not a
        // KTContactsModel, so the name selector gets nothing from it: an empty text still lets it
        // through, and names() shows it as "", but the text "a" drops it.
        QVariantList withStranger = people;
        withStranger.insert(1, QVariant::fromValue(std::make_shared<KTChatListModel>()));
        // Matching ignores case and looks anywhere in the name: "o" is inside bob and Carol, and
        // "AL" finds Alice.
        QTest::newRow("o") << people << "o" << true << QStringList{"bob", "Carol"};
        QTest::newRow("AL") << people << "AL" << true << QStringList{"Alice"};
        QTest::newRow("empty text") << people << "" << true << QStringList{"Alice", "bob", "Carol"};
        QTest::newRow("no answer to the selector")
            << withStranger << "" << true << QStringList{"Alice", "", "bob", "Carol"};
        QTest::newRow("never found without an answer")
            << withStranger << "a" << true << QStringList{"Alice", "Carol"};
        // Without a selector the entries are matched by their own text. "A" is found in Alpha,
        // beta and gamma whatever its case; 42 and 3.5 contain no such letter and drop out without
        // upsetting the search.
        QTest::newRow("texts and numbers") << QVariantList{"Alpha", 42, "beta", 3.5, "gamma"} << "A" << false
                                           << QStringList{"Alpha", "beta", "gamma"};
    }
    void search()
    {
        QFETCH(QVariantList, source);
        QFETCH(QString, text);
        QFETCH(bool, selector);
        QFETCH(QStringList, found);
        const auto results =
            searched(source, text, selector ? EMSearchOwner::showNameOf<KTContactsModel>() : nullptr);
        QVERIFY(results);
        QCOMPARE(names(*results), found);
    }

    // A missing collection is answered with an empty optional, and inside the call itself, so
    // neither flush() nor a wait is used here.
    void missingCollectionAnswersAtOnce()
    {
        bool called = false;
        RealtimeSearchUtil::currentUtil().realtimeSearchWithSource(std::nullopt, "a", nullptr,
                                                                   [&](const std::optional<QVariantList>& r) {
                                                                       called = true;
                                                                       QVERIFY(!r);
                                                                   });
        QVERIFY(called);  // at once, on the caller's thread
    }

    // A request searches the collection as it was; only the latest request's result and
    // none after a stop reach their blocks.
    void onlyTheLatestResultArrives()
    {
        // For "ap", apple and the later grape match but avocado and banana do not, so the
        // delivered text shows both which request answered and which state of the list it
        // searched.
        QVariantList source{"apple", "avocado", "banana"};
        QStringList delivered;
        // Makes a block that records its tag with its results, as in "second:apple,grape". The tag
        // is captured by copy because the parameter is gone by the time the block runs.
        auto block = [&delivered](const QString& tag) {
            return [&delivered, tag](const std::optional<QVariantList>& r) {
                delivered << tag + ":" + names(r.value_or(QVariantList())).join(',');
            };
        };
        RealtimeSearchUtil& util = RealtimeSearchUtil::currentUtil();
        util.realtimeSearchWithSource(source, "a", nullptr, block("first"));
        source.append("grape");  // changed after the request
        // No events are processed between the two requests, so the first result cannot have been
        // delivered yet; now that it is replaced, its block must stay silent.
        util.realtimeSearchWithSource(source, "ap", nullptr, block("second"));
        util.flush();
        QTRY_COMPARE(delivered, QStringList{"second:apple,grape"});

        util.realtimeSearchWithSource(source, "b", nullptr, block("stopped"));
        util.realtimeSearchStop();
        util.flush();
        env->settle();
        QCOMPARE(delivered.size(), 1);
    }

    // Checks what the display controller answers with no blocks set, then that the blocks, once
    // set, take over selection, editing and row height.
    void displayDefaults()
    {
        kit::ViewController owner;
        EMSearchBar bar(QRectF(0, 0, 320, 44));
        EMSearchDisplayController display(&bar, &owner);
        kit::TableView* table = display.searchResultsTableView();
        QCOMPARE(display.numberOfSectionsInTableView(table), 1);
        QCOMPARE(display.numberOfRowsInSection(table, 0), 0);
        display.setResultsSource({"a", "b"});
        // Section 3 does not exist, yet it answers with two rows: the count comes from the results
        // and not from the section.
        QCOMPARE(display.numberOfRowsInSection(table, 3), 2);
        QCOMPARE(display.heightForRowAtIndexPath(table, {0, 0}), 50.0);
        kit::TableViewCell* cell = display.cellForRowAtIndexPath(table, {0, 0});
        QVERIFY(qobject_cast<KTBaseTableViewCell*>(cell));
        QCOMPARE(cell->reuseIdentifier(), QStringLiteral("ContactListCell"));
        delete cell;
        QCOMPARE(display.editingStyleForRowAtIndexPath(table, {0, 0}),
                 kit::TableViewCell::EditingStyleDelete);
        QVERIFY(!display.canEditRowAtIndexPath(table, {0, 0}));
        QCOMPARE(display.searchResultsTitle(), QStringLiteral("searchResults"));
        int selected = -1, deselected = -1;
        display.didSelectRowAtIndexPath(table, {0, 1});  // no block: nothing
        display.setDidSelectRowAtIndexPathCompletion(
            [&](kit::TableView*, const kit::IndexPath& p) { selected = p.row; });
        display.setDidDeselectRowAtIndexPathCompletion(
            [&](kit::TableView*, const kit::IndexPath& p) { deselected = p.row; });
        display.setCanEditRowAtIndexPath([](kit::TableView*, const kit::IndexPath&) { return true; });
        display.setHeightForRowAtIndexPathCompletion(
            [](kit::TableView*, const kit::IndexPath&) { return 70.0; });
        display.didSelectRowAtIndexPath(table, {0, 1});
        display.didDeselectRowAtIndexPath(table, {0, 0});
        QCOMPARE(selected, 1);
        QCOMPARE(deselected, 0);
        QVERIFY(display.canEditRowAtIndexPath(table, {0, 0}));
        QCOMPARE(display.heightForRowAtIndexPath(table, {0, 0}), 70.0);
    }

    void barIsFlatAndWhite()
    {
        EMSearchBar bar(QRectF(0, 0, 320, 44));
        QVERIFY(bar.findChildren<kit::SearchBarBackground*>(Qt::FindDirectChildrenOnly).isEmpty());
        // The field sits 8 points in from each side of the bar: 320 - 2 * 8 gives the width of
        // 304, and 44 - 2 * 8 gives the height of 28.
        QCOMPARE(bar.textField()->frame(), QRectF(8, 8, 304, 28));
        QCOMPARE(bar.textField()->borderStyle(), kit::TextField::BorderStyleNone);
        QCOMPARE(bar.textField()->backgroundColor(), kit::Color::whiteColor());
        bar.setCancelButtonTitle("算了");
        QCOMPARE(bar.cancelButton()->titleForState(kit::ControlStateNormal), QStringLiteral("算了"));
        EMSearchBar zero;  // a zero frame still restyles
        QVERIFY(zero.findChildren<kit::SearchBarBackground*>(Qt::FindDirectChildrenOnly).isEmpty());
    }

    // The conversation list's pair: rows alternate colours, 80 points, a tap opens the
    // conversation; cancel clears the text and keeps the results.
    void conversationListPair()
    {
        KTAccessNetInfo::shareKTAccessNetInfo().setImcloudid("hx_me");
        auto& chat = *static_cast<kit::InProcessChatManager*>(kit::Messaging::sharedInstance().chatManager());
        // Three peers give three conversations; typing "an" is to find Ann and Anna and leave Bob
        // out.
        for (const char* name : {"Ann", "Bob", "Anna"})
            chat.insertMessageToDB(
                peerMessage(QStringLiteral("hx_") + name, "hx_me", kit::MessageBody::text("hi"),
                            chatExt(name, "Me", 0, 0, QStringLiteral("u_") + name, "u_me"), 1000),
                false);
        auto* list = new ChatListViewController;
        env->show(list);
        EMSearchDisplayController* display = list->searchController();
        EMSearchBar* bar = list->searchBar();
        QVERIFY(!bar->parentWidget());  // placed nowhere
        QCOMPARE(bar->placeholder(), QStringLiteral("搜索"));
        QVERIFY(bar->delegate()->searchBarShouldBeginEditing(bar));
        QVERIFY(bar->showsCancelButton());
        bar->setText("an");
        RealtimeSearchUtil::currentUtil().flush();
        QTRY_COMPARE(display->resultsSource().size(), 2);
        kit::TableView* table = display->searchResultsTableView();
        auto* odd = qobject_cast<KTChatListCell*>(display->cellForRowAtIndexPath(table, {0, 1}));
        QVERIFY(odd);
        QCOMPARE(odd->reuseIdentifier(), QStringLiteral("ChatListCell"));
        QCOMPARE(odd->contentView()->backgroundColor(), kit::Color::rgb(246, 246, 246));
        auto* even = qobject_cast<KTChatListCell*>(display->cellForRowAtIndexPath(table, {0, 0}));
        QCOMPARE(even->contentView()->backgroundColor(), kit::Color::whiteColor());
        QCOMPARE(display->heightForRowAtIndexPath(table, {0, 0}), 80.0);

        bar->delegate()->searchBarCancelButtonClicked(bar);
        // Clearing the text might start a search of its own. Flushing and settling give its result
        // time to arrive, so that the two results counted below were really kept.
        RealtimeSearchUtil::currentUtil().flush();
        env->settle();
        QCOMPARE(bar->text(), QString());
        QVERIFY(!bar->showsCancelButton());
        QCOMPARE(display->resultsSource().size(), 2);

        display->didSelectRowAtIndexPath(table, {0, 1});
        env->settle();
        auto* chatScreen = qobject_cast<ChatViewController*>(env->nav->topViewController());
        QVERIFY(chatScreen);
        // The expected values are read from the same row of the results, so the test does not
        // depend on whether Ann or Anna comes first.
        const auto opened = display->resultsSource().at(1).value<KTChatListModelPtr>();
        QCOMPARE(chatScreen->chatter(), opened->imcloudid());
        QCOMPARE(chatScreen->title(), opened->nickName());
        QCOMPARE(list->nickNameWithChatter("x"), opened->nickName());
    }

    // The following list's pair: 70 points; an empty messaging id only logs, another opens
    // the profile.
    void followingListPair()
    {
        auto* contacts = new ContactsViewController;
        env->show(contacts);
        EMSearchDisplayController* display = contacts->searchController();
        // The results are placed straight into the display, bypassing the search, to have one row
        // without a messaging id and one with.
        display->setResultsSource(EMSearchOwner::variants(
            QList<Person>{searchedPerson("Ann", ""), searchedPerson("Bob", "im_bob")}));
        kit::TableView* table = display->searchResultsTableView();
        QCOMPARE(display->heightForRowAtIndexPath(table, {0, 0}), 70.0);
        QVERIFY(qobject_cast<KTContactsCell*>(display->cellForRowAtIndexPath(table, {0, 0})));
        display->didSelectRowAtIndexPath(table, {0, 0});
        // Settling comes before the check so that a push, had the tap caused one, would have been
        // carried out; finding the list still on top then shows that nothing was opened.
        env->settle();
        QCOMPARE(env->nav->topViewController(), contacts);
        display->didSelectRowAtIndexPath(table, {0, 1});
        env->settle();
        auto* page = qobject_cast<KTUserInfo*>(env->nav->topViewController());
        QVERIFY(page);
        QCOMPARE(page->UUID(), QStringLiteral("u_Bob"));
        QVERIFY(page->hidesBottomBarWhenPushed());
    }
};

KT_TEST(TestRealtimeSearch)
#include "tst_RealtimeSearch.moc"
