/*
 * Checks the sheet that hands items to activities, and the image picker's sources, access states
 * and editing step. The sheet tests run on a virtual clock, and one journal collects both what the
 * activity was asked and what the completion handler was told, so a single list comparison proves
 * their order. The picker test takes a file from disk through the crop controller to a recording
 * delegate. Providers set on the picker are static, so the test that sets them also clears them.
 */
#include "kit/core/Clock.h"
#include "kit/ui/Activity.h"
#include "kit/ui/ActivitySheet.h"
#include "kit/ui/ImageCropController.h"
#include "kit/ui/ImagePicker.h"
#include "kit/ui/Window.h"
#include "support/TestRegistry.h"

#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// Offers itself for web addresses only and notes what the sheet asks of it.
class OpenInBrowser : public kit::Activity {
public:
    // The journal is kept by reference and belongs to the test, so it must outlive the activity.
    explicit OpenInBrowser(QStringList& journal) : m_journal(journal) {}
    QString activityTitle() const override { return QStringLiteral("在浏览器中打开"); }
    QString className() const override { return QStringLiteral("KTActivitySafari"); }
    bool canPerformWithActivityItems(const QVariantList& items) override
    {
        // One matching item is enough. The prefix test accepts "https" as well as "http"; a
        // variant that holds no URL yields an empty scheme and doesn't match.
        for (const QVariant& item : items)
            if (item.toUrl().scheme().startsWith("http"))
                return true;
        return false;
    }
    void prepareWithActivityItems(const QVariantList& items) override
    {
        // value(0) yields an invalid variant for an empty list, so the entry would be a bare
        // "prepare " instead of an out-of-range access.
        m_journal << "prepare " + items.value(0).toUrl().toString();
    }
    void performActivity() override
    {
        m_journal << "perform";
        // Reports the outcome back; the sheet's completion handler then gets this class name and
        // `true`, journalled as "done KTActivitySafari 1".
        activityDidFinish(true);
    }

private:
    QStringList& m_journal;
};

class PickerDelegate : public QObject, public kit::ImagePickerControllerDelegate {
public:
    void imagePickerController(kit::ImagePicker*, const QVariantMap& info) override { picked << info; }
    void imagePickerControllerDidCancel(kit::ImagePicker*) override { ++cancelled; }
    QList<QVariantMap> picked;
    int cancelled = 0;
};

}  // namespace

class TestActivitySheet : public QObject {
    Q_OBJECT
private slots:
    // Delivers events still posted when a test ends, so that they don't run in the middle of the
    // next one.
    void cleanup() { QCoreApplication::processEvents(); }

    void offersThenPreparesAndPerformsAfterClosing()
    {
        kit::VirtualClock clock;
        QStringList journal;
        kit::Window window;
        window.setRootViewController(new kit::ViewController);
        window.makeKeyAndVisible();
        auto* activity = new OpenInBrowser(journal);
        auto* sheet = new kit::ActivitySheet({QUrl("http://m.example.cn/page")}, {activity});
        sheet->setCompletionWithItemsHandler([&](const QString& type, bool completed) {
            journal << QStringLiteral("done %1 %2").arg(type).arg(completed);
        });
        // Two are offered: the activity passed in and the sheet's own copy activity. Excluding the
        // copy type leaves just the first.
        QCOMPARE(sheet->offeredActivities().size(), 2);
        sheet->setExcludedActivityTypes({"com.apple.UIKit.activity.CopyToPasteboard"});
        QCOMPARE(sheet->offeredActivities(), QList<kit::Activity*>({activity}));

        window.rootViewController()->presentViewController(sheet, true);
        clock.advance(1);
        sheet->choose(activity);
        // Choosing prepares the activity at once, but performing waits until the clock has moved
        // on and the sheet has closed.
        QCOMPARE(journal, QStringList({"prepare http://m.example.cn/page"}));
        clock.advance(1);
        QCOMPARE(journal, QStringList({"prepare http://m.example.cn/page", "perform", "done KTActivitySafari 1"}));
        QVERIFY(!window.rootViewController()->presentedViewController());
    }

