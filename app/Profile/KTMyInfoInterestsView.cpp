/*
 * Shows chosen interests as a grid of tags and, in choose mode, a panel of offered ones below it.
 * m_myInterests is the truth, and m_chosenTags holds one button per entry in the same order.
 * Setting the list or tapping a tag changes the list and the buttons, then ends in
 * animationButtonBackgroundView(), which lays everything out again, resizes the view and tells the
 * delegate. Offered tags are matched to chosen ones by title alone.
 */
#include "Profile/KTMyInfoInterestsView.h"

#include "Common/KTAlertView.h"
#include "Common/KTStyle.h"
#include "Profile/KTEditMyInfoInterestsButton.h"
#include "kit/core/Value.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"

#include <QJsonArray>
#include <cmath>

namespace {

// Serves as the limit for chosen interests, as the required size of a batch and as the grid index
// right after the offered tags, where the change button goes.
constexpr int kMaxInterests = 12;

using KTStyle::W;

// Width of the chosen area and the offered panel.
double areaWidth()
{
    // The area starts at x = 60, right of the row's label; the scaled 30 stays free at its right.
    return W() - 60 - 30 * kit::Screen::s();
}

double rowsFor(qsizetype count)
{
    // Rounds up to rows of four and keeps one row for an empty list, where the hint stands: 0
    // gives 1, 4 gives 1, 5 gives 2, 12 gives 3.
    return qMax<qsizetype>(1, (count + 3) / 4);
}

constexpr double kBandHeight = 40;
constexpr double kInterestRowHeight = 45;
constexpr double kPanelHeight = 180;

}  // namespace

KTMyInfoInterestsView::KTMyInfoInterestsView(const QRectF& frame, int style, QWidget* parent)
    : kit::View(frame, parent), m_style(style)
{
    setBackgroundColor(kit::Color::whiteColor());
    const double w = W();

    m_interestBackgroundView = new kit::View(QRectF(0, 0, w, kBandHeight), this);
    m_interestBackgroundView->setBackgroundColor(kit::Color::groupTableViewBackground());
    addSubview(m_interestBackgroundView);
    m_interestLoveLabel =
        new kit::Label(QRectF(10, 40.0 / 3, w / 2 - 10, 80.0 / 3), m_interestBackgroundView);
    m_interestLoveLabel->setText(QStringLiteral("兴趣爱好"));
    m_interestLoveLabel->setTextColor(kit::Color::gray());
    m_interestBackgroundView->addSubview(m_interestLoveLabel);

    m_interestLable = new kit::Label(QRectF(10, kBandHeight, 50, kInterestRowHeight), this);
    m_interestLable->setText(QStringLiteral("兴趣"));
    m_interestLable->setTextColor(kit::Color::gray());
    m_interestLable->setFont(KTStyle::detailFont());
    addSubview(m_interestLable);

    m_buttonBackgroundView = new kit::View(QRectF(60, kBandHeight, areaWidth(), kInterestRowHeight), this);
    addSubview(m_buttonBackgroundView);

    // Must be set before any chosen tag is made, since makeChosenTag() attaches the tap action
    // only when touch is allowed.
    m_isAllowTouch = style != 0;
    if (m_isAllowTouch) {
        initStyleChangeInterestsSubviews();
    }
}

// Place of a tag in a grid of four columns, used for both the chosen area and the offered panel.
// Five gaps of 5 take up the 25. With an area 225 wide a tag is 50 wide, and index 5 falls in
// column 1, row 1, at x = 60, y = 45.
QRectF KTMyInfoInterestsView::gridFrame(int index)
{
    const double t = (areaWidth() - 25) / 4;
    const int column = index % 4;
    const int row = index / 4;
    return QRectF(5 + column * (t + 5), 5 + row * 40, t, 35);
}

