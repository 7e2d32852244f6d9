/*
 * Tests the small helpers around the chat screens: a text view with a placeholder, a Chinese-only
 * text check, a chooser that sorts records into lettered sections, a captioned picture tile, and
 * the tap that puts the keyboard away. Each test builds just the piece it needs and drives it
 * through its public calls or through simulated key input. The chooser tests get their records
 * from a stub delegate, which also records what the chooser hands back. An app fixture and a
 * virtual clock are renewed for each test.
 */
#include "PrivateChat/Common/EMChooseViewController.h"
#include "PrivateChat/Common/EMRemarkImageView.h"
#include "PrivateChat/Common/EMTextView.h"
#include "PrivateChat/Common/NSString+Valid.h"
#include "PrivateChat/Common/UIViewController+DismissKeyboard.h"
#include "kit/core/Clock.h"
#include "kit/core/NotificationCenter.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/IndexedCollation.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Window.h"
#include "support/AppFixture.h"
#include "support/TestRegistry.h"

#include <QPlainTextEdit>
#include <QTest>

namespace {

// Answers the chooser with a few names, and with a fixed verdict when done.
class NamesDelegate : public QObject, public EMChooseViewDelegate {
public:
    // Unsorted and in mixed case, so that neither the given order nor a plain comparison by
    // character code yields the expected sections.
    QVariantList names{"bob", "Anna", "alice", "Carl"};
    // Empty means that the delegate gives no answer, which the chooser treats differently from a
    // refusal.
    std::optional<bool> verdict;
    // One entry per call, so a test sees how often the chooser reported as well as what it
    // reported.
    QList<QVariantList> finished;

    std::optional<QVariantList> viewControllerLoadDataSource(EMChooseViewController*) override
    {
        return names;
    }
    std::optional<bool> viewController(EMChooseViewController*, const QVariantList& chosen) override
    {
        finished.append(chosen);
        return verdict;
    }
};

// Position of a letter among all of the collation's sections, filled or not, which is how the
// chooser numbers its table sections. A title that does not exist gives -1.
int sectionOf(const QString& letter)
{
    return int(kit::IndexedCollation::currentCollation().sectionTitles().indexOf(letter));
}

}  // namespace

class TestChatSidePieces : public QObject {
    Q_OBJECT
    std::unique_ptr<kt::test::AppFixture> m_app;
    std::unique_ptr<kit::VirtualClock> m_clock;

private slots:
    void init()
    {
        m_app = std::make_unique<kt::test::AppFixture>();
        m_clock = std::make_unique<kit::VirtualClock>();
    }
    void cleanup()
    {
        // Torn down in the reverse order of init(), so the clock goes while the fixture it was
        // created under still exists.
        m_clock.reset();
        m_app.reset();
    }

    void placeholderComesAndGoesWithEditing()
    {
        kit::View window(QRectF(0, 0, 320, 568));
        auto* view = new EMTextView(QRectF(10, 10, 200, 80), &window);
        view->setPlaceholder("说点什么");
        // The base class call reads what is really displayed, while the view's own text() leaves
        // the placeholder out. Comparing the two shows that a placeholder is visible but does not
        // count as content.
        QCOMPARE(view->kit::TextView::text(), QString("说点什么"));
        QCOMPARE(view->textColor(), kit::Color::lightGray());
        QCOMPARE(view->text(), QString(""));

        // Starting to edit removes the placeholder and brings back the content colour, so typed
        // text does not come out in the placeholder's light gray.
        QVERIFY(view->becomeFirstResponder());
        QVERIFY(view->isEditing());
        QCOMPARE(view->kit::TextView::text(), QString(""));
        QCOMPARE(view->textColor(), QColor(Qt::black));
        QTest::keyClicks(view->editor(), "hi");
        QCOMPARE(view->text(), QString("hi"));
        QVERIFY(view->resignFirstResponder());
        QCOMPARE(view->text(), QString("hi"));
        QCOMPARE(view->textColor(), QColor(Qt::black));

        // Emptied while editing: the placeholder is back when editing ends.
        QVERIFY(view->becomeFirstResponder());
        // Clears the inner editor, as a user deleting the text would, without going through the
        // view's setText().
        view->editor()->clear();
        QVERIFY(view->resignFirstResponder());
        QCOMPARE(view->kit::TextView::text(), QString("说点什么"));
        QCOMPARE(view->text(), QString(""));
    }

