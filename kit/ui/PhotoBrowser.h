#pragma once

#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/WeakDelegate.h"

#include <QList>
#include <QPointer>
#include <QUrl>
#include <memory>

// A full-screen photo browser: pages of photos that the delegate hands out one by one,
// swiped sideways or stepped with the arrows, with the position ("2 / 5") as the title
// and a "完成" button that dismisses it when it is presented. A tap on a photo hides or
// shows the bars unless the controls are always shown.
namespace kit {

class ImageView;
class PhotoBrowser;

// One photo: a picture at hand, a web address, or a local file.
class BrowserPhoto {
public:
    static std::shared_ptr<BrowserPhoto> photoWithImage(const Image& image);
    // http and https addresses load through the image cache; a file address reads the file.
    static std::shared_ptr<BrowserPhoto> photoWithURL(const QUrl& url);
    static std::shared_ptr<BrowserPhoto> photoWithFilePath(const QString& path);

    Image image() const { return m_image; }
    QUrl url() const { return m_url; }

private:
    Image m_image;
    QUrl m_url;
};

using BrowserPhotoPtr = std::shared_ptr<BrowserPhoto>;

class PhotoBrowserDelegate {
public:
    virtual ~PhotoBrowserDelegate() = default;
    virtual int numberOfPhotosInPhotoBrowser(PhotoBrowser* browser) = 0;
    // Nothing for an index past the end.
    virtual BrowserPhotoPtr photoBrowser(PhotoBrowser* browser, int index) = 0;
};

class PhotoBrowser : public ViewController, public ScrollViewDelegate {
    Q_OBJECT
public:
    explicit PhotoBrowser(PhotoBrowserDelegate* delegate, QObject* parent = nullptr);
    ~PhotoBrowser() override;
    QString className() const override { return QStringLiteral("MWPhotoBrowser"); }

    PhotoBrowserDelegate* delegate() const { return m_delegate.get(); }

    // Options. The action button, the selection buttons and the grid are kept as asked
    // but not drawn: nothing offers sharing, choosing or a grid yet.
    bool displayActionButton() const { return m_displayActionButton; }
    void setDisplayActionButton(bool on) { m_displayActionButton = on; }
    bool displayNavArrows() const { return m_displayNavArrows; }
    void setDisplayNavArrows(bool on);
    bool displaySelectionButtons() const { return m_displaySelectionButtons; }
    void setDisplaySelectionButtons(bool on) { m_displaySelectionButtons = on; }
    bool alwaysShowControls() const { return m_alwaysShowControls; }
    void setAlwaysShowControls(bool on);
    // A photo whose shape is close to the screen's fills it (cropped a little); any other
    // shows whole either way.
    bool zoomPhotosToFill() const { return m_zoomPhotosToFill; }
    void setZoomPhotosToFill(bool on);
    bool enableGrid() const { return m_enableGrid; }
    void setEnableGrid(bool on) { m_enableGrid = on; }
    bool startOnGrid() const { return m_startOnGrid; }
    void setStartOnGrid(bool on) { m_startOnGrid = on; }

    int currentIndex() const { return m_currentIndex; }
    // Moves to the photo at the index (kept within the photos there are).
    void setCurrentPhotoIndex(int index);
    // Asks the delegate again for the count and the photos.
    void reloadData();
    int numberOfPhotos() const { return m_count; }
    // The photo shown on the page at the index, as the delegate gave it.
    BrowserPhotoPtr photoAtIndex(int index) const { return m_photos.value(index); }

    void showNextPhoto() { setCurrentPhotoIndex(m_currentIndex + 1); }
    void showPreviousPhoto() { setCurrentPhotoIndex(m_currentIndex - 1); }
    bool areControlsHidden() const { return m_controlsHidden; }
    void toggleControls();

    ScrollView* pagingScrollView() const { return m_paging; }
    ImageView* pageImageView(int index) const;
    Button* previousButton() const { return m_previous; }
    Button* nextButton() const { return m_next; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillLayoutSubviews() override;

private:
    void scrollViewDidEndDecelerating(ScrollView* scrollView) override;
    void buildPages();
    void layoutPages();
    void fitPage(ImageView* page) const;
    void updateControls();
    void done();

    WeakDelegate<PhotoBrowserDelegate> m_delegate;
    bool m_displayActionButton = true;
    bool m_displayNavArrows = false;
    bool m_displaySelectionButtons = false;
    bool m_alwaysShowControls = false;
    bool m_zoomPhotosToFill = true;
    bool m_enableGrid = true;
    bool m_startOnGrid = false;
    int m_currentIndex = 0;
    int m_count = 0;
    bool m_controlsHidden = false;
    QList<BrowserPhotoPtr> m_photos;
    QPointer<ScrollView> m_paging;
    // Held weakly: the pages go with the view, which a window may take with it.
    QList<QPointer<ImageView>> m_pages;
    QPointer<View> m_toolbar;
    QPointer<Button> m_previous;
    QPointer<Button> m_next;
};

}  // namespace kit
