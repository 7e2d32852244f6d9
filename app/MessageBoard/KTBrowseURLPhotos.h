#pragma once

#include "Common/KTAlertView.h"
#include "Common/KTViewController.h"
#include "kit/ui/Forward.h"
#include "kit/ui/ScrollView.h"

#include <QJsonArray>
#include <QPointer>

class KTBrowseImage;

// The full-screen viewer of remote photos: one photo a page in a horizontally paged
// strip on black, page dots near the bottom, a single tap closes it. Each photo zooms
// within limits that follow from its width in pixels. Callers set fromType, then the
// list, then the index, and push it.
class KTBrowseURLPhotos : public KTViewController,
                          public kit::ScrollViewDelegate,
                          public KTAlertViewDelegate {
    Q_OBJECT
public:
    // What the list holds: post attachments {"filepath", "width", "height"}, or addresses.
    enum FromType : unsigned { FromPostAttachments = 0, FromImageAddresses = 1 };

    KTBrowseURLPhotos();
    ~KTBrowseURLPhotos() override;

    QJsonArray photoImageUrls() const { return m_photoImageUrls; }
    // Builds every page and starts every photo's download at once.
    void setPhotoImageUrls(const QJsonArray& photos);
    int photoIndex() const { return m_photoIndex; }
    void setPhotoIndex(int index);
    unsigned fromType() const { return m_fromType; }
    void setFromType(unsigned type) { m_fromType = type; }
    bool isShowPop() const { return m_isShowPop; }

    kit::ScrollView* scrollImage();
    kit::PageControl* pageControl();
    QList<KTBrowseImage*> pages() const;

    void backToTopVC();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void KTAlertView_withButtonIndex(KTAlertView* alertView, int buttonIndex) override;
    void scrollViewDidEndDecelerating(kit::ScrollView* scrollView) override;

    static constexpr int kLoadFailureAlertTag = 8000;

private:
    void sizePage(KTBrowseImage* page, const QJsonValue& attachment) const;
    void imageLoadFinished(bool gotImage);

    QJsonArray m_photoImageUrls;
    int m_photoIndex = 0;
    unsigned m_fromType = FromPostAttachments;
    bool m_isShowPop = false;
    QPointer<kit::ScrollView> m_scrollImage;
    QPointer<kit::PageControl> m_pageControl;
    QList<QPointer<KTBrowseImage>> m_pages;
    QPointer<kit::NavigationController> m_navigation;
};
