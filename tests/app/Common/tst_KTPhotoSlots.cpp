/*
 * Checks the rules that decide which sheet a photo slot offers, what a tap does and which call a
 * chosen button leads to. A fake host describes its slots as a string of letters and logs the
 * calls made on it; a test sets up the slots, runs one rule and compares the titles or the log.
 * The rules take their mode from the texts they are given: without texts for the photo actions, a
 * photo offers no sheet and a tap opens it.
 */
#include "Common/KTPhotoSlots.h"
#include "support/TestRegistry.h"

#include <QTest>

namespace {

// Slots written as letters: E empty, P a photo, O a slot that offers nothing. Every call
// the rules make is written down.
class Slots : public KTPhotoSlots::Host {
public:
    explicit Slots(const QString& entries) : m_entries(entries) {}
    QStringList calls;

    int photoSlotCount() const override { return int(m_entries.size()); }
    KTPhotoSlots::Entry photoSlotEntry(int slot) const override
    {
        // A slot outside the string reads as O, so a test can run the rules on -1 or on a slot
        // beyond the end.
        const QChar c = slot >= 0 && slot < m_entries.size() ? m_entries.at(slot) : QChar('O');
        return c == u'E'   ? KTPhotoSlots::Entry::Empty
               : c == u'P' ? KTPhotoSlots::Entry::Photo
                           : KTPhotoSlots::Entry::Other;
    }
    void takePhoto() override { calls << "camera"; }
    void choosePhotos(int room) override { calls << QString("album %1").arg(room); }
    void openPhoto(int slot) override { calls << QString("open %1").arg(slot); }
    void removePhoto(int slot) override { calls << QString("remove %1").arg(slot); }
    void makeMainPhoto(int slot) override { calls << QString("main %1").arg(slot); }

private:
    QString m_entries;
};

KTPhotoSlots::Texts texts(bool photoActions)
{
    // The last two texts belong to the photo actions, make main and remove. Leaving them empty is
    // all that sets the composer's mode apart from the editor's.
    if (!photoActions)
        return {"拍照", "从相册选择", {}, {}};
    return {"拍照", "相册", "成为主头像", "删除"};
}

}  // namespace

// The slot rules the composer and the profile editor share.
class TestKTPhotoSlots : public QObject {
    Q_OBJECT

private slots:
    void sheetPerSlot_data()
    {
        QTest::addColumn<bool>("photoActions");
        QTest::addColumn<QString>("entries");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("empty, composer") << false << "PEE" << 1 << QStringList{"拍照", "从相册选择"};
        QTest::newRow("photo, composer") << false << "PEE" << 0 << QStringList{};
        QTest::newRow("empty, editor") << true << "PEPE" << 3 << QStringList{"拍照", "相册"};
        // Slot 0 holds the main photo, so its sheet lacks the row for making it main and offers
        // only removal.
        QTest::newRow("main photo") << true << "PEPE" << 0 << QStringList{"删除"};
        QTest::newRow("other photo") << true << "PEPE" << 2 << QStringList{"成为主头像", "删除"};
        QTest::newRow("offers nothing") << true << "POPE" << 1 << QStringList{};
        QTest::newRow("out of range") << true << "PEPE" << 4 << QStringList{};
        QTest::newRow("below range") << true << "PEPE" << -1 << QStringList{};
    }
    void sheetPerSlot()
    {
        QFETCH(bool, photoActions);
        QFETCH(QString, entries);
        QFETCH(int, slot);
        QFETCH(QStringList, rows);
        Slots host(entries);
        QCOMPARE(KTPhotoSlots(host, texts(photoActions)).sheetTitles(slot), rows);
    }

    void tapOnAPhotoOpensItWhereItOffersNoSheet()
    {
        Slots host("PPE");
        KTPhotoSlots(host, texts(false)).tap(1, nullptr);
        QCOMPARE(host.calls, QStringList{"open 1"});
    }

    // The answer reads the slot as it is when it comes.
    void answerActsOnTheSlotAsItIsNow_data()
    {
        QTest::addColumn<bool>("photoActions");
        QTest::addColumn<QString>("entries");
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("call");
        // Buttons count up from the bottom row: in a sheet of two, 1 is the lower row and 2 the
        // upper. So button 2 means the camera on an empty slot and make main on a photo.
        QTest::newRow("camera") << true << "PEEE" << 1 << 2 << "camera";
        // The number passed to the album is the count of empty slots, 3 for "PEEE".
        QTest::newRow("album, room left") << true << "PEEE" << 1 << 1 << "album 3";
        QTest::newRow("remove") << true << "PPEE" << 1 << 1 << "remove 1";
        QTest::newRow("make main") << true << "PPEE" << 1 << 2 << "main 1";
        QTest::newRow("the main photo is main already") << true << "PPEE" << 0 << 2 << "";
        QTest::newRow("offers nothing") << true << "POEE" << 1 << 1 << "";
        QTest::newRow("gone out of range") << true << "PE" << 3 << 1 << "";
        QTest::newRow("unknown button") << true << "PEEE" << 1 << 3 << "";
        // Where photos open, every sheet is the source sheet, whichever slot showed it.
        QTest::newRow("composer, camera") << false << "PPPE" << 0 << 2 << "camera";
        // Slot 9 does not exist, yet the three E's still give a room of 3. In the next row no E is
        // left, so the album is not opened.
        QTest::newRow("composer, album") << false << "PPPEEE" << 9 << 1 << "album 3";
        QTest::newRow("composer, full") << false << "PPP" << 3 << 1 << "";
    }
    void answerActsOnTheSlotAsItIsNow()
    {
        QFETCH(bool, photoActions);
        QFETCH(QString, entries);
        QFETCH(int, slot);
        QFETCH(int, button);
        QFETCH(QString, call);
        Slots host(entries);
        KTPhotoSlots(host, texts(photoActions)).answer(slot, button);
        // An empty text stands for no call at all, not for a log that holds one empty entry.
        QCOMPARE(host.calls, call.isEmpty() ? QStringList{} : QStringList{call});
    }
};

KT_TEST(TestKTPhotoSlots)
#include "tst_KTPhotoSlots.moc"