    void typedPlaceholderTextIsTheUsersOwn()
    {
        kit::View window(QRectF(0, 0, 320, 568));
        auto* view = new EMTextView(QRectF(10, 10, 200, 80), &window);
        // The typed text equals the placeholder on purpose. A view that recognised its placeholder
        // by comparing strings would report this content as empty.
        view->setPlaceholder("abc");
        QVERIFY(view->becomeFirstResponder());
        QTest::keyClicks(view->editor(), "abc");
        QVERIFY(view->resignFirstResponder());
        QCOMPARE(view->text(), QString("abc"));
        // Empty text leaves the view alone; a new text colour is the content colour.
        view->setText("");
        QCOMPARE(view->text(), QString("abc"));
        // The colour is set while content is displayed. Emptying the view then puts the gray
        // placeholder up, and the next edit must return to blue, so the content colour has to be
        // remembered apart from the displayed one.
        view->setTextColor(Qt::blue);
        QVERIFY(view->becomeFirstResponder());
        view->editor()->clear();
        QVERIFY(view->resignFirstResponder());
        QVERIFY(view->becomeFirstResponder());
        QCOMPARE(view->textColor(), QColor(Qt::blue));
    }

    void anotherViewsEditingLeavesThisOneAlone()
    {
        kit::View window(QRectF(0, 0, 320, 568));
        auto* view = new EMTextView(QRectF(10, 10, 200, 80), &window);
        auto* other = new EMTextView(QRectF(10, 100, 200, 80), &window);
        view->setPlaceholder("A");
        other->setPlaceholder("B");
        // Both views live in one window. Editing in one must not be taken by the other as its own,
        // or its placeholder would disappear.
        QVERIFY(other->becomeFirstResponder());
        QCOMPARE(view->kit::TextView::text(), QString("A"));
        QVERIFY(!view->isEditing());
    }