// Adds the heading band, the tag rows, the 1 point line and, in choose mode, the panel. Five
// chosen in style 1 give 40 + 90 + 1 + 180 = 311; none in style 0 give 40 + 45 + 1 = 86.
double KTMyInfoInterestsView::heightForCount(qsizetype count, int style)
{
    return kBandHeight + rowsFor(count) * kInterestRowHeight + 1 + (style == 1 ? kPanelHeight : 0);
}

void KTMyInfoInterestsView::initStyleChangeInterestsSubviews()
{
    const QRectF area = m_buttonBackgroundView->frame();
    m_lineView = new kit::View(QRectF(60, area.bottom(), area.width(), 1), this);
    m_lineView->setBackgroundColor(KTStyle::interestLine());
    addSubview(m_lineView);
    m_changeInterestView = new kit::View(QRectF(60, area.bottom() + 1, area.width(), kPanelHeight), this);
    addSubview(m_changeInterestView);
    // The tags start without titles and ignore taps until setInterestsArray() names them.
    for (int i = 0; i < kMaxInterests; ++i) {
        auto* tag = new KTEditMyInfoInterestsButton(gridFrame(i), m_changeInterestView);
        tag->setButtonStyle(KTEditMyInfoInterestsButton::Offered);
        tag->addAction(
            this, [this, tag](kit::Control*) { onclickSelecteOrDiselect(tag); },
            kit::ControlEventTouchUpInside);
        m_changeInterestView->addSubview(tag);
        m_offeredTags.append(tag);
    }
    changeInterestButton();
}

// Made on first use and then reused. In show mode there is no panel to hold it, so the result is
// null and callers must check. Index 12 puts it first in the fourth row, at y = 125.
KTEditMyInfoInterestsButton* KTMyInfoInterestsView::changeInterestButton()
{
    if (!m_changeInterestButton && m_changeInterestView) {
        m_changeInterestButton =
            new KTEditMyInfoInterestsButton(gridFrame(kMaxInterests), m_changeInterestView);
        m_changeInterestButton->setTitle(QStringLiteral("换一批"));
        m_changeInterestButton->setButtonStyle(KTEditMyInfoInterestsButton::ChangeBatch);
        m_changeInterestView->addSubview(m_changeInterestButton);
    }
    return m_changeInterestButton;
}

kit::Label* KTMyInfoInterestsView::noInterestLabel()
{
    if (!m_noInterestLabel) {
        // Takes the size the chosen area has at this moment, so the area should be laid out first.
        m_noInterestLabel = new kit::Label(m_buttonBackgroundView->bounds(), m_buttonBackgroundView);
        m_noInterestLabel->setFont(KTStyle::secondaryFont());
        m_noInterestLabel->hide();
    }
    return m_noInterestLabel;
}

// Replaces the chosen list. The delegate is told of this change too, so it must not call this
// setter from its callback, or the two would call each other endlessly. Offered tags are not
// restyled here: set the batch after the chosen list so that its marks fit.
void KTMyInfoInterestsView::setMyInterestsArray(const QStringList& myInterests)
{
    m_myInterests = myInterests;
    const double rows = rowsFor(m_myInterests.size());
    m_buttonBackgroundView->setFrame(QRectF(60, kBandHeight, areaWidth(), rows * kInterestRowHeight));
    setFrame(QRectF(0, 0, W(), heightForCount(m_myInterests.size(), m_style)));
    if (m_myInterests.isEmpty()) {
        // The hint text is read here, so it has to be set before an empty list is passed.
        noInterestLabel()->setText(m_noInterestText);
        m_buttonBackgroundView->addSubview(noInterestLabel());
        noInterestLabel()->show();
        m_isShow = true;
    } else if (m_noInterestLabel) {
        m_noInterestLabel->hide();
    }
    // The button count is matched first, because the layout step gives frames and titles to the
    // buttons that exist.
    changeInterestButtonNumbersWithNewArray();
    animationButtonBackgroundView();
}

