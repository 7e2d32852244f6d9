/*
 * Drives a paged list through reloads, next pages, failures and cached pages. A test either sends
 * the list's requests to a scripted server, whose answers fall due as the virtual clock advances,
 * or keeps the answer callbacks and calls them by hand. The server's records carry the number of
 * the request that brought them, so the final rows show which answers the list took and which it
 * dropped. The clock is created after the app fixture and torn down before it. A server must
 * outlive the use of the list set up with it, because the list's sender holds a reference to it.
 */
#include "Common/KTPagedList.h"
#include "kit/core/Clock.h"
#include "kit/core/UserDefaults.h"
#include "kit/net/HttpClient.h"
#include "kit/ui/TableView.h"
#include "support/AppFixture.h"
#include "support/TestRegistry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace {

// A server of `total` records paged by 10. Each request's outcome is scripted: its
// latency on the virtual clock, and whether it fails ("!"), is refused ("x") or is not a
// dictionary ("n"). A record's id names the request that brought it ("3.12": record 12,
// from the third request), so the rows show which answers were taken.
struct FakeServer {
    int total = 25;
    QStringList outcomes;
    QStringList sent;
    QObject context;

    void serve(const KTPagedListCore::Request& request, const KTPagedListCore::Answer& answer)
    {
        // Taken before the request is logged, so the number starts at 1; it picks the outcome at
        // number - 1 and becomes the prefix of the record ids.
        const int number = int(sent.size()) + 1;
        sent << QString("%1/%2").arg(request.page).arg(request.cursor);
        // Requests beyond the script succeed after one second, so a test that needs no special
        // outcome can leave the list empty.
        const QString outcome = outcomes.value(number - 1, "1");
        // A trailing mark is cut off before the number is read: "1!" gives a latency of 1 and the
        // kind '!'. "3" ends in a digit, so it is read whole, matches none of the kinds below and
        // succeeds after 3 seconds.
        const double latency = outcome.left(outcome.size() - (outcome.back().isDigit() ? 0 : 1)).toDouble();
        const QChar kind = outcome.back();
        const int page = int(request.page);
        const int total = this->total;
        kit::after(&context, latency, [=] {
            if (kind == '!') {
                answer.failed(kit::HttpError{});
                return;
            }
            if (kind == 'n') {
                answer.reply(QJsonArray{1});
                return;
            }
            if (kind == 'x') {
                answer.reply(QJsonObject{{"status", "500"}, {"mags", "busy"}});
                return;
            }
            // Page 3 of 25 records runs from 21 to 25 and is short. Page 2 of 10 records would
            // start at 11, so the loop adds nothing and the answer is an empty list, still with
            // status 200.
            QJsonArray lists;
            for (int i = (page - 1) * 10 + 1; i <= qMin(page * 10, total); ++i)
                lists.append(QJsonObject{{"id", QString("%1.%2").arg(number).arg(i)}});
            answer.reply(QJsonObject{{"status", 200}, {"objlist", QJsonObject{{"lists", lists}}}});
        });
    }
};

using Ids = KTPagedList<QString>;

// Connects a list to the server and makes each row the record's id. The cursor comes from the last
// row, so a list ending in "1.10" asks for its next page with "2/1.10"; last() needs at least one
// row to be there.
void setUp(Ids& list, FakeServer& server)
{
    list.setSender([&server](const auto& request, const auto& answer) { server.serve(request, answer); });
    list.setRecordReader([](const QJsonValue& element) { return element["id"].toString(); });
    list.setCursorRule([](const Ids::Rows& rows) { return rows.last(); });
}

