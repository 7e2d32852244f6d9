/*
 * Follows the composer's photo list through the places that change it: the album, the camera and
 * the preview. The list in the composer is the shared state; slots and text block are laid out
 * from it and can lag behind until a picker or the preview has closed. Tests therefore act,
 * advance env->clock past the animation, and then compare list, slots and frames. Pickers are
 * presented over the navigation controller, while the preview is pushed onto it.
 */
#include "ComposerEnvironment.h"

#include "Common/KTActionSheet.h"
#include "Common/KTAlertView.h"
#include "MessageBoard/KTBrowseImage.h"
#include "MessageBoard/KTBrowsePhotos.h"
#include "MessageBoard/KTReleaseMessage.h"
#include "kit/ui/AlbumPicker.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImagePicker.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ScrollView.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace kt::test;

// The composer's photos: the slots, the source sheet, both pickers and the preview.
class TestKTReleaseMessagePhotos : public QObject {
    Q_OBJECT
    std::unique_ptr<ComposerEnvironment> env;

    KTReleaseMessage* composer() { return env->composer; }
    // Puts the composer in the state it has with this many photos, without a picker. The slots and
    // the block are refreshed by hand, in this order, because the block's position depends on the
    // rows in use.
    void setPhotos(int count)
    {
        composer()->setSelectPhotoArray(ComposerEnvironment::photos(count));
        composer()->photos()->settingButtonImage();
        composer()->updateWantSayBgFrame();
    }
    // Lists the numbers of the visible slots, counted from 1 as env->slot() does.
    QList<int> shownSlots()
    {
        QList<int> shown;
        for (int n = 1; n <= 9; ++n)
            if (!env->slot(n)->isHidden())
                shown << n;
        return shown;
    }
    // Takes the last sheet found, as findChildren() also returns earlier ones that still exist.
    // Null means that no sheet is there.
    KTActionSheet* sheet()
    {
        const auto sheets = env->window->findChildren<KTActionSheet*>();
        return sheets.isEmpty() ? nullptr : sheets.last();
    }
    kit::ViewController* presented() { return env->nav->presentedViewController(); }
    // Slots count from 1 and photos from 0, so photo i opens through slot i + 1. The result is
    // null if the tap led anywhere but to the preview.
    KTBrowsePhotos* openPreview(int slot)
    {
        ComposerEnvironment::tap(env->slot(slot));
        env->clock.advance(1);
        return qobject_cast<KTBrowsePhotos*>(env->nav->topViewController());
    }
    // Pages are 320 wide and the index may be a fraction, which stops the view between two pages.
    // It only sets the offset; a test that needs the end of a swipe has to report it itself.
    void page(KTBrowsePhotos* preview, double index)
    {
        preview->scrollImage()->setContentOffset(QPointF(index * 320, 0));
    }

private slots:
    void init() { env = std::make_unique<ComposerEnvironment>(); }
    void cleanup() { env.reset(); }

