/*
 * Drives the album picker and the single-image picker without showing them in a window: views are
 * loaded, controls are found by object name or button text, and clicks are sent to them. The
 * answers land in recording delegates, one for each kind of picker. Several tests change state
 * shared by the whole process, such as providers, device overrides, the default locale and files
 * under the home folder, and undo it because later tests read the same places.
 */
#include "PickerTestUtil.h"
#include "kit/core/Clock.h"
#include "kit/device/DeviceInfo.h"
#include "kit/ui/AlbumPicker.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Control.h"
#include "kit/ui/ImagePicker.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/PhotoLibraryPage.h"
#include "kit/ui/Window.h"
#include "support/TestRegistry.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

// Keeps the latest answer and counts the calls, so that a second answer shows up even if it
// carries the same pictures.
class Chosen : public QObject, public kit::AlbumPickerDelegate {
public:
    void albumPickerDidFinishPicking(kit::AlbumPicker*, const QList<kit::Image>& photos,
                                     const QStringList& names) override
    {
        // The parameter hides the member of the same name, hence `this->`.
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

// The file dialog the picker opens when its album is tapped.
QFileDialog* tapAlbum(kit::ViewController& picker, const char* row)
{
    // Visibility is asked relative to the picker's view, which works although no window is shown.
    // A missing or hidden row gives null, which callers check before using the dialog.
    auto* album = picker.view()->findChild<kit::Control*>(row);
    if (!album || !album->isVisibleTo(picker.view()))
        return nullptr;
    QTest::mouseClick(album, Qt::LeftButton, {}, album->rect().center());
    return picker.view()->findChild<QFileDialog*>();
}

// The page's "取消" in its bar.
void tapCancel(kit::ViewController& picker)
{
    for (auto* button : picker.view()->findChild<kit::NavigationBar*>()->findChildren<QAbstractButton*>())
        if (button->text() == "取消")
            button->click();
}

}  // namespace

// The pickers: the album picker's limit, what it returns, its notice without access; the
// photo library page both show.
class TestAlbumPicker : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after a failed check too, so a test that returns early can't leave its
    // providers or overrides to the next.
    void cleanup()
    {
        kit::ImagePicker::setPhotoLibraryAuthorizationProvider(nullptr);
        kit::ImagePicker::setCameraAvailabilityProvider(nullptr);
        kit::DeviceInfo::resetOverrides();
    }

    void returnsAtMostItsCountOfPictures()
    {
        QTemporaryDir dir;
        QStringList files;
        for (int i = 0; i < 4; ++i) {
            const QString path = dir.filePath(QStringLiteral("p%1.png").arg(i));
            // The widths 10, 11, 12 and 13 tell the pictures apart once they come back without
            // their paths.
            QImage(10 + i, 10, QImage::Format_RGB32).save(path);
            files << path;
        }
        const QString text = dir.filePath("note.txt");
        QFile note(text);
        QVERIFY(note.open(QIODevice::WriteOnly));
        note.write("not a picture");
        note.close();
        // The order becomes p0, note, p1, p2, p3. With a limit of 3 the text file is skipped
        // without using up a place, so p0 to p2 are returned and p3 is dropped; index 1 is p1, 11
        // wide.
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
        // The notice contains the device model and the app's name, so both are pinned to make its
        // text the same on every machine.
        kit::DeviceInfo::Overrides pins;
        pins.model = "iPhone";
        pins.appDisplayName = "热点";
        kit::DeviceInfo::setOverrides(pins);
        auto status = kit::ImagePicker::Denied;
        // The status is read through a reference, so assigning to the variable later changes the
        // answer without setting the provider again.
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
        // Nothing tells the picker that access was granted: it notices by itself as the clock
        // runs, within 0.21 seconds of the change.
        clock.advance(0.21);
        QVERIFY(!picker.showsAccessNotice());
        QVERIFY(picker.view()->findChild<QWidget*>("choosePhotos")->isVisibleTo(picker.view()));
    }

