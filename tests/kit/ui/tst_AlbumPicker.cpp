#include "kit/core/Clock.h"
#include "kit/device/DeviceInfo.h"
#include "kit/ui/AlbumPicker.h"
#include "kit/ui/ImagePicker.h"
#include "kit/ui/Label.h"
#include "kit/ui/Window.h"
#include "support/TestRegistry.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

class Chosen : public QObject, public kit::AlbumPickerDelegate {
public:
    void albumPickerDidFinishPicking(kit::AlbumPicker*, const QList<kit::Image>& photos,
                                     const QStringList& names) override
    {
        this->photos = photos;
        assets = names;
        ++finished;
    }
    void albumPickerDidCancel(kit::AlbumPicker*) override { ++cancelled; }
    QList<kit::Image> photos;
    QStringList assets;
    int finished = 0;
    int cancelled = 0;
};

}  // namespace

// The multi-select album picker: its limit, what it returns, its notice without access.
class TestAlbumPicker : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        kit::ImagePicker::setPhotoLibraryAuthorizationProvider(nullptr);
        kit::DeviceInfo::resetOverrides();
    }

    void returnsAtMostItsCountOfPictures()
    {
        QTemporaryDir dir;
        QStringList files;
        for (int i = 0; i < 4; ++i) {
            const QString path = dir.filePath(QStringLiteral("p%1.png").arg(i));
            QImage(10 + i, 10, QImage::Format_RGB32).save(path);
            files << path;
        }
        const QString text = dir.filePath("note.txt");
        QFile note(text);
        QVERIFY(note.open(QIODevice::WriteOnly));
        note.write("not a picture");
        note.close();
        files.insert(1, text);
        Chosen chosen;
        kit::AlbumPicker picker(3, &chosen);
        picker.pickFiles(files);
        QCOMPARE(chosen.finished, 1);
        QCOMPARE(chosen.photos.size(), 3);
        QCOMPARE(chosen.photos.at(1).size(), QSizeF(11, 10));
        QCOMPARE(chosen.assets, (QStringList{"p0.png", "p1.png", "p2.png"}));
        // One answer only: a later pick or cancel is not reported.
        picker.cancel();
        picker.pickImages({QImage(5, 5, QImage::Format_RGB32)});
        QCOMPARE(chosen.finished, 1);
        QCOMPARE(chosen.cancelled, 0);
    }

    void showsItsNoticeUntilAccessIsGranted()
    {
        kit::VirtualClock clock;
        kit::DeviceInfo::Overrides pins;
        pins.model = "iPhone";
        pins.appDisplayName = "热点";
        kit::DeviceInfo::setOverrides(pins);
        auto status = kit::ImagePicker::Denied;
        kit::ImagePicker::setPhotoLibraryAuthorizationProvider([&status] { return status; });
        QCOMPARE(kit::AlbumPicker::accessNotice(),
                 QString("请在iPhone的\"设置-隐私-照片\"选项中，\r允许热点访问你的手机相册。"));
        Chosen chosen;
        kit::AlbumPicker picker(9, &chosen);
        picker.loadViewIfNeeded();
        QVERIFY(picker.showsAccessNotice());
        clock.advance(1);
        QVERIFY(picker.showsAccessNotice());
        status = kit::ImagePicker::Authorized;
        clock.advance(0.21);
        QVERIFY(!picker.showsAccessNotice());
        QVERIFY(picker.view()->findChild<QWidget*>("choosePhotos")->isVisibleTo(picker.view()));
    }
};

KT_TEST(TestAlbumPicker)
#include "tst_AlbumPicker.moc"