// "#1 1-10, #3 11-20": consecutive records by the request that brought them.
QString describeRows(const Ids::Rows& rows)
{
    QStringList runs;
    QString request;
    int first = 0, last = 0;
    // Closes the current run. Before the first record no run is open and nothing is added, so an
    // empty list is described by an empty string.
    auto flush = [&] {
        if (!request.isEmpty())
            runs << QString("#%1 %2-%3").arg(request).arg(first).arg(last);
    };
    for (const QString& id : rows) {
        const QString r = id.section('.', 0, 0);
        const int n = id.section('.', 1).toInt();
        // A new run starts when the request changes or the numbers do not follow on: "1.10" then
        // "3.11" closes "#1 1-10" and opens a run for request 3. A gap or a repeat within one
        // request therefore shows up as a split.
        if (r != request || n != last + 1) {
            flush();
            request = r;
            first = n;
        }
        last = n;
    }
    flush();
    return runs.join(", ");
}

}  // namespace

// Reloads and next pages interleaved on the virtual clock: the requests sent, the rows
// taken, and the cursor and footer they leave.
class TestKTPagedList : public QObject {
    Q_OBJECT
    std::unique_ptr<kt::test::AppFixture> app;
    std::unique_ptr<kit::VirtualClock> clock;

private slots:
    void init()
    {
        app = std::make_unique<kt::test::AppFixture>();
        clock = std::make_unique<kit::VirtualClock>();
    }
    void cleanup()
    {
        clock.reset();
        app.reset();
    }