KTEditMyInfoInterestsButton* KTMyInfoInterestsView::makeChosenTag(const QString& title)
{
    auto* tag = new KTEditMyInfoInterestsButton(QRectF(), m_buttonBackgroundView);
    tag->setButtonStyle(KTEditMyInfoInterestsButton::Chosen);
    tag->setTitle(title);
    if (m_isAllowTouch) {
        tag->addAction(
            this, [this, tag](kit::Control*) { deleteBlueStyleButton(tag); }, kit::ControlEventTouchUpInside);
    }
    m_buttonBackgroundView->addSubview(tag);
    tag->show();
    m_chosenTags.append(tag);
    return tag;
}

// Keeps the buttons already there and adds or drops just the difference at the end. Which title a
// button bears does not matter here, as the layout step writes them all again.
void KTMyInfoInterestsView::changeInterestButtonNumbersWithNewArray()
{
    while (m_chosenTags.size() < m_myInterests.size()) {
        makeChosenTag(QString());
    }
    while (m_chosenTags.size() > m_myInterests.size()) {
        auto* tag = m_chosenTags.takeLast();
        tag->removeFromSuperview();
        tag->deleteLater();
    }
}

// Brings the view in line with m_myInterests. The chosen area grows with its rows, and the line
// and panel move to stay below it, so the order from area to line to panel matters.
void KTMyInfoInterestsView::animationButtonBackgroundView()
{
    const double rows = rowsFor(m_myInterests.size());
    const double width = areaWidth();
    m_buttonBackgroundView->setFrame(QRectF(60, kBandHeight, width, rows * kInterestRowHeight));
    const double bottom = m_buttonBackgroundView->frame().bottom();
    if (m_lineView) {
        m_lineView->setFrame(QRectF(60, bottom, width, 1));
    }
    if (m_changeInterestView) {
        m_changeInterestView->setFrame(QRectF(60, bottom + 1, width, kPanelHeight));
    }
    for (int i = 0; i < m_chosenTags.size(); ++i) {
        m_chosenTags[i]->setFrame(gridFrame(i));
        m_chosenTags[i]->setTitle(m_myInterests.value(i));
    }
    setFrame(QRectF(0, 0, W(), heightForCount(m_myInterests.size(), m_style)));
    // Told last, when the view already has its new height, so the delegate can lay out around it.
    if (auto* delegate = m_delegate.get()) {
        delegate->backCellMyInterestsArrayWith(m_myInterests);
    }
}

void KTMyInfoInterestsView::setInterestsArray(const QStringList& interests)
{
    m_interests = interests;
    // In show mode there are no offered tags, so the list is stored and nothing else happens.
    if (m_interests.size() != kMaxInterests || m_offeredTags.size() != kMaxInterests) {
        return;
    }
    for (int i = 0; i < kMaxInterests; ++i) {
        m_offeredTags[i]->setTitle(m_interests[i]);
        m_offeredTags[i]->setButtonStyle(judgeInterest(m_interests[i], m_myInterests)
                                             ? KTEditMyInfoInterestsButton::OfferedChosen
                                             : KTEditMyInfoInterestsButton::Offered);
    }
}

bool KTMyInfoInterestsView::judgeInterest(const QString& interest, const QStringList& list)
{
    return list.contains(interest);
}

