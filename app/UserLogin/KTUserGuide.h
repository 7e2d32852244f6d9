#pragma once

#include "kit/ui/Forward.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/View.h"
#include "kit/ui/WeakDelegate.h"

#include <QPointer>

class KTUserGuide;

// Told when the guide's "立即体验" is tapped; the delegate records the version and takes the
// guide away.
class KTUserGuideDelegate {
public:
    virtual ~KTUserGuideDelegate() = default;
    virtual void KTUserGuideDidClickExperience(KTUserGuide* guide) = 0;
};

// The first-run guide: three full-screen pictures to swipe through, a page indicator, and
// "立即体验" on the last picture. It covers the whole screen whatever frame it is given.
class KTUserGuide : public kit::View, public kit::ScrollViewDelegate {
    Q_OBJECT
public:
    explicit KTUserGuide(QWidget* parent = nullptr);
    explicit KTUserGuide(const QRectF& frame, QWidget* parent = nullptr);

    // Due on a fresh installation and after every update: until it is finished on the
    // running version, which recordFinished() notes in the user defaults.
    static bool isDue();
    static void recordFinished();

    KTUserGuideDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(KTUserGuideDelegate* delegate) { m_delegate = delegate; }

    kit::ScrollView* guideScrollView();
    kit::Button* guideButton();
    kit::PageControl* pageControl();

    void addsubViews();
    // Puts the guide over everything on the application's last window.
    void show();
    void onClickExperience();
    void scrollViewDidScroll(kit::ScrollView* scrollView) override;

private:
    kit::WeakDelegate<KTUserGuideDelegate> m_delegate;
    QPointer<kit::ScrollView> m_guideScrollView;
    QPointer<kit::Button> m_guideButton;
    QPointer<kit::PageControl> m_pageControl;
};