    // The dialog's dates follow the application's locale, not the process's system
    // locale (a session started without one leaves it at "C", in English).
    void theDialogsDatesFollowTheAppsLocale()
    {
        // Set before the dialog is made, and undone by the guard below.
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        const QString pictures = QDir::home().absoluteFilePath("Pictures");
        const QString photo = QDir(pictures).filePath("dated.png");
        // The later tests choose where the pictures are: nothing is left behind.
        const auto restore = qScopeGuard([&photo] {
            // The guard also runs when a check returns early. The photo goes first because rmdir
            // removes only an empty folder; a folder holding other files therefore stays.
            QFile::remove(photo);
            QDir::home().rmdir("Pictures");
            QLocale::setDefault(QLocale::system());
        });
        QVERIFY(QDir().mkpath(pictures));
        QVERIFY(QImage(6, 4, QImage::Format_RGB32).save(photo));
        QWidget parent;
        QFileDialog* dialog = kit::PhotoLibraryPage::openFileDialog(&parent, false, {});
        // This is the object name of the detail list in Qt's own file dialog; a native dialog
        // would have no such child, and the next check would stop the test.
        auto* view = dialog->findChild<QTreeView*>("treeView");
        QVERIFY(view);
        QAbstractItemModel* model = view->model();
        const QModelIndex folder = view->rootIndex();
        // The file system model reads the folder in the background, so the rows arrive only while
        // events are processed.
        QTRY_VERIFY(model->rowCount(folder) > 0);
        QModelIndex name;
        // The folder may hold other files, so the row is looked up by name instead of assuming the
        // first.
        for (int row = 0; row < model->rowCount(folder); ++row)
            if (model->index(row, 0, folder).data().toString() == "dated.png")
                name = model->index(row, 0, folder);
        QVERIFY(name.isValid());
        // Column 3 of the file system model is the modification time.
        const QString date = name.siblingAtColumn(3).data().toString();
        QCOMPARE(date, QLocale().toString(QFileInfo(photo).lastModified(), QLocale::ShortFormat));
        // The comparison above would also pass if both sides used another locale. The pattern
        // fixes the Chinese short form: year first, slashes, and a 24-hour time.
        QVERIFY2(QRegularExpression("^\\d{4}/\\d{1,2}/\\d{1,2} \\d{2}:\\d{2}$").match(date).hasMatch(),
                 qPrintable(date));
        dialog->close();
    }

