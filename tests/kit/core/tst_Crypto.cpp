#include "kit/core/Crypto.h"
#include "support/TestRegistry.h"

#include <QTest>

class TestCrypto : public QObject {
    Q_OBJECT
private slots:
    void md5()
    {
        QCOMPARE(kit::Crypto::md5Hex(""), QString("d41d8cd98f00b204e9800998ecf8427e"));
        QCOMPARE(kit::Crypto::md5Hex("abc"), QString("900150983cd24fb0d6963f7d28e17f72"));
        QCOMPARE(kit::Crypto::md5HexUpper("abc"), QString("900150983CD24FB0D6963F7D28E17F72"));
        // UTF-8 bytes of the text: md5 of E4 BD A0 E5 A5 BD.
        QCOMPARE(kit::Crypto::md5Hex("你好"), QString("7eca689f0d3389d9dea66ae112e5cfd7"));
    }

    void md5StopsAtTheFirstNul()
    {
        const QString withNul = QString("abc") + QChar(0) + "def";
        QCOMPARE(withNul.size(), 7);
        QCOMPARE(kit::Crypto::md5Hex(withNul), kit::Crypto::md5Hex("abc"));
        QCOMPARE(kit::Crypto::md5Hex(QString(QChar(0)) + "x"), kit::Crypto::md5Hex(""));
    }

    void base64()
    {
        QCOMPARE(kit::Crypto::base64("client:secret"), QString("Y2xpZW50OnNlY3JldA=="));
        QCOMPARE(kit::Crypto::base64(""), QString(""));
        QCOMPARE(kit::Crypto::base64(QByteArray("\xff\xfe", 2)), QString("//4="));
    }
};

KT_TEST(TestCrypto)
#include "tst_Crypto.moc"
