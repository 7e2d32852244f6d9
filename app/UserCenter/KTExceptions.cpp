/*
 * Lays out the service agreement as one column of labels inside a scroll view. initSubviews runs
 * once the view has loaded and stacks title, preamble and sections, each label starting where the
 * previous one ends. Text heights are measured first by maxHeightForCellWithContentText, and the
 * final bottom edge becomes the scrollable height.
 */
#include "UserCenter/KTExceptions.h"

#include "Common/KTCommonResources.h"
#include "Common/KTOwnedViews.h"
#include "Common/KTStyle.h"
#include "UserCenter/KTExceptionsTexts.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Font.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextMetrics.h"

namespace {

using KTStyle::H;
using KTStyle::s;
using KTStyle::W;

}  // namespace

KTExceptions::KTExceptions(QObject* parent) : KTViewController(parent) {}

KTExceptions::~KTExceptions()
{
    // The scroll view gets its parent only in initSubviews. If the accessor built it earlier and
    // the screen was not loaded, it has no parent to delete it.
    KTDeleteUnparented(m_backGrounView);
}

void KTExceptions::viewDidLoad()
{
    KTViewController::viewDidLoad();
    initSubviews();
}

void KTExceptions::onClickLeftButtonItem()
{
    if (kit::NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

kit::ScrollView* KTExceptions::backGrounView()
{
    if (!m_backGrounView) {
        m_backGrounView = new kit::ScrollView(QRectF(0, 0, W(), H() - KTStyle::kTopBarsHeight));
        m_backGrounView->setAlwaysBounceVertical(true);
        m_backGrounView->setAlwaysBounceHorizontal(false);
    }
    return m_backGrounView;
}

// Font and width must equal those that addLabel is given for the same text. A narrower or
// larger-set label would need more height than is measured here.
double KTExceptions::maxHeightForCellWithContentText(const QString& text)
{
    const double height = kit::TextMetrics::boundingRect(text, KTStyle::secondaryFont(), W() - 20).height();
    return height > 0 ? height : 0;
}

// Adds a label with a margin of 10 on each side and returns it, so the caller can read its bottom
// edge for the next one. Titles pass 1 line, wrapped texts pass 0.
kit::Label* KTExceptions::addLabel(double top, double height, const QFont& labelFont, const QString& text,
                                   int lines)
{
    auto* label = new kit::Label(QRectF(10, top, W() - 20, height));
    label->setFont(labelFont);
    label->setNumberOfLines(lines);
    label->setText(text);
    backGrounView()->addSubview(label);
    return label;
}

void KTExceptions::initSubviews()
{
    setTitle(QStringLiteral("服务协议"));
    KTCommonResources::load();
    navigationItem()->setLeftBarButtonItem(
        new kit::BarButtonItem(kit::Image::named(QStringLiteral("LeftNavigationBar")),
                               kit::BarButtonItem::StylePlain, this, &KTExceptions::onClickLeftButtonItem));
    view()->addSubview(backGrounView());
    m_titleLabel = addLabel(0, 50 * s(), KTStyle::headlineFont(), QStringLiteral("Olvano服务协议"), 1);
    m_titleLabel->setTextAlignment(kit::TextAlignment::Center);
    const QString preamble = KTExceptionsTexts::preamble();
    m_titleTitleLabel = addLabel(m_titleLabel->frame().bottom(), maxHeightForCellWithContentText(preamble),
                                 KTStyle::secondaryFont(), preamble, 0);
    // The running bottom edge. With s() at 1, a preamble 120 high ends at 170; the first heading
    // then fills 170 to 220, and a body 80 high ends at 300, where the next heading starts.
    double bottom = m_titleTitleLabel->frame().bottom();
    const QStringList headings = KTExceptionsTexts::headings();
    const QStringList bodies = KTExceptionsTexts::bodies();
    // The loop is driven by the headings, so there must be at least as many bodies.
    for (int n = 0; n < headings.size(); ++n) {
        kit::Label* heading = addLabel(bottom, 50 * s(), KTStyle::sectionFont(), headings.at(n), 1);
        kit::Label* body = addLabel(heading->frame().bottom(), maxHeightForCellWithContentText(bodies.at(n)),
                                    KTStyle::secondaryFont(), bodies.at(n), 0);
        m_headings.append(heading);
        m_bodies.append(body);
        bottom = body->frame().bottom();
    }
    // Set last, when bottom is the end of the final body. A content width of W() leaves nothing to
    // scroll sideways.
    backGrounView()->setContentSize(QSizeF(W(), bottom));
}