    // Both pickers show the photo library as a white page under the app's bar, and its
    // album opens the file dialog in the user's pictures folder (else the home folder).
    void albumOpensInThePicturesFolder_data()
    {
        // `folder` is the expected folder below home, where empty means home itself. `userDirs` is
        // the content of the user-dirs.dirs file, where empty means that there is no such file.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("userDirs");
        QTest::newRow("Pictures") << "Pictures"
                                  << "";
        QTest::newRow("none: home") << ""
                                    << "";
        QTest::newRow("the user's own") << "Bilder"
                                        << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
        // The configured folder is deliberately not created, so the picker has to fall back to
        // home.
        QTest::newRow("the user's own, missing: home") << ""
                                                       << "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n";
    }
    void albumOpensInThePicturesFolder()
    {
        QFETCH(QString, folder);
        QFETCH(QString, userDirs);
        const QDir home = QDir::home();
        const QString configDir = qEnvironmentVariable("XDG_CONFIG_HOME");
        // mkpath fails on an empty path, so the test stops here if XDG_CONFIG_HOME isn't set,
        // before it writes or removes anything.
        QVERIFY(QDir().mkpath(configDir));
        QFile dirs(configDir + "/user-dirs.dirs");
        if (userDirs.isEmpty()) {
            // Removes a file left from an earlier run, which would otherwise decide the folder.
            dirs.remove();
        } else {
            QVERIFY(dirs.open(QIODevice::WriteOnly));
            dirs.write(userDirs.toUtf8());
            dirs.close();
        }
        if (!folder.isEmpty())
            QVERIFY(home.mkpath(folder));
        const QString expected = folder.isEmpty() ? home.absolutePath() : home.absoluteFilePath(folder);
        const QString photo = QDir(expected).filePath("p.png");
        QVERIFY(QImage(6, 4, QImage::Format_RGB32).save(photo));

        Chosen chosen;
        kit::AlbumPicker album(9, &chosen);
        Picked picked;
        kit::ImagePicker single;
        single.setDelegate(&picked);
        // The two pickers share the library page, so the same checks must hold for both.
        for (kit::ViewController* picker : QList<kit::ViewController*>{&album, &single}) {
            picker->loadViewIfNeeded();
            QCOMPARE(picker->view()->backgroundColor(), QColor(Qt::white));
            // The album row is a kit::Control, not a push button.
            QVERIFY(picker->view()->findChildren<QPushButton*>().isEmpty());
            QCOMPARE(picker->view()->findChild<kit::NavigationBar*>()->displayedTitle(), QString("照片"));
        }
        QFileDialog* dialog = tapAlbum(album, "choosePhotos");
        QVERIFY(dialog);
        QCOMPARE(dialog->directory().absolutePath(), expected);
        // The album picker allows several files to be selected; the single picker's dialog below
        // allows one.
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
        dialog->selectFile(photo);
        // accept() is protected in QFileDialog but public in QDialog. It is virtual, so the call
        // through the base still runs the file dialog's own version.
        static_cast<QDialog*>(dialog)->accept();  // "open", as its button does
        QCOMPARE(chosen.assets, QStringList{"p.png"});

        dialog = tapAlbum(single, "choosePhoto");
        QVERIFY(dialog);
        QCOMPARE(dialog->directory().absolutePath(), expected);
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
        dialog->selectFile(photo);
        static_cast<QDialog*>(dialog)->accept();  // "open", as its button does
        // Editing wasn't switched on for this picker, so the picture arrives directly, without a
        // crop step.
        QCOMPARE(picked.picked.size(), 1);
        QCOMPARE(
            picked.picked.first().value(kit::UIImagePickerControllerOriginalImage).value<QImage>().size(),
            QSize(6, 4));

        // Each row needs a clean home: the "none: home" row, for example, fails if Pictures is
        // left from the row before. The photo must go first, since rmdir refuses a folder that
        // isn't empty.
        QFile::remove(photo);
        if (!folder.isEmpty())
            QVERIFY(home.rmdir(folder));
        dirs.remove();
    }

    void barCancelTellsTheDelegate()
    {
        Chosen chosen;
        kit::AlbumPicker album(9, &chosen);
        album.loadViewIfNeeded();
        tapCancel(album);
        QCOMPARE(chosen.cancelled, 1);
        Picked picked;
        kit::ImagePicker single;
        single.setDelegate(&picked);
        single.loadViewIfNeeded();
        tapCancel(single);
        QCOMPARE(picked.cancelled, 1);
    }

    // The camera's page stays dark; switching the source back shows the library page.
    void cameraSourceShowsTheDarkPage()
    {
        // Needed before the switch, because an unavailable camera source is not taken over.
        kit::ImagePicker::setCameraAvailabilityProvider([] { return true; });
        kit::ImagePicker picker;
        // Loading the view first makes the test cover a change of source on a page that already
        // exists.
        picker.loadViewIfNeeded();
        picker.setSourceType(kit::ImagePicker::SourceTypeCamera);
        QCOMPARE(picker.view()->backgroundColor(), QColor(Qt::black));
        // The controls of both pages stay in the view, so visibility, not presence, tells which
        // page is showing.
        QVERIFY(!picker.view()->findChild<kit::Control*>("choosePhoto")->isVisibleTo(picker.view()));
        QVERIFY(picker.view()->findChild<kit::Control*>("cameraChoose")->isVisibleTo(picker.view()));
        picker.setSourceType(kit::ImagePicker::SourceTypePhotoLibrary);
        QCOMPARE(picker.view()->backgroundColor(), QColor(Qt::white));
        QVERIFY(picker.view()->findChild<kit::Control*>("choosePhoto")->isVisibleTo(picker.view()));
    }
};

KT_TEST(TestAlbumPicker)
#include "tst_AlbumPicker.moc"
