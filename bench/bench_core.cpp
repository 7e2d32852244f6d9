// The "%@" value rules and the user-defaults read path: the session reads the store
// on every getter call and screens describe reply values for every cell.
#include "BenchMain.h"
#include "kit/core/Files.h"
#include "kit/core/UserDefaults.h"
#include "kit/core/Value.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

// A page of ten posts as the community server sends it.
QJsonValue postPage()
{
    // The id goes in as text because its 17 digits lie past 2^53, where a double can no longer
    // hold every integer. The other fields give each post a whole number, a fraction, a boolean, a
    // null and non-ASCII text.
    QJsonArray list;
    for (int i = 0; i < 10; ++i)
        list.append(QJsonObject{{"id", QString::number(20150417184100687LL + i)},
                                {"uid", 1000 + i},
                                {"score", 29.8 + i},
                                {"hot", i % 2 == 0},
                                {"avatar", QJsonValue::Null},
                                {"content", QStringLiteral("今天的网速很快，大家觉得呢？")}});
    // The posts sit two levels down, and the benchmarks that read them back walk the same path,
    // objlist then datalist.
    return QJsonObject{{"status", 200}, {"objlist", QJsonObject{{"datalist", list}}}, {"mags", "ok"}};
}

void BM_DescribeReplyFields(benchmark::State& state)
{
    const QJsonValue page = postPage();
    for (auto _ : state) {
        // The path walk and the conversion to an array run on every pass, so their cost is part of
        // the figure.
        const QJsonArray list = kit::valueAt(page, {"objlist", "datalist"}).toArray();
        for (const QJsonValue& post : list) {
            benchmark::DoNotOptimize(kit::describe(post["id"]));
            benchmark::DoNotOptimize(kit::describe(post["uid"]));
            benchmark::DoNotOptimize(kit::describe(post["score"]));
            benchmark::DoNotOptimize(kit::describe(post["hot"]));
            // The avatar is null in every post, so this line times the null case.
            benchmark::DoNotOptimize(kit::textOrEmpty(post["avatar"]));
            benchmark::DoNotOptimize(kit::describe(post["content"]));
        }
    }
    // Items are posts, not fields: the 10 must match the length of the list postPage() builds.
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_DescribeReplyFields);

void BM_NumericReadingsOfText(benchmark::State& state)
{
    // Leading spaces with trailing letters, a fraction, an exponent, 26 digits (a signed 64-bit
    // integer holds at most 19) and a word. One pass makes 5 × 4 = 20 readings.
    const QString texts[] = {QStringLiteral("  -17abc"), QStringLiteral("29.8"), QStringLiteral("1.5e3"),
                             QStringLiteral("20150417184100687006207050"), QStringLiteral("YES")};
    for (auto _ : state) {
        for (const QString& t : texts) {
            benchmark::DoNotOptimize(kit::intValue(t));
            benchmark::DoNotOptimize(kit::integerValue(t));
            benchmark::DoNotOptimize(kit::doubleValue(t));
            benchmark::DoNotOptimize(kit::boolValue(t));
        }
    }
}
BENCHMARK(BM_NumericReadingsOfText);

void BM_ParseAndWriteJson(benchmark::State& state)
{
    const QByteArray json = kit::toJson(postPage());
    for (auto _ : state)
        benchmark::DoNotOptimize(kit::toJson(kit::parseJson(json)));
    // Counts the input text once per pass, though each pass both parses it and writes it again.
    state.SetBytesProcessed(state.iterations() * json.size());
}
BENCHMARK(BM_ParseAndWriteJson);

// A store of its own under a temporary app home, put back afterwards.
struct FreshDefaults {
    // As a member, the directory is removed only after the destructor's body has run, when the
    // home no longer points into it.
    QTemporaryDir dir;
    FreshDefaults()
    {
        kit::Files::setHome(dir.path());
        kit::UserDefaults::standard().reset();
    }
    ~FreshDefaults()
    {
        // The reset comes while the temporary home is still set; swapped, it would run against the
        // restored home.
        kit::UserDefaults::standard().reset();
        kit::Files::setHome(QString());
    }
};

// The session's getters: one string read per property, from a store holding a few
// hundred keys (cached pages included).
void BM_UserDefaultsRead(benchmark::State& state)
{
    // Declared first, so it is destroyed last, after the reads.
    FreshDefaults fresh;
    kit::UserDefaults& defaults = kit::UserDefaults::standard();
    for (int i = 0; i < 300; ++i)
        defaults.set(QJsonValue(QStringLiteral("value %1").arg(i)), QStringLiteral("kKTCacheKey%1").arg(i));
    defaults.set(postPage(), QStringLiteral("kRecordNewMessageHistoryInfo"));
    defaults.set(QJsonValue("45"), QStringLiteral("kKTAccessNetInfoChanID"));
    // Built outside the loop to keep its construction out of the timing; the store now holds 302
    // keys.
    const QString key = QStringLiteral("kKTAccessNetInfoChanID");
    for (auto _ : state)
        benchmark::DoNotOptimize(defaults.string(key));
}
BENCHMARK(BM_UserDefaultsRead);

void BM_UserDefaultsReadCachedPage(benchmark::State& state)
{
    FreshDefaults fresh;
    kit::UserDefaults& defaults = kit::UserDefaults::standard();
    defaults.set(postPage(), QStringLiteral("kRecordNewMessageHistoryInfo"));
    for (auto _ : state) {
        // Fetches the whole page by its key on every pass, then walks down to the ten posts.
        const QJsonValue page = defaults.object(QStringLiteral("kRecordNewMessageHistoryInfo"));
        benchmark::DoNotOptimize(kit::valueAt(page, {"objlist", "datalist"}).toArray().size());
    }
}
BENCHMARK(BM_UserDefaultsReadCachedPage);

}  // namespace

int main(int argc, char** argv) { return runCoreBenchmarks(argc, argv); }
