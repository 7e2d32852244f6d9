/*
 * Checks the MD5 helper and the two request signatures by rebuilding each expected digest from
 * plain pair text. signatures_data() supplies unsorted pair sets with the sorted text they must
 * hash to, and signatures() runs each set through both signers. A new AppCoreEnvironment stands
 * for each test function and data row.
 */
#include "AppCoreEnvironment.h"
#include "Common/SZKestrum.h"
#include "support/TestRegistry.h"

#include <QRegularExpression>
#include <QTest>

using kt::test::AppCoreEnvironment;
using kt::test::md5Lower;

namespace {

// A missing key gives a null string, so a result without a sign pair fails the digest comparison.
QString paramValue(const kit::Params& params, const QString& key)
{
    for (const auto& [k, v] : params)
        if (k == key)
            return v.toString();
    return {};
}

kit::Params toParams(const QList<QPair<QString, QString>>& pairs)
{
    kit::Params params;
    for (const auto& [k, v] : pairs)
        params.append({k, v});
    return params;
}

}  // namespace

class TestSZKestrum : public QObject {
    Q_OBJECT
    std::unique_ptr<AppCoreEnvironment> env;

private slots:
    void init() { env = std::make_unique<AppCoreEnvironment>(); }
    void cleanup() { env.reset(); }

    void md5StopsAtNul()
    {
        QCOMPARE(SZKestrum::md5(QStringLiteral("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
        QCOMPARE(SZKestrum::md5(QString::fromUtf8("热点")), md5Lower(QString::fromUtf8("热点")));
        // The NUL ends the hashed text: a, b, NUL, c, d hashes as "ab".
        QCOMPARE(SZKestrum::md5(QString("ab") + QChar(0) + "cd"), md5Lower("ab"));
    }

    // Each row: the set, the pair text that signature 1 hashes (signature 2 hashes the
    // same pairs with "&" after each, then apiSecret=…).
    void signatures_data()
    {
        QTest::addColumn<kt::test::Pairs>("pairs");
        QTest::addColumn<QString>("pairText");
        using P = kt::test::Pairs;
        QTest::newRow("authorisation set")
            << P{{"pmac", "AABBCCDDEEFF"},
                 {"token", "tok"},
                 {"client_version", "ios_2.1"},
                 {"timestamp", "1700000000"}}
            << "client_version=ios_2.1&pmac=AABBCCDDEEFF&timestamp=1700000000&token=tok";
        // Upper case sorts first and '_' (0x5F) comes before 'i' (0x69), so Zeta leads, and
        // page_idx and page_tag precede pageidx.
        QTest::newRow("character-code order")
            << P{{"pageidx", "3"}, {"page_tag", "b"}, {"Zeta", "z"}, {"page_idx", "a"}}
            << "Zeta=z&page_idx=a&page_tag=b&pageidx=3";
        QTest::newRow("one pair") << P{{"key", "value"}} << "key=value";
        QTest::newRow("raw values") << P{{"content", QString::fromUtf8("a&b=c 热点")}, {"empty", ""}}
                                    << QString::fromUtf8("content=a&b=c 热点&empty=");
    }

    void signatures()
    {
        QFETCH(kt::test::Pairs, pairs);
        QFETCH(QString, pairText);
        const kit::Params params = toParams(pairs);

        const kit::Params signed1 = SZKestrum::dictionaryWithSignature1(params);
        const QString sign1 = paramValue(signed1, "sign");
        // The inner digest goes in as lower-case hex between prefix and suffix, and the whole is
        // hashed again.
        QCOMPARE(sign1, md5Lower(QString(AppCoreEnvironment::kSignPrefix) + md5Lower(pairText) +
                                 AppCoreEnvironment::kSignSuffix));
        QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(sign1).hasMatch());
        QCOMPARE(signed1.size(), params.size() + 1);
        // The given pairs keep their unsorted order and sign is added at the end; sorting affects
        // only the hashed text.
        QCOMPARE(signed1.mid(0, params.size()), params);

        const kit::Params signed2 = SZKestrum::dictionaryWithSignature2(params);
        const QString sign2 = paramValue(signed2, "sign");
        QCOMPARE(sign2, md5Lower(pairText + "&apiSecret=" + AppCoreEnvironment::kApiSecret).toUpper());
        QVERIFY(QRegularExpression("^[0-9A-F]{32}$").match(sign2).hasMatch());
    }

    void givenSetKeepsNoSign()
    {
        const kit::Params params = {{"chan", "45"}};
        SZKestrum::dictionaryWithSignature1(params);
        SZKestrum::dictionaryWithSignature2(params);
        QCOMPARE(params, (kit::Params{{"chan", "45"}}));
    }
};

KT_TEST(TestSZKestrum)
#include "tst_SZKestrum.moc"