// Toggles an offered tag. The tag's style tells whether it is chosen, so style and list have to
// change together on each path.
void KTMyInfoInterestsView::onclickSelecteOrDiselect(KTEditMyInfoInterestsButton* tag)
{
    const QString title = tag->titleForState(kit::ControlStateNormal);
    if (title.isEmpty()) {
        return;  // no batch applied yet
    }
    if (tag->buttonStyle() == KTEditMyInfoInterestsButton::Offered) {
        // Checked before anything changes, so a thirteenth choice leaves the tag, the list and the
        // grid as they were.
        if (m_myInterests.size() >= kMaxInterests) {
            showNotice(QStringLiteral("最多只能选择12个兴趣"));
            return;
        }
        if (m_noInterestLabel) {
            m_noInterestLabel->hide();
        }
        tag->setButtonStyle(KTEditMyInfoInterestsButton::OfferedChosen);
        // List and button are extended together to keep their indexes equal; the new button gets
        // its frame in the layout step below.
        m_myInterests.append(title);
        makeChosenTag(title);
    } else {
        tag->setButtonStyle(KTEditMyInfoInterestsButton::Offered);
        m_myInterests.removeAll(title);
        // Goes backwards because takeAt() shifts the later entries, and does not stop at the first
        // hit, since removeAll() above drops repeated names as well.
        for (int i = m_chosenTags.size() - 1; i >= 0; --i) {
            if (m_chosenTags[i]->titleForState(kit::ControlStateNormal) == title) {
                auto* chosen = m_chosenTags.takeAt(i);
                chosen->removeFromSuperview();
                chosen->deleteLater();  // may be the tag whose tap runs now
            }
        }
    }
    animationButtonBackgroundView();
}

void KTMyInfoInterestsView::deleteBlueStyleButton(KTEditMyInfoInterestsButton* tag)
{
    // A removed tag lives on until deleteLater() takes effect; a further tap on it in that time is
    // ignored here.
    if (!m_isAllowTouch || !m_chosenTags.contains(tag)) {
        return;
    }
    const QString title = tag->titleForState(kit::ControlStateNormal);
    // The interest may come from an earlier batch; then no offered tag matches and just the chosen
    // one goes.
    for (auto* offered : std::as_const(m_offeredTags)) {
        if (offered->titleForState(kit::ControlStateNormal) == title) {
            offered->setButtonStyle(KTEditMyInfoInterestsButton::Offered);
        }
    }
    m_myInterests.removeAll(title);
    m_chosenTags.removeAll(tag);
    tag->removeFromSuperview();
    tag->deleteLater();  // its own tap is running
    animationButtonBackgroundView();
}

void KTMyInfoInterestsView::initStyleDefaultSubviews()
{
    for (int i = 0; i < m_myInterests.size(); ++i) {
        makeChosenTag(m_myInterests[i])->setFrame(gridFrame(i));
    }
}

bool KTMyInfoInterestsView::showAtLeastAlertViewWithMyInterestArray(const QStringList& list)
{
    // An empty list answers false as well and shows nothing.
    if (list.size() != 1) {
        return false;
    }
    showNotice(QStringLiteral("最少要选择1个兴趣"));
    return true;
}

void KTMyInfoInterestsView::showNotice(const QString& text)
{
    // The box goes on the top-level window, because this view is just a part of the page and would
    // confine it.
    QWidget* screen = window();
    auto* box = new KTAlertView(kit::Screen::mainScreen().bounds(), text, 2);
    box->show(screen, nullptr);
}

const QStringList& KTMyInfoInterestsView::builtInInterests()
{
    // Must hold exactly kMaxInterests names, or setInterestsArray() would not apply it.
    static const QStringList list = {
        QStringLiteral("电影"), QStringLiteral("摄影"), QStringLiteral("音乐"), QStringLiteral("体育"),
        QStringLiteral("明星"), QStringLiteral("篮球"), QStringLiteral("旅行"), QStringLiteral("读书"),
        QStringLiteral("跑步"), QStringLiteral("绘画"), QStringLiteral("健身"), QStringLiteral("电视剧")};
    return list;
}

QStringList KTMyInfoInterestsView::offeredInterests(const QJsonValue& stored)
{
    // An empty array still counts as a stored batch and gives an empty list, not the built-in
    // names.
    if (!stored.isArray())
        return builtInInterests();
    QStringList offered;
    for (const QJsonValue& name : stored.toArray())
        offered.append(kit::describe(name));
    return offered;
}
