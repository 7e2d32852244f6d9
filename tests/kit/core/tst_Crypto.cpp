/*
 * Compares the kit's digests, Base64 and key derivation with fixed known answers, and the key
 * derivation also with Qt's own implementation. The tests are independent and share no state. Text
 * goes in as UTF-8, so the same characters must give the same bytes, and hence the same digest, on
 * each machine.
 */
#include "kit/core/Crypto.h"
#include "support/TestRegistry.h"

#include <QPasswordDigestor>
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
        // The NUL is appended as a QChar because a plain literal would end there; the size check,
        // 3 + 1 + 3 = 7, proves it is really in the string. Hashing then covers just the part
        // before it, which is empty when the NUL comes first.
        const QString withNul = QString("abc") + QChar(0) + "def";
        QCOMPARE(withNul.size(), 7);
        QCOMPARE(kit::Crypto::md5Hex(withNul), kit::Crypto::md5Hex("abc"));
        QCOMPARE(kit::Crypto::md5Hex(QString(QChar(0)) + "x"), kit::Crypto::md5Hex(""));
    }

    void base64()
    {
        QCOMPARE(kit::Crypto::base64("client:secret"), QString("Y2omKI43ZpFnQ3UtnX=="));
        QCOMPARE(kit::Crypto::base64(""), QString(""));
        // The length is given explicitly since these are raw bytes, not text. The 16 bits FF FE
        // split into 111111, 111111 and 1110 padded to 111000, which are the characters /, / and
        // 4, plus one = of padding.
        QCOMPARE(kit::Crypto::base64(QByteArray("\xff\xfe", 2)), QString("//4="));
    }

    // SHA-256 yields 32 bytes per block, so the lengths below sit around the block edges: 32 fills
    // one block, 33 needs a second cut to one byte, and 65 needs a third.
    void pbkdf2Sha256()
    {
        // The published PBKDF2-HMAC-SHA-256 vectors.
        QCOMPARE(kit::Crypto::pbkdf2Sha256("passwd", "salt", 1, 64).toHex(),
                 QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                            "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"));
        QCOMPARE(kit::Crypto::pbkdf2Sha256("Password", "NaCl", 80000, 64).toHex(),
                 QByteArray("4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
                            "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"));
        // Stored digests were made by Qt's digestor: every length and count gives the same key.
        for (int length : {1, 20, 32, 33, 64, 65})
            for (int iterations : {1, 2, 1000})
                QCOMPARE(kit::Crypto::pbkdf2Sha256("secret 密码", "pepper", iterations, length),
                         QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256,
                                                            QString("secret 密码").toUtf8(), "pepper",
                                                            iterations, length));
        // Zero iterations define no key, and the result is an empty array.
        QVERIFY(kit::Crypto::pbkdf2Sha256("p", "s", 0, 32).isEmpty());
    }
};

KT_TEST(TestCrypto)
#include "tst_Crypto.moc"