    void interleavings_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("script");  // R reload, M load-more, +N seconds pass
        QTest::addColumn<QStringList>("outcomes");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<qint64>("page");
        QTest::addColumn<QString>("cursor");
        QTest::addColumn<int>("footer");
        const int idle = int(KTPagedListCore::Footer::Idle);
        const int end = int(KTPagedListCore::Footer::NoMoreData);
        // The third page brings 5 records instead of 10 and ends the list: the index stays at 3
        // and the cursor at "2.20", although the last row is now "3.25".
        QTest::newRow("pages in turn")
            << 25 << "R +5 M +5 M +5" << QStringList{} << QStringList{"1/0", "2/1.10", "3/2.20"}
            << "#1 1-10, #2 11-20, #3 21-25" << qint64(3) << "2.20" << end;
        // The reload answers at second 2, so the M at second 1 is dropped and not queued; the
        // second M finds page 1 in place and is sent.
        QTest::newRow("load-more during a reload is not sent")
            << 25 << "R +1 M +5 M +5" << QStringList{"2", "1"} << QStringList{"1/0", "2/1.10"}
            << "#1 1-10, #2 11-20" << qint64(3) << "2.20" << idle;
        // Request 2 goes out at second 5 and is due at 8; the reload goes out at 6 and answers at
        // 7. The late page 2 must not be added to the fresh rows.
        QTest::newRow("reload during a load-more supersedes it")
            << 25 << "R +5 M +1 R +5" << QStringList{"1", "3", "1"} << QStringList{"1/0", "2/1.10", "1/0"}
            << "#3 1-10" << qint64(2) << "3.10" << idle;
        // The first reload is due at second 3 and the second at 2, so the older answer arrives
        // last and must still lose.
        QTest::newRow("two reloads: the later one counts")
            << 25 << "R +1 R +5" << QStringList{"3", "1"} << QStringList{"1/0", "1/0"} << "#2 1-10"
            << qint64(2) << "2.10" << idle;
        QTest::newRow("load-more during a load-more is not sent")
            << 25 << "R +5 M M +5" << QStringList{} << QStringList{"1/0", "2/1.10"} << "#1 1-10, #2 11-20"
            << qint64(3) << "2.20" << idle;
        // The failure moves neither page nor cursor, so the next M repeats "2/1.10" and its rows
        // carry request number 3.
        QTest::newRow("failure in between")
            << 25 << "R +5 M +5 M +5" << QStringList{"1", "1!", "1"} << QStringList{"1/0", "2/1.10", "2/1.10"}
            << "#1 1-10, #3 11-20" << qint64(3) << "3.20" << idle;
        // The rows survive but the position does not: page and cursor are back at 1 and "0", and
        // the footer reports no more data.
        QTest::newRow("failed reload keeps the rows")
            << 25 << "R +5 R +5" << QStringList{"1", "1!"} << QStringList{"1/0", "1/0"} << "#1 1-10"
            << qint64(1) << "0" << end;
        QTest::newRow("refused next page")
            << 25 << "R +5 M +5" << QStringList{"1", "1x"} << QStringList{"1/0", "2/1.10"} << "#1 1-10"
            << qint64(2) << "1.10" << idle;
        // A refusal leaves the footer idle, but an answer that is no dictionary ends the list;
        // page and cursor stay put in both cases.
        QTest::newRow("not a dictionary")
            << 25 << "R +5 M +5" << QStringList{"1", "1n"} << QStringList{"1/0", "2/1.10"} << "#1 1-10"
            << qint64(2) << "1.10" << end;
        QTest::newRow("short last page") << 15 << "R +5 M +5" << QStringList{} << QStringList{"1/0", "2/1.10"}
                                         << "#1 1-10, #2 11-15" << qint64(2) << "1.10" << end;
        // Page 1 is full, so it takes an empty page 2 to show that it was the last one.
        QTest::newRow("empty page 2") << 10 << "R +5 M +5" << QStringList{} << QStringList{"1/0", "2/1.10"}
                                      << "#1 1-10" << qint64(2) << "1.10" << end;
        QTest::newRow("short first page")
            << 4 << "R +5" << QStringList{} << QStringList{"1/0"} << "#1 1-4" << qint64(1) << "0" << end;
    }
    void interleavings()
    {
        QFETCH(int, total);
        QFETCH(QString, script);
        QFETCH(QStringList, outcomes);
        QFETCH(QStringList, sent);
        QFETCH(QString, rows);
        QFETCH(qint64, page);
        QFETCH(QString, cursor);
        QFETCH(int, footer);
        FakeServer server;
        server.total = total;
        server.outcomes = outcomes;
        Ids list;
        setUp(list, server);
        // "+5" lets 5 seconds pass, and answers due in that time arrive during advance(). The
        // place of the + steps therefore decides which requests overlap.
        for (const QString& step : script.split(' ')) {
            if (step == "R")
                list.reload();
            else if (step == "M")
                list.loadMore();
            else
                clock->advance(step.mid(1).toDouble());
        }
        QCOMPARE(server.sent, sent);
        QCOMPARE(describeRows(list.rows()), rows);
        QCOMPARE(list.pageIndex(), page);
        QCOMPARE(list.cursor(), cursor);
        QCOMPARE(int(list.footer()), footer);
        QVERIFY(!list.isLoading());
    }

    void outcomesReachTheScreenOnce()
    {
        FakeServer server;
        // Request 1 succeeds and 2 is refused. Request 3 takes 3 seconds, so the reload, request
        // 4, fails after one second while 3 is still on its way.
        server.outcomes = {"1", "1x", "3", "1!", "1"};
        Ids list;
        setUp(list, server);
        QStringList seen;
        list.setOnSettled([&] { seen << "settled"; });
        list.setOnRefused([&](const KTReply& answer) { seen << "refused " + answer.message(); });
        list.setOnFailed([&](const kit::HttpError&) { seen << "failed"; });
        list.reload();
        clock->advance(2);
        list.loadMore();
        clock->advance(2);
        list.loadMore();  // its answer comes after the next reload's failure: dropped
        list.reload();
        clock->advance(5);
        // An accepted answer reports "settled" first and then its refusal or failure, if it has
        // one. The dropped third answer reports nothing at all.
        QCOMPARE(seen, (QStringList{"settled", "settled", "refused busy", "settled", "failed"}));
        QVERIFY(!list.isLoading());
        QCOMPARE(describeRows(list.rows()), QString("#1 1-10"));
    }

    // A list read from the bottom up (the official notices): the list sits beside the
    // account server's status, each next page goes above the rows in its own order, and
    // the screen sees every answer, whatever its status, before the list reads it.
    void olderPagesGoAboveFromAListBesideTheStatus()
    {
        Ids list;
        QList<KTPagedListCore::Answer> out;
        list.setSender([&out](const auto&, const auto& answer) { out << answer; });
        list.setRecordReader([](const QJsonValue& element) { return element["id"].toString(); });
        // Older pages go on top, so the next request continues from the first row instead of the
        // last.
        list.setCursorRule([](const Ids::Rows& rows) { return rows.first(); });
        list.setEnvelope(KTReply::resultEnvelope());
        list.setListInReply(true);
        list.setListKey("msglist");
        list.setPagesGoAbove(true);
        // The rule never reports an end, so a page of only two records does not count as the last
        // one.
        list.setEndRule([](int, const KTReply&) { return false; });
        QStringList seen;
        list.setOnAnswer([&](const KTReply& answer) { seen << answer.value("rest").toString(); });
        const auto page = [](const QString& rest, const QStringList& ids) {
            QJsonArray msglist;
            for (const QString& id : ids)
                msglist.append(QJsonObject{{"id", id}});
            return QJsonObject{{"Result", 0}, {"rest", rest}, {"msglist", msglist}};
        };
        list.loadMore();
        out.last().reply(page("1", {"b1", "b2"}));
        QCOMPARE(list.rows(), (Ids::Rows{"b1", "b2"}));
        QCOMPARE(list.cursor(), QString("b1"));
        list.loadMore();
        // The refused answer must reach the setOnAnswer() callback, but its record "x" must not
        // become a row.
        out.last().reply(
            QJsonObject{{"Result", 1}, {"rest", "1"}, {"msglist", QJsonArray{QJsonObject{{"id", "x"}}}}});
        list.loadMore();
        out.last().reply(page("0", {"a1", "a2"}));
        QCOMPARE(list.rows(), (Ids::Rows{"a1", "a2", "b1", "b2"}));
        QCOMPARE(list.cursor(), QString("a1"));
        // An "objlist" holds no list of this answer.
        list.loadMore();
        out.last().reply(QJsonObject{
            {"Result", 0}, {"objlist", QJsonObject{{"msglist", QJsonArray{QJsonObject{{"id", "z"}}}}}}});
        QCOMPARE(list.rows().size(), 4);
        QCOMPARE(seen, (QStringList{"1", "1", "0", ""}));
    }

    void firstPageIsCachedAndReadBackWithItsTexts()
    {
        FakeServer server;
        server.total = 12;
        auto make = [&](Ids& list) {
            setUp(list, server);
            // The page head is set after the cache key, and the cached page read back below must
            // include it all the same.
            list.setCacheKey("kPagedListCache");
            // A pinned record first, and a list that skips records it holds.
            list.setPageHead([](const QJsonValue& payload) {
                return payload["superdata"].isObject() ? Ids::Rows{"pinned"} : Ids::Rows{};
            });
        };
        Ids list;
        make(list);
        QVERIFY(list.rows().isEmpty());
        list.reload();
        clock->advance(2);
        const QJsonValue cached = kit::UserDefaults::standard().object("kPagedListCache");
        QCOMPARE(cached["lists"].toArray().size(), 10);
        list.loadMore();  // page 2 is not a first page: the cache keeps page 1
        clock->advance(2);
        QCOMPARE(kit::UserDefaults::standard().object("kPagedListCache"), cached);

        // A new list paints the cached page, its cursor at the last cached record.
        QJsonObject withPin = cached.toObject();
        withPin["superdata"] = QJsonObject{{"id", "x"}};
        kit::UserDefaults::standard().set(withPin, "kPagedListCache");
        Ids again;
        make(again);
        // One pinned row, taken from "superdata", stands above the 10 cached records. The list is
        // placed as if page 1 had just been answered: the next page is 2, from cursor "1.10".
        QCOMPARE(again.rows().size(), 11);
        QCOMPARE(again.rows().first(), QString("pinned"));
        QCOMPARE(again.rows().last(), QString("1.10"));
        QCOMPARE(again.cursor(), QString("1.10"));
        QCOMPARE(again.pageIndex(), qint64(2));
        // A reload asks from the first cursor again.
        again.reload();
        QCOMPARE(server.sent.last(), QString("1/0"));
    }

    // Each record is measured once at a width: a next page measures its own rows only, and
    // the attached table takes them in below the rows it shows, without a reload.
    void rowsAreMeasuredOnceAndNextPagesInserted()
    {
        FakeServer server;
        server.total = 30;
        Ids list;
        setUp(list, server);
        QStringList measured;
        // The height equals the record number, which makes results easy to work out: "1.4" in row
        // 3 is 4 high, and 20 records add up to the content height of 210 checked below.
        list.setHeightRule([&](const QString& id) {
            measured << id;
            return double(id.section('.', 1).toInt());
        });
        struct Table : QObject, kit::TableViewDataSource, kit::TableViewDelegate {
            Ids* list = nullptr;
            int cellsAsked = 0;
            int numberOfRowsInSection(kit::TableView*, int) override { return list->count(); }
            double heightForRowAtIndexPath(kit::TableView* table, const kit::IndexPath& ip) override
            {
                return list->rowHeight(ip.row, table->width());
            }
            kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* table, const kit::IndexPath&) override
            {
                ++cellsAsked;
                auto* cell = table->dequeueReusableCell("row");
                return cell ? cell : new kit::TableViewCell(kit::TableViewCell::StyleDefault, "row");
            }
        } rows;
        rows.list = &list;
        // The first seven rows add up to 28, so a table 30 high shows a part of the eighth and
        // page 2 lands below the visible area. That is why the visible cells and the count of
        // cells asked for must not change.
        kit::TableView table(QRectF(0, 0, 320, 30));
        table.setDataSource(&rows);
        table.setDelegate(&rows);
        table.show();
        list.attach(&table);

        list.reload();
        clock->advance(2);
        QCOMPARE(measured.size(), 10);
        QCOMPARE(list.rowHeight(3, 320), 4.0);
        const int cellsAsked = rows.cellsAsked;
        const QList<kit::TableViewCell*> shown = table.visibleCells();
        list.loadMore();
        clock->advance(2);
        QCOMPARE(measured.size(), 20);
        QCOMPARE(measured.mid(10), (QStringList{"2.11", "2.12", "2.13", "2.14", "2.15", "2.16", "2.17",
                                                "2.18", "2.19", "2.20"}));
        QCOMPARE(table.numberOfRowsInSection(0), 20);
        QCOMPARE(table.contentSize().height(), 210.0);
        QCOMPARE(table.visibleCells(), shown);
        QCOMPARE(rows.cellsAsked, cellsAsked);

        // A removed row takes its height along; another width measures again.
        measured.clear();
        // Record 2 is now row 0 and record 20 is row 18, so heights kept under the old positions
        // would be off by one.
        list.removeRow(0);
        QCOMPARE(list.rowHeight(0, 320), 2.0);
        QCOMPARE(list.rowHeight(18, 320), 20.0);
        QVERIFY(measured.isEmpty());
        // Asked for twice at the new width but measured once, and the other rows are not measured
        // along with it.
        QCOMPARE(list.rowHeight(0, 300), 2.0);
        QCOMPARE(list.rowHeight(0, 300), 2.0);
        QCOMPARE(measured, QStringList{"1.2"});
        // Rows edited outside the list are measured again.
        list.rows().removeFirst();
        // Records 1 and 2 are both gone now, so row 0 is record 3 and row 10 is record 13. A
        // height kept from before the edit would still give 2 for row 0.
        QCOMPARE(list.rowHeight(0, 300), 3.0);
        QCOMPARE(list.rowHeight(10, 300), 13.0);
        // A first page replaces every row, and its heights.
        measured.clear();
        list.reload();
        clock->advance(2);
        QCOMPARE(list.rowHeight(0, 320), 1.0);
        QCOMPARE(list.rowHeight(10, 320), 0.0);  // no such row
        QCOMPARE(table.numberOfRowsInSection(0), 10);
    }
};

KT_TEST(TestKTPagedList)
#include "tst_KTPagedList.moc"