    // The text counts as Chinese only if it is not empty and each character lies in U+4E00 to
    // U+9FA5. One letter or a full-width comma is enough to fail it.
    void chineseOnly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("chinese");
        QTest::newRow("two characters") << "中文" << true;
        QTest::newRow("then a letter") << "中文a" << false;
        QTest::newRow("empty") << "" << false;
        // Both ends of the range belong to it; the next row takes the first character after it.
        QTest::newRow("edge of the range") << QString(QChar(0x4E00)) + QChar(0x9FA5) << true;
        QTest::newRow("past the range") << QString(QChar(0x9FA6)) << false;
        QTest::newRow("full-width comma") << "中，文" << false;
    }
    void chineseOnly()
    {
        QFETCH(QString, text);
        QFETCH(bool, chinese);
        QCOMPARE(NSStringValid::isChinese(text), chinese);
    }

    void chooserSortsRecordsIntoIndexedSections()
    {
        NamesDelegate names;
        auto* chooser = new EMChooseViewController;
        // Two callbacks share the work: this one gives the string whose first letter picks the
        // section, and the next one orders the records inside a section.
        chooser->objectComparisonStringBlock = [](const QVariant& v) { return v.toString(); };
        chooser->comparisonObjectSelector = [](const QVariant& a, const QVariant& b) {
            return a.toString().compare(b.toString(), Qt::CaseInsensitive) < 0;
        };
        // The delegate must be set before the view loads, because loading is when the chooser asks
        // for its records.
        chooser->setDelegate(&names);
        kit::NavigationController nav(chooser);
        chooser->loadViewIfNeeded();

        const int a = sectionOf("A");
        // None of the names begins with D, so this stands for the empty sections.
        const int d = sectionOf("D");
        // Without regard to case "alice" precedes "Anna", since l comes before n. By character
        // code the capital A would put "Anna" first.
        QCOMPARE(chooser->dataSource.at(a), (QVariantList{"alice", "Anna"}));
        QCOMPARE(chooser->dataSource.at(sectionOf("C")), (QVariantList{"Carl"}));
        kit::TableView* table = chooser->tableView();
        QCOMPARE(table->numberOfRowsInSection(a), 2);
        QCOMPARE(chooser->heightForHeaderInSection(table, a), 22.0);
        // An empty section stays in the table, so the section numbers keep matching the letters,
        // but it has no height and no header view.
        QCOMPARE(chooser->heightForHeaderInSection(table, d), 0.0);
        QVERIFY(!chooser->viewForHeaderInSection(table, d));
        QCOMPARE(chooser->sectionIndexTitlesForTableView(table), (QStringList{"A", "B", "C"}));
        QCOMPARE(chooser->heightForRowAtIndexPath(table, {a, 0}), 50.0);
        // Takes effect on the next questions without a reload: empty sections then get a header,
        // and the index lists all letters.
        chooser->showAllIndex = true;
        QCOMPARE(chooser->heightForHeaderInSection(table, d), 22.0);
        QCOMPARE(chooser->sectionIndexTitlesForTableView(table),
                 kit::IndexedCollation::currentCollation().sectionTitles());

        // An empty string belongs to no section. The lower-case name on the next line still finds
        // the section of its capital.
        QCOMPARE(chooser->sectionForString(""), -1);
        QCOMPARE(chooser->sectionForString("carl"), sectionOf("C"));
    }

    void chooserWithoutAnAnsweringDelegateStaysEmpty()
    {
        // The plain interface is used as delegate, with its default answers, which supply no
        // records.
        EMChooseViewDelegate silent;
        EMChooseViewController chooser;
        chooser.setDelegate(&silent);
        chooser.loadViewIfNeeded();
        QCOMPARE(chooser.dataSource.size(), 0);
        // No sections at all, rather than a full set of empty ones.
        QCOMPARE(chooser.tableView()->numberOfSections(), 0);
    }

    void doneHandsOverTheChosenRecordsInOrder_data()
    {
        QTest::addColumn<int>("verdict");  // -1: no answer
        QTest::addColumn<bool>("pops");
        QTest::newRow("yes") << 1 << true;
        QTest::newRow("no") << 0 << false;
        // No answer counts as consent: the chooser closes unless the delegate explicitly says no.
        QTest::newRow("no answer") << -1 << true;
    }
    void doneHandsOverTheChosenRecordsInOrder()
    {
        QFETCH(int, verdict);
        QFETCH(bool, pops);
        NamesDelegate names;
        // Turns the column into the optional: 1 becomes true, 0 becomes false, and -1 leaves it
        // empty.
        if (verdict >= 0)
            names.verdict = verdict == 1;
        kit::Window window;
        auto* root = new kit::ViewController;
        // The root below the chooser is what a pop returns to, and the last check looks for it.
        auto* nav = new kit::NavigationController(root);
        window.setRootViewController(nav);
        auto* chooser = new EMChooseViewController;
        chooser->objectComparisonStringBlock = [](const QVariant& v) { return v.toString(); };
        chooser->setDelegate(&names);
        nav->pushViewController(chooser, false);
        chooser->loadViewIfNeeded();
        m_clock->advance(1);

        // One button does both jobs. The first press starts the selection and changes its title,
        // the second ends it and reports.
        kit::Button* choose = chooser->rightButton();
        QCOMPARE(choose->currentTitle(), QString("选择"));
        choose->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        QVERIFY(chooser->tableView()->isEditing());
        QCOMPARE(choose->currentTitle(), QString("完成"));
        const int c = sectionOf("C");
        const int b = sectionOf("B");
        // Picks Carl, then bob, then Carl again. The result is Carl, bob: the order of picking
        // rather than of the table, with the repeated record kept once at its first place.
        chooser->didSelectRowAtIndexPath(chooser->tableView(), {c, 0});
        chooser->didSelectRowAtIndexPath(chooser->tableView(), {b, 0});
        chooser->didSelectRowAtIndexPath(chooser->tableView(), {c, 0});
        choose->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        m_clock->advance(1);
        QVERIFY(!chooser->tableView()->isEditing());
        QCOMPARE(names.finished, (QList<QVariantList>{{"Carl", "bob"}}));
        // The records are handed over in all three cases; the verdict decides only whether the
        // chooser leaves the stack.
        QCOMPARE(nav->topViewController() == root, pops);
    }

    void remarkTileLaysOutFromItsHeight()
    {
        EMRemarkImageView tile(QRectF(0, 0, 60, 60));
        // The picture is a square whose side is the height less 10, here 50, centred across the
        // width: (60 - 50) / 2 = 5. The caption is a third of that side high, about 16.7, and
        // starts at about 33.3, so it ends at 50.
        QCOMPARE(tile.imageView()->frame(), QRectF(5, 10, 50, 50));
        QCOMPARE(tile.remarkLabel()->frame(), QRectF(0, 50 - 50.0 / 3, 50, 50.0 / 3));
        // No cached profile: the caption is the user name itself.
        tile.setRemark("hx_2002");
        QCOMPARE(tile.remarkLabel()->text(), QString("hx_2002"));
    }

    void tapEndsEditingOnlyWhileTheKeyboardIsUp()
    {
        kit::ViewController screen;
        UIViewControllerDismissKeyboard::setupForDismissKeyboard(&screen);
        auto* field = new kit::TextField(QRectF(10, 10, 200, 30), screen.view());
        // Counts just the tap recognisers on the screen's view, so recognisers of other kinds do
        // not disturb the result.
        auto taps = [&] {
            int n = 0;
            for (kit::GestureRecognizer* g : kit::gestureRecognizers(screen.view()))
                n += qobject_cast<kit::TapGestureRecognizer*>(g) ? 1 : 0;
            return n;
        };
        QCOMPARE(taps(), 0);
        QVERIFY(field->becomeFirstResponder());
        // Gives the recogniser a chance to be added if that happens through queued events once the
        // field has the focus.
        QCoreApplication::processEvents();
        QCOMPARE(taps(), 1);
        // Calls the tap's handler directly instead of simulating a touch.
        UIViewControllerDismissKeyboard::tapAnywhereToDismissKeyboard(&screen);
        QVERIFY(!field->isFirstResponder());
        QCoreApplication::processEvents();
        // Objects given to deleteLater() are not deleted by processEvents() here, so their
        // deletion is forced; otherwise a recogniser waiting for it could still be counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(taps(), 0);
    }
};

KT_TEST(TestChatSidePieces)
#include "tst_ChatSidePieces.moc"