    // One slot more than there are photos is shown, up to nine. Four slots fill a row, so 3 photos
    // still fit in one and put the block at 8 + 78 = 86, while 4 need a second row and put it at
    // 164.
    void slotsFollowThePhotoCount_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("shown");
        QTest::addColumn<double>("blockTop");
        // Rows start at 8, 86 and 164; the text block stands 8 below the last row in use.
        QTest::newRow("none") << 0 << QList<int>{1} << 86.0;
        QTest::newRow("3") << 3 << QList<int>{1, 2, 3, 4} << 86.0;
        QTest::newRow("4") << 4 << QList<int>{1, 2, 3, 4, 5} << 164.0;
        QTest::newRow("8") << 8 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9} << 242.0;
        QTest::newRow("9") << 9 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9} << 242.0;
    }
    void slotsFollowThePhotoCount()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, shown);
        QFETCH(double, blockTop);
        env->open();
        setPhotos(count);
        QCOMPARE(shownSlots(), shown);
        for (int n = 1; n <= 9; ++n) {
            QCOMPARE(env->slot(n)->tag(), 4000 + n);
            // Four slots to a row, 78 apart. Slot 6 has column 1 and row 1, so its corner is at
            // (86, 86); slot 4 ends at 312, which leaves the same margin of 8 on the right.
            QCOMPARE(env->slot(n)->frame(), QRectF(8 + 78 * ((n - 1) % 4), 8 + 78 * ((n - 1) / 4), 70, 70));
            // Photos fill the slots from the first on, so the visible slot without an image is the
            // one that adds more.
            QCOMPARE(!env->slot(n)->imageForState(kit::ControlStateNormal).isNull(), n <= count);
        }
        QCOMPARE(composer()->wantSayBg()->frame(), QRectF(0, blockTop, 320, 115));
        QCOMPARE(composer()->viewBg()->contentSize(), QSizeF(320, blockTop + 115));
        // The add slot opens the source sheet; with nine photos there is none.
        if (count < 9) {
            ComposerEnvironment::tap(env->slot(count + 1));
            QVERIFY(sheet());
            QCOMPARE(sheet()->tag(), 12345);
            QCOMPARE(sheet()->otherButtons().size(), 2);
            QCOMPARE(sheet()->otherButtons().at(0)->currentTitle(), QString("拍照"));
            QCOMPARE(sheet()->otherButtons().at(1)->currentTitle(), QString("从相册选择"));
            // The album may add what is left.
            composer()->photos()->KTActionSheet_clickedButtonAtIndex(sheet(), 1);
            env->clock.advance(1);
            auto* album = qobject_cast<kit::AlbumPicker*>(presented());
            QVERIFY(album);
            QCOMPARE(album->maxCount(), 9 - count);
        } else {
            QVERIFY(!qobject_cast<KTBrowsePhotos*>(env->nav->topViewController()));
        }
    }

    void albumAddsAtMostWhatIsLeftAndCancelChangesNothing()
    {
        env->open();
        setPhotos(7);
        composer()->photos()->KTActionSheet_clickedButtonAtIndex(nullptr, 1);
        env->clock.advance(1);
        auto* album = qobject_cast<kit::AlbumPicker*>(presented());
        QVERIFY(album);
        // Three are picked with room for two. The sizes tell them apart: the last photo kept is
        // the 20 wide one, so the surplus is dropped from the end.
        album->pickImages({QImage(10, 10, QImage::Format_RGB32), QImage(20, 10, QImage::Format_RGB32),
                           QImage(30, 10, QImage::Format_RGB32)});
        env->clock.advance(1);
        QVERIFY(!presented());
        QCOMPARE(composer()->selectPhotoArray().size(), 9);
        QCOMPARE(composer()->selectPhotoArray().at(8).size(), QSizeF(20, 10));
        QCOMPARE(shownSlots().size(), 9);
        QCOMPARE(composer()->wantSayBg()->frame().top(), 242.0);

        // Whatever a picker delivers, the post never holds more than nine.
        composer()->photos()->albumPickerDidFinishPicking(nullptr, ComposerEnvironment::photos(3), {});
        QCOMPARE(composer()->selectPhotoArray().size(), 9);

        setPhotos(2);
        composer()->photos()->KTActionSheet_clickedButtonAtIndex(nullptr, 1);
        env->clock.advance(1);
        qobject_cast<kit::AlbumPicker*>(presented())->cancel();
        env->clock.advance(1);
        QVERIFY(!presented());
        QCOMPARE(composer()->selectPhotoArray().size(), 2);
    }

    void cameraAddsAnUprightPhotoOrSaysItCannotOpen()
    {
        env->open();
        // No camera: the notice, and no picker.
        composer()->photos()->KTActionSheet_clickedButtonAtIndex(nullptr, 2);
        env->settle();
        // The notice has the same tag as the source sheet, 12345; the two differ in their class.
        KTAlertView* notice = env->dialog(12345);
        QVERIFY(notice);
        QCOMPARE(notice->alertViewContentText()->text(), QString("打开像机失败了!"));
        QVERIFY(!presented());
        composer()->KTAlertView_withButtonIndex(notice, 0);
        env->settle();
        QVERIFY(!env->dialog(12345));

        // From here on a camera counts as available, so the same choice now presents the picker
        // instead of the notice.
        kit::ImagePicker::setCameraAvailabilityProvider([] { return true; });
        composer()->photos()->KTActionSheet_clickedButtonAtIndex(nullptr, 2);
        env->clock.advance(1);
        auto* camera = qobject_cast<kit::ImagePicker*>(presented());
        QVERIFY(camera);
        QCOMPARE(camera->sourceType(), kit::ImagePicker::SourceTypeCamera);
        QVERIFY(!camera->allowsEditing());
        // Cancelling closes the camera and adds nothing, which leaves the list empty for the real
        // picture below.
        camera->cancel();
        env->clock.advance(1);
        QVERIFY(!presented());
        QVERIFY(composer()->selectPhotoArray().isEmpty());

        composer()->photos()->KTActionSheet_clickedButtonAtIndex(nullptr, 2);
        env->clock.advance(1);
        qobject_cast<kit::ImagePicker*>(presented())->pickImage(QImage(40, 30, QImage::Format_RGB32));
        // The slots follow once the camera has closed.
        QVERIFY(env->slot(2)->isHidden());
        env->clock.advance(1);
        QVERIFY(!presented());
        QCOMPARE(composer()->selectPhotoArray().size(), 1);
        QCOMPARE(composer()->selectPhotoArray().first().orientation(), kit::Image::Up);
        QVERIFY(!env->slot(2)->isHidden());
    }

    // "at" is the photo deleted, and "left" names the survivors by their old positions. Deleting
    // the last of three has no next page to show, so the preview steps back to page 1.
    void previewDeletesInPlace_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("index");  // the page shown after the deletion
        QTest::addColumn<QList<int>>("left");
        QTest::newRow("middle of three") << 3 << 1 << 1 << QList<int>{0, 2};
        QTest::newRow("last of three") << 3 << 2 << 1 << QList<int>{0, 1};
        QTest::newRow("between two pages") << 3 << 1 << 1 << QList<int>{0, 2};
    }
    void previewDeletesInPlace()
    {
        QFETCH(int, count);
        QFETCH(int, at);
        QFETCH(int, index);
        QFETCH(QList<int>, left);
        env->open();
        setPhotos(count);
        // A copy of the list from before the deletion, needed at the end to tell which photos
        // survived and in what order.
        const QList<kit::Image> before = composer()->selectPhotoArray();
        KTBrowsePhotos* preview = openPreview(at + 1);
        QVERIFY(preview);
        QCOMPARE(preview->title(), QString("图片预览"));
        QCOMPARE(preview->scrollImage()->contentOffset(), QPointF(at * 320, 0));
        // 1.6 pages is an offset of 512, and 512 / 320 rounded down is page 1. Photo 1 is deleted
        // although page 2 fills more of the screen.
        if (QTest::currentDataTag() == QByteArray("between two pages"))
            page(preview, at + 0.6);  // the page whose left edge is at or before the offset
        preview->onClickRightButtonItem();
        // The composer's list changes at once; its slots when the preview is left.
        QCOMPARE(composer()->selectPhotoArray().size(), count - 1);
        QCOMPARE(preview->pages().size(), count - 1);
        QCOMPARE(preview->scrollImage()->contentOffset(), QPointF(index * 320, 0));
        // Still count + 1 slots, laid out for the old list. Leaving the preview brings them down
        // to count.
        QCOMPARE(shownSlots().size(), count + 1);
        preview->onClickLeftButtonItem();
        env->clock.advance(1);
        QCOMPARE(env->nav->topViewController(), composer());
        QCOMPARE(shownSlots().size(), count);
        for (int i = 0; i < left.size(); ++i)
            QVERIFY(composer()->selectPhotoArray().at(i) == before.at(left.at(i)));
        // With one photo fewer, slot number count has become the add slot and must no longer show
        // the old picture.
        QVERIFY(env->slot(count)->imageForState(kit::ControlStateNormal).isNull());
    }

    // An empty preview has nothing to show, so it closes by itself; no tap on the left button is
    // needed, and the slots are refreshed all the same.
    void deletingTheOnlyPhotoReturnsToTheComposer()
    {
        env->open();
        setPhotos(1);
        KTBrowsePhotos* preview = openPreview(1);
        preview->onClickRightButtonItem();
        env->clock.advance(1);
        QCOMPARE(env->nav->topViewController(), composer());
        QVERIFY(composer()->selectPhotoArray().isEmpty());
        QCOMPARE(shownSlots(), QList<int>{1});
        QCOMPARE(composer()->wantSayBg()->frame().top(), 86.0);
    }

    void pagingResetsTheZoom()
    {
        env->open();
        setPhotos(2);
        KTBrowsePhotos* preview = openPreview(1);
        KTBrowseImage* first = preview->pages().at(0);
        QCOMPARE(first->maximumZoomScale(), 2.0);
        first->setZoomScale(2.0);
        page(preview, 1);
        // Setting the offset does not count as a finished swipe here, so the end of the movement
        // is reported by hand. That is when the page left behind returns to a scale of 1.
        preview->scrollViewDidEndDecelerating(preview->scrollImage());
        QCOMPARE(first->zoomScale(), 1.0);
    }
};

KT_TEST(TestKTReleaseMessagePhotos)
#include "tst_KTReleaseMessagePhotos.moc"