    void notOfferedForOtherItemsAndCancelReportsNothingDone()
    {
        kit::VirtualClock clock;
        QStringList journal;
        kit::Window window;
        window.setRootViewController(new kit::ViewController);
        window.makeKeyAndVisible();
        auto* sheet = new kit::ActivitySheet({QUrl("file:///etc/passwd")}, {new OpenInBrowser(journal)});
        QCOMPARE(sheet->offeredActivities().size(), 1);  // copying the text only
        // Both start with values that a cancel must change, so the checks below fail if the
        // handler is not called at all.
        bool completed = true;
        QString type = "unset";
        sheet->setCompletionWithItemsHandler([&](const QString& t, bool c) {
            type = t;
            completed = c;
        });
        window.rootViewController()->presentViewController(sheet, false);
        sheet->cancel();
        clock.advance(1);
        QCOMPARE(type, QString());
        QVERIFY(!completed);
        QVERIFY(journal.isEmpty());
    }

    void pickerSourcesAndAuthorisation()
    {
        QVERIFY(kit::ImagePicker::isSourceTypeAvailable(kit::ImagePicker::SourceTypePhotoLibrary));
        QVERIFY(!kit::ImagePicker::isSourceTypeAvailable(kit::ImagePicker::SourceTypeCamera));
        kit::ImagePicker picker;
        // Choosing a source that isn't available leaves the photo library selected; the same call
        // takes effect once the provider below reports a camera.
        picker.setSourceType(kit::ImagePicker::SourceTypeCamera);
        QCOMPARE(picker.sourceType(), kit::ImagePicker::SourceTypePhotoLibrary);
        kit::ImagePicker::setCameraAvailabilityProvider([] { return true; });
        picker.setSourceType(kit::ImagePicker::SourceTypeCamera);
        QCOMPARE(picker.sourceType(), kit::ImagePicker::SourceTypeCamera);
        kit::ImagePicker::setCameraAvailabilityProvider(nullptr);

        QCOMPARE(kit::ImagePicker::cameraAuthorizationStatus(), kit::ImagePicker::Authorized);
        kit::ImagePicker::setCameraAuthorizationProvider([] { return kit::ImagePicker::Denied; });
        QCOMPARE(kit::ImagePicker::cameraAuthorizationStatus(), kit::ImagePicker::Denied);
        // The camera's provider has no influence on the photo library's status.
        QCOMPARE(kit::ImagePicker::photoLibraryAuthorizationStatus(), kit::ImagePicker::Authorized);
        kit::ImagePicker::setCameraAuthorizationProvider(nullptr);
    }

    void pickerReturnsOriginalAndSquareEditedImage()
    {
        QTemporaryDir dir;
        // The centred square of a 40 by 20 picture is 20 wide and starts at x = (40 - 20) / 2 =
        // 10. The red column there must become column 0 of the edited image; a crop shifted by one
        // pixel to the right would show blue.
        QImage photo(40, 20, QImage::Format_RGB32);
        photo.fill(Qt::blue);
        for (int y = 0; y < 20; ++y)
            photo.setPixelColor(10, y, Qt::red);  // left edge of the centred square
        QVERIFY(photo.save(dir.filePath("p.png")));
        // Named like a picture but holding text, so the picker must judge by whether the content
        // decodes, not by the suffix.
        QFile text(dir.filePath("notes.png"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
        text.close();

        kit::ImagePicker picker;
        PickerDelegate delegate;
        picker.setDelegate(&delegate);
        picker.setAllowsEditing(true);
        QVERIFY(!picker.pickFile(dir.filePath("notes.png")));
        QVERIFY(delegate.picked.isEmpty());
        QVERIFY(picker.pickFile(dir.filePath("p.png")));
        // Editing goes through the crop step, which frames the centre square at first.
        QVERIFY(delegate.picked.isEmpty());
        QVERIFY(picker.cropController());
        picker.cropController()->choose();
        // value(0) gives an empty map if nothing was picked, so the comparisons below fail without
        // reading out of range.
        const QVariantMap info = delegate.picked.value(0);
        QCOMPARE(info.value(kit::UIImagePickerControllerMediaType).toString(), QString("public.image"));
        QCOMPARE(info.value(kit::UIImagePickerControllerOriginalImage).value<QImage>().size(), QSize(40, 20));
        const QImage edited = info.value(kit::UIImagePickerControllerEditedImage).value<QImage>();
        QCOMPARE(edited.size(), QSize(20, 20));
        QCOMPARE(edited.pixelColor(0, 5), QColor(Qt::red));
        // A cancel is still reported after a pick here, unlike with the album picker, which
        // answers once.
        picker.cancel();
        QCOMPARE(delegate.cancelled, 1);
    }
};

KT_TEST(TestActivitySheet)
#include "tst_ActivitySheet.moc"
