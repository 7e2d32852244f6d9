#pragma once

#include "Common/KTViewController.h"
#include "kit/ui/Image.h"
#include "kit/ui/ScrollView.h"

#include <QList>
#include <QPointer>
#include <functional>
#include <memory>

class KTBrowseImage;

// The composer's photo preview ("图片预览"): the chosen photos one a page, zoomable, with a
// delete item. It works on the composer's own list, so a deletion changes that list at
// once; the composer's slots catch up through the block when the preview is left, or when
// its last photo is deleted.
class KTBrowsePhotos : public KTViewController, public kit::ScrollViewDelegate {
    Q_OBJECT
public:
    using PhotoList = std::shared_ptr<QList<kit::Image>>;

    explicit KTBrowsePhotos(QObject* parent = nullptr);
    ~KTBrowsePhotos() override;

    const PhotoList& photoImages() const { return m_photoImages; }
    // Keeps the list and lays out its pages at once.
    void setPhotoImages(const PhotoList& photos);
    int photoIndex() const { return m_photoIndex; }
    // Keeps the index and scrolls to its page.
    void setPhotoIndex(int index);
    void setReturnReleasePhotoArrBlock(std::function<void(const QList<kit::Image>&)> block)
    {
        m_returnReleasePhotoArrBlock = std::move(block);
    }

    kit::ScrollView* scrollImage();
    QList<KTBrowseImage*> pages() const;
    // The page shown now, from the strip's offset.
    int currentIndex() const;

    void viewDidLoad() override;
    void designViewWithPhotoImages(const QList<kit::Image>& photos);
    void onClickLeftButtonItem();
    void onClickRightButtonItem();
    void deletePhotoImage();
    void scrollViewDidEndDecelerating(kit::ScrollView* scrollView) override;

private:
    void setNavigationBar();
    void popSelf();

    PhotoList m_photoImages = std::make_shared<QList<kit::Image>>();
    int m_photoIndex = 0;
    std::function<void(const QList<kit::Image>&)> m_returnReleasePhotoArrBlock;
    QPointer<kit::ScrollView> m_scrollImage;
};
