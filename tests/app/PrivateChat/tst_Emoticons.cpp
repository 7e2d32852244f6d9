/*
 * Checks the replacement of emoji by bracketed text codes and back: emoji are shown, codes such as
 * "[:D]" are sent. The list of panel emoji ties the parts together, since each of its entries must
 * have a code that leads back to it. Texts outside the table must pass through both directions
 * unchanged, and converting a text twice must give the same as converting it once.
 */
#include "External/Emoji/Emoji.h"
#include "External/Emoji/EmojiEmoticons.h"
#include "PrivateChat/SubClass/ChatView/ConvertToCommonEmoticonsHelper.h"
#include "support/TestRegistry.h"

#include <QJsonValue>
#include <QTest>

namespace {

// These code points lie above U+FFFF, so each becomes a surrogate pair: one emoji is a QString of
// size 2, as emojiFromCodePoint() checks.
QString e(char32_t code)
{
    return QString::fromUcs4(&code, 1);
}

}  // namespace

class TestEmoticons : public QObject {
    Q_OBJECT
private slots:
    void emojiFromCodePoint()
    {
        QCOMPARE(Emoji::emojiWithCode(0x1F60A), e(0x1F60A));
        QCOMPARE(Emoji::emojiWithCode(0x1F385), e(0x1F385));
        QCOMPARE(Emoji::emojiWithCode(0x1F60A).size(), 2);
        QCOMPARE(EmojiEmoticons::grinningFace(), e(0x1F600));
        QCOMPARE(EmojiEmoticons::wearyCatFace(), e(0x1F640));
        QCOMPARE(EmojiEmoticons::faceWithNoGoodGesture(), e(0x1F645));
        QCOMPARE(EmojiEmoticons::seeNoEvilMonkey(), e(0x1F648));
        QCOMPARE(EmojiEmoticons::personWithFoldedHands(), e(0x1F64F));
    }

    void panelOrder()
    {
        // The order counts as well as the content; positions 29 and 30 are pinned along with the
        // two ends.
        const QStringList all = Emoji::allEmoji();
        QCOMPARE(all.size(), 35);
        QCOMPARE(all, EmojiEmoticons::allEmoticons());
        QCOMPARE(all.first(), e(0x1F60A));
        QCOMPARE(all.at(29), e(0x1F60D));
        QCOMPARE(all.at(30), e(0x1F61A));
        QCOMPARE(all.last(), e(0x1F44D));
        // Each panel emoji has a code and comes back from it unchanged.
        for (const QString& emoji : all) {
            const QString code = ConvertToCommonEmoticonsHelper::convertToCommonEmoticons(emoji);
            // The size includes both brackets: "[:D]" has 4 characters and "[(D)]" has 5.
            QVERIFY2(code.startsWith('[') && code.endsWith(']') && code.size() >= 4 && code.size() <= 5,
                     qPrintable(code));
            // This also proves that no two panel emoji share a code, because a shared code could
            // lead back to only one of them.
            QCOMPARE(ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(code), emoji);
        }
    }

    // Each row is used in both directions, so "shown" and "sent" must be exact counterparts.
    void bothWays_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("sent");
        QTest::newRow("chinese then smile") << "你好" + e(0x1F60A) << "你好[):]";
        QTest::newRow("twice in a row") << e(0x1F603) + e(0x1F603) << "[:D][:D]";
        QTest::newRow("bar codes") << e(0x1F496) + "x" + e(0x1F610) << "[(|)]x[:|]";
        QTest::newRow("apostrophe") << e(0x1F62D) << "[:'(]";
        // "(D)" and ":D" differ only in the characters around the letter and must not be taken for
        // each other.
        QTest::newRow("case matters") << e(0x1F44D) + e(0x1F603) << "[(D)][:D]";
        QTest::newRow("first and last rows") << e(0x1F60A) + " " + e(0x1F44D) << "[):] [(D)]";
        QTest::newRow("swapped panel rows") << e(0x1F61A) + e(0x1F60D) << "[(})][({)]";
        QTest::newRow("santa and stars") << e(0x1F385) + e(0x1F31F) + e(0x1F308) << "[<o)][(*)][(R)]";
        QTest::newRow("plain text") << "no codes here [x]"
                                    << "no codes here [x]";
    }
    void bothWays()
    {
        QFETCH(QString, shown);
        QFETCH(QString, sent);
        QCOMPARE(ConvertToCommonEmoticonsHelper::convertToCommonEmoticons(shown), sent);
        QCOMPARE(ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(sent), shown);
        // A second pass in the same direction changes nothing.
        QCOMPARE(ConvertToCommonEmoticonsHelper::convertToCommonEmoticons(sent), sent);
        QCOMPARE(ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(shown), shown);
    }

    // A code matches only as a whole, with the same case and no added blanks. Anything else is
    // left as typed and not dropped.
    void codesNotInTheTableStay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("lower-case d") << "[:d]";
        QTest::newRow("blank after bracket") << "[ :D]";
        QTest::newRow("other case") << "[(h)]";
        QTest::newRow("emoji outside the table") << e(0x1F600);
    }
    void codesNotInTheTableStay()
    {
        QFETCH(QString, text);
        QCOMPARE(ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(text), text);
        QCOMPARE(ConvertToCommonEmoticonsHelper::convertToCommonEmoticons(text), text);
    }

    // Shown texts are converted in one scan; it must give what replacing every code of the
    // panel in turn gives, brackets in odd places included.
    void oneScanMatchesReplacingEachCode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("bracket before a code") << "[[:D]";
        QTest::newRow("bracket after a code") << "[:D]]";
        // The first bracket never closes into a known code, so the scan has to start afresh at the
        // second one: "[(D)" stays and "[:D]" becomes an emoji.
        QTest::newRow("unclosed code before a code") << "[(D)[:D]x";
        QTest::newRow("code inside brackets") << "[x[):]y]";
        QTest::newRow("unclosed at the end") << "a[:D";
        QTest::newRow("empty brackets") << "[][:p][]";
        QTest::newRow("emoji between brackets") << "[" + e(0x1F603) + "]";
        QTest::newRow("codes back to back") << "[:-o][:-*][:-#][:'(]";
        QTest::newRow("every bracket") << "]]][[[";
    }
    void oneScanMatchesReplacingEachCode()
    {
        QFETCH(QString, text);
        // The expected text is worked out by plain replacement, one panel code after another, so
        // no row needs a result written by hand.
        QString expected = text;
        for (const QString& emoji : Emoji::allEmoji())
            expected.replace(ConvertToCommonEmoticonsHelper::convertToCommonEmoticons(emoji), emoji);
        QCOMPARE(ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(text), expected);
    }

    // The argument can hold something other than text. A null string, a number, an empty variant
    // and a JSON null all give an empty text; 42 does not become "42". QString treats null and
    // empty as equal, so the comparison does not tell them apart.
    void systemConversionOfNonTexts()
    {
        QCOMPARE(ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(QString()), QString(""));
        QCOMPARE(ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(QVariant(42)), QString(""));
        QCOMPARE(ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(QVariant()), QString(""));
        QCOMPARE(ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(
                     QVariant::fromValue(QJsonValue(QJsonValue::Null))),
                 QString(""));
    }
};

KT_TEST(TestEmoticons)
#include "tst_Emoticons.moc"
