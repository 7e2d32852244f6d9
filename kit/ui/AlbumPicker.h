#pragma once

#include "kit/ui/Image.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/WeakDelegate.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <memory>

// The multi-select album picker: photos only, at most a given number, returned as images
// with the names of the files they came from (the platform's assets). Without access to
// the photo library it shows its own notice in place of the albums and looks again every
// 0.2 s until access is granted. Presented modally; it dismisses itself after telling its
// delegate of the choice or of the cancel. It shows the photo library page; on the
// desktop its album opens a file dialog in the pictures folder that takes several pictures.
namespace kit {

class AlbumPicker;
class Label;
class Timer;

class AlbumPickerDelegate {
public:
    virtual ~AlbumPickerDelegate() = default;
    virtual void albumPickerDidFinishPicking(AlbumPicker* picker, const QList<Image>& photos,
                                             const QStringList& assets) = 0;
    virtual void albumPickerDidCancel(AlbumPicker*) {}
};

class AlbumPicker : public ViewController {
    Q_OBJECT
public:
    static constexpr double kAccessCheckInterval = 0.2;

    AlbumPicker(int maxCount, AlbumPickerDelegate* delegate, QObject* parent = nullptr);
    ~AlbumPicker() override;
    QString className() const override { return QStringLiteral("TZImagePickerController"); }

    int maxCount() const { return m_maxCount; }
    AlbumPickerDelegate* delegate() const { return m_delegate.get(); }

    // The notice shown while the photo library is closed to the app.
    static QString accessNotice();
    bool showsAccessNotice() const;

    // The user chose these pictures (the first maxCount of them; files that are no
    // picture are left out) or cancelled. The picker then closes.
    void pickFiles(const QStringList& paths);
    void pickImages(const QList<QImage>& images, const QStringList& assets = {});
    void cancel();

    void loadView() override;

private:
    void checkAccess();
    void openFileDialog();
    void close();

    int m_maxCount;
    WeakDelegate<AlbumPickerDelegate> m_delegate;
    QPointer<Label> m_notice;
    QPointer<QWidget> m_choose;
    std::shared_ptr<Timer> m_accessTimer;
    bool m_done = false;
};

}  // namespace kit
