/*
 * Shows a screen where the user picks one of six fixed reasons or types one, and sends it as a
 * report on a post or, for report type 1, on a user. Views are built by getters on first use, so
 * setReportType can reveal the blocking row before the screen has loaded. m_selectedIndex ties the
 * table, the text field and the submit button together, and its value 6 stands for the typed
 * reason. Submitting goes through onClickRightButtonItem to reportPost or reportUser, whose
 * answers end in reported, showNotice or failed and may arrive after the screen is gone.
 */
#include "MessageBoard/KTMessageReport.h"

#include "Common/KTAlertView.h"
#include "Common/KTCommonResources.h"
#include "Common/KTHotMessageInterface.h"
#include "Common/KTReply.h"
#include "Common/KTStyle.h"
#include "Common/KTUserAccountInterface.h"
#include "Common/KTUtility.h"
#include "MessageBoard/KTReportCell.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/Strings.h"
#include "kit/core/Value.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Application.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Color.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/Switch.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Toast.h"
#include "kit/ui/Window.h"

#include <QPlainTextEdit>

namespace {

// Doubles as a marker: a field holding exactly this text counts as having no typed reason, so it
// must match wherever it is set or compared.
const QString kHint = QStringLiteral("最多20个字");
const QString kCellIdentifier = QStringLiteral("reportTableCell");
// One past the last fixed reason: rows 0 to 5 come from reportInfo, so adding a reason there means
// moving this value too.
constexpr int kOtherReasonIndex = 6;
// The most UTF-16 units a typed reason keeps.
constexpr int kMaxOtherReasonTextLenth = 20;

using KTStyle::H;
using KTStyle::W;

// The content area. Tearing a window down takes the keyboard away from the reason field
// while this area's subviews are being destroyed, so the area says when its teardown
// begins and the keyboard handlers leave it alone from then on.
class ReportContentArea : public kit::ScrollView {
public:
    ReportContentArea(const QRectF& frame, std::shared_ptr<bool> gone) : kit::ScrollView(frame), m_gone(gone)
    {
    }
    // This body runs before the base class destroys the subviews, so the flag is already true if
    // the keyboard hides during that teardown.
    ~ReportContentArea() override { *m_gone = true; }

private:
    // Shared with the screen, because the flag is read after the area itself is destroyed.
    std::shared_ptr<bool> m_gone;
};

QFont reportFont()
{
    return KTStyle::secondaryFont();
}

}  // namespace

KTMessageReport::KTMessageReport(QObject* parent) : KTViewController(parent) {}

KTMessageReport::~KTMessageReport()
{
    // The observers capture this as a plain pointer, so they must be gone before the object is.
    kit::NotificationCenter::defaultCenter().removeObserver(this);
    // Views made by their getters before the screen loaded belong to no view tree yet.
    for (QWidget* view : std::initializer_list<QWidget*>{m_footerView, m_topLabel, m_reportTable, m_viewBg})
        if (view && !view->parentWidget())
            delete view;
}

// Call this before the screen loads, because initSubViews picks the title and prompt from the type
// once. For type 1 the footer grows to two rows plus an 8-point gap and the blocking views are
// shown; their getters create them hidden, so other types need no work here.
void KTMessageReport::setReportType(unsigned type)
{
    m_reportType = type;
    if (type != 1)
        return;
    footerView()->setFrame(QRectF(0, 0, W(), 2 * kKTReportCellHeight + 8));
    shieldingSpace()->setHidden(false);
    shieldingUser()->setHidden(false);
    shieldingSwitch()->setHidden(false);
}

void KTMessageReport::viewDidLoad()
{
    KTViewController::viewDidLoad();
    setNavigationBar();
    initSubViews();
    // No fixed reason is ticked at first, as the table has no row 6. Submitting right away is
    // refused because the field still holds the hint.
    m_selectedIndex = kOtherReasonIndex;

    auto& center = kit::NotificationCenter::defaultCenter();
    center.addObserver(this, kit::UIKeyboardWillShowNotification,
                       [this](const kit::Notification& n) { keyboardWillShow(n); });
    center.addObserver(this, kit::UIKeyboardWillHideNotification,
                       [this](const kit::Notification& n) { keyboardWillHide(n); });
    // Passing otherText() limits this observer to changes in that one field.
    center.addObserver(
        this, kit::UITextViewTextDidChangeNotification,
        [this](const kit::Notification& n) { textViewEditChanged(n); }, otherText());
}

void KTMessageReport::setNavigationBar()
{
    KTCommonResources::load();
    navigationItem()->setLeftBarButtonItem(new kit::BarButtonItem(
        kit::Image::named(QStringLiteral("LeftNavigationBar")), kit::BarButtonItem::StylePlain, this,
        &KTMessageReport::onClickLeftButtonItem));
    navigationItem()->setRightBarButtonItem(new kit::BarButtonItem(QStringLiteral("提交"),
                                                                   kit::BarButtonItem::StylePlain, this,
                                                                   &KTMessageReport::onClickRightButtonItem));
}

void KTMessageReport::initSubViews()
{
    view()->addSubview(viewBg());
    viewBg()->addSubview(reportTable());
    footerView()->addSubview(otherReason());
    footerView()->addSubview(otherText());
    footerView()->addSubview(shieldingSpace());
    footerView()->addSubview(shieldingUser());
    footerView()->addSubview(shieldingSwitch());
    reportTable()->setTableHeaderView(topLabel());
    reportTable()->setTableFooterView(footerView());

    const bool user = m_reportType == 1;
    setTitle(user ? QStringLiteral("举报用户") : QStringLiteral("举报"));
    topLabel()->setText(user ? QStringLiteral("  请告诉我们你举报该用户的理由")
                             : QStringLiteral("  请告诉我们你举报该帖子的理由"));
}

void KTMessageReport::onClickLeftButtonItem()
{
    if (kit::NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

// --- views, made on first use

kit::ScrollView* KTMessageReport::viewBg()
{
    if (!m_viewBg) {
        m_viewBgGone = std::make_shared<bool>(false);
        m_viewBg = new ReportContentArea(QRectF(0, 0, W(), H() - KTStyle::kTopBarsHeight), m_viewBgGone);
        m_viewBg->setBackgroundColor(kit::Color::groupTableViewBackground());
    }
    return m_viewBg;
}

kit::Label* KTMessageReport::topLabel()
{
    if (!m_topLabel) {
        m_topLabel = new kit::Label(QRectF(0, 0, W(), 35));
        m_topLabel->setBackgroundColor(kit::Color::groupTableViewBackground());
        m_topLabel->setTextAlignment(kit::TextAlignment::Left);
        m_topLabel->setFont(reportFont());
        m_topLabel->setTextColor(kit::Color::lightGray());
    }
    return m_topLabel;
}

kit::TableView* KTMessageReport::reportTable()
{
    if (!m_reportTable) {
        m_reportTable =
            new kit::TableView(QRectF(0, 0, W(), H() - KTStyle::kTopBarsHeight), kit::TableView::Plain);
        m_reportTable->setBackgroundColor(kit::Color::clear());
        m_reportTable->setSeparatorStyle(kit::TableView::SeparatorNone);
        m_reportTable->setDataSource(this);
        m_reportTable->setDelegate(this);
    }
    return m_reportTable;
}

const QStringList& KTMessageReport::reportInfo()
{
    // The leading spaces indent the text in its cell; onClickRightButtonItem strips them before
    // sending.
    if (m_reportInfo.isEmpty())
        m_reportInfo = QStringList{QStringLiteral("  垃圾广告"),
                                   QStringLiteral("  色情、骚扰"),
                                   QStringLiteral("  诽谤谩骂"),
                                   QStringLiteral("  血腥暴力"),
                                   QStringLiteral("  欺诈(酒托、话费托等骗钱行为)"),
                                   QStringLiteral("  违法行为(涉毒、违禁品等)")};
    return m_reportInfo;
}

kit::View* KTMessageReport::footerView()
{
    if (!m_footerView) {
        m_footerView = new kit::View(QRectF(0, 0, W(), kKTReportCellHeight));
        m_footerView->setBackgroundColor(kit::Color::whiteColor());
    }
    return m_footerView;
}

kit::Label* KTMessageReport::otherReason()
{
    if (!m_otherReason) {
        const QString text = QStringLiteral("  其它理由:");
        // The label is made as wide as its text, so that otherText can start right after it.
        const double w = KTUtility::singleLineWidthWithString(text, reportFont(), W());
        m_otherReason = new kit::Label(QRectF(0, 0, w, kKTReportCellHeight), footerView());
        m_otherReason->setBackgroundColor(kit::Color::whiteColor());
        m_otherReason->setTextAlignment(kit::TextAlignment::Left);
        m_otherReason->setFont(reportFont());
        m_otherReason->setTextColor(kit::Color::darkGray());
        m_otherReason->setText(text);
    }
    return m_otherReason;
}

kit::TextView* KTMessageReport::otherText()
{
    if (!m_otherText) {
        const double left = otherReason()->frame().right();
        // Starts 5 points after the label and ends 15 before the right edge: with W() at 320 and
        // the label ending at 80, x is 85 and the width 220, reaching 305.
        m_otherText = new kit::TextView(QRectF(left + 5, 5, W() - left - 20, 35), footerView());
        m_otherText->setBackgroundColor(kit::Color::clear());
        m_otherText->setTextAlignment(kit::TextAlignment::Left);
        m_otherText->setFont(reportFont());
        m_otherText->setText(kHint);
        m_otherText->setTextColor(kit::Color::lightGray());
        m_otherText->setTintColor(KTStyle::green());
        m_otherText->setDelegate(this);
        // Only a tap starts typing: focus handed on by a closing notice must not, since
        // beginning to type makes the typed reason the chosen one.
        m_otherText->editor()->setFocusPolicy(Qt::ClickFocus);
    }
    return m_otherText;
}

kit::View* KTMessageReport::shieldingSpace()
{
    if (!m_shieldingSpace) {
        m_shieldingSpace = new kit::View(QRectF(0, kKTReportCellHeight, W(), 8), footerView());
        m_shieldingSpace->setBackgroundColor(kit::Color::groupTableViewBackground());
        m_shieldingSpace->setHidden(true);
    }
    return m_shieldingSpace;
}

kit::Label* KTMessageReport::shieldingUser()
{
    if (!m_shieldingUser) {
        // The label leaves room on the right for the switch: 40 points at width 320, scaled with
        // the screen, so at 375 the gap is 46.875 and the label 328.125 wide.
        m_shieldingUser =
            new kit::Label(QRectF(0, 53, W() - 40 * W() / 320, kKTReportCellHeight), footerView());
        m_shieldingUser->setBackgroundColor(kit::Color::clear());
        m_shieldingUser->setFont(reportFont());
        m_shieldingUser->setTextColor(kit::Color::darkGray());
        m_shieldingUser->setText(QStringLiteral("  同时拉黑TA"));
        m_shieldingUser->setHidden(true);
    }
    return m_shieldingUser;
}

kit::Switch* KTMessageReport::shieldingSwitch()
{
    if (!m_shieldingSwitch) {
        const QSizeF size = kit::Switch::kSize;
        // Right-aligned with a 10-point margin and centred in the row that starts at 53, the same
        // top as shieldingUser's label.
        m_shieldingSwitch =
            new kit::Switch(QRectF(W() - size.width() - 10, 53 + (kKTReportCellHeight - size.height()) / 2,
                                   size.width(), size.height()),
                            footerView());
        m_shieldingSwitch->setOnTintColor(KTStyle::green());
        // On from the start, so a user report also asks for blocking unless the user turns it off;
        // reportUser sends 1 or 0 from it.
        m_shieldingSwitch->setOn(true);
        m_shieldingSwitch->setHidden(true);
    }
    return m_shieldingSwitch;
}

// --- table

int KTMessageReport::numberOfRowsInSection(kit::TableView*, int)
{
    return int(reportInfo().size());
}

kit::TableViewCell* KTMessageReport::cellForRowAtIndexPath(kit::TableView* table,
                                                           const kit::IndexPath& indexPath)
{
    auto* cell = qobject_cast<KTReportCell*>(table->dequeueReusableCell(kCellIdentifier));
    if (!cell)
        cell = new KTReportCell(kit::TableViewCell::StyleDefault, kCellIdentifier);
    const int row = indexPath.row;
    cell->reportTitle()->setText(row >= 0 && row < reportInfo().size() ? reportInfo().at(row) : QString());
    // Set on each call because a reused cell keeps the tick of the row it last showed. With the
    // typed reason chosen the index is 6, which no row matches.
    cell->selectedImage()->setHidden(row != m_selectedIndex);
    return cell;
}

double KTMessageReport::heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&)
{
    return kKTReportCellHeight;
}

void KTMessageReport::didSelectRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath)
{
    table->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= reportInfo().size())
        return;
    m_selectedIndex = indexPath.row;
    // A fixed reason replaces whatever was typed.
    otherText()->setText(kHint);
    otherText()->setTextColor(kit::Color::lightGray());
    view()->endEditing(true);
    table->reloadData();
}

// --- typed reason

void KTMessageReport::textViewDidBeginEditing(kit::TextView* textView)
{
    // Text other than the hint means the typed reason is already selected, because choosing a
    // fixed row puts the hint back. Editing can then resume without clearing what was typed.
    if (textView->text() != kHint)
        return;
    textView->setTextColor(KTStyle::green());
    textView->setText(QString());
    m_selectedIndex = kOtherReasonIndex;
    reportTable()->reloadData();
}

bool KTMessageReport::shouldChangeTextInRange(kit::TextView*, kit::TextRange, const QString& text)
{
    // Return does not break the line; the keyboard stays up.
    return text != QLatin1String("\n");
}

void KTMessageReport::textViewEditChanged(const kit::Notification&)
{
    kit::TextView* textView = otherText();
    // A Chinese composition may run past the limit; the text is cut once it ends.
    if (kit::primaryInputLanguage() == QLatin1String("zh-Hans") && textView->hasMarkedText())
        return;
    // size() counts UTF-16 units, so 20 common Chinese characters fit, but an emoji stored as a
    // surrogate pair uses two.
    if (textView->text().size() > kMaxOtherReasonTextLenth)
        textView->setText(kit::Strings::cut(textView->text(), kMaxOtherReasonTextLenth));
}

// --- keyboard

bool KTMessageReport::contentAreaGone() const
{
    // True as well before viewBg() has made the area, so the keyboard handlers do not create it
    // themselves.
    return !m_viewBgGone || *m_viewBgGone;
}

void KTMessageReport::keyboardWillShow(const kit::Notification& notification)
{
    // d is how far the typed-reason row would sit under the keyboard: with H() 568 and a keyboard
    // of 253 it is 253 - 568 + 415 = 100, and the content moves up by 100. With H() 736 and a
    // keyboard of 271 it is -50 and nothing moves.
    const double duration = notification.userInfo.value(kit::UIKeyboardDurationKey).toDouble();
    const double keyboard = notification.userInfo.value(kit::UIKeyboardHeightKey).toDouble();
    // 415: navigation bar, prompt, six rows and the typed-reason row, plus one point.
    const double d = keyboard - H() + 415;
    if (contentAreaGone() || d <= 0)
        return;
    // The area can be destroyed before the animation runs its step, hence the guarded pointer in
    // the lambda.
    QPointer<kit::ScrollView> bg = viewBg();
    kit::animate(duration, [bg, d] {
        if (bg)
            bg->setContentOffset(QPointF(0, d));
    });
}

void KTMessageReport::keyboardWillHide(const kit::Notification& notification)
{
    const double duration = notification.userInfo.value(kit::UIKeyboardDurationKey).toDouble();
    if (contentAreaGone())
        return;
    QPointer<kit::ScrollView> bg = viewBg();
    kit::animate(duration, [bg] {
        if (bg)
            bg->setContentOffset(QPointF(0, 0));
    });
}

// --- submitting

void KTMessageReport::onClickRightButtonItem()
{
    view()->endEditing(true);
    const QString typed = otherText()->text();
    // An untouched field holds the hint and a cleared one is empty; both count as no reason. The
    // index is tested first because the field also holds the hint while a fixed reason is chosen.
    if (m_selectedIndex == kOtherReasonIndex && (typed.isEmpty() || typed == kHint)) {
        showNotice(QStringLiteral("举报内容不能为空"));
        return;
    }
    QString reason = typed;
    if (m_selectedIndex != kOtherReasonIndex) {
        if (m_selectedIndex < 0 || m_selectedIndex >= reportInfo().size())
            return;
        reason = reportInfo().at(m_selectedIndex);
        // Drops the indent, and any other plain space in the entry: "  血腥暴力" is sent as "血腥暴力".
        reason.remove(QLatin1Char(' '));
    }
    if (m_reportType == 1)
        reportUser(reason);
    else
        reportPost(reason);
}

// The answer is taken even after the user went back: the activity indicator that the
// report turned on must go off again. Only the screen's own part waits for the screen.
void KTMessageReport::reportPost(const QString& reason)
{
    setStatusBarNetworkActivity(true);
    QPointer<KTMessageReport> self = this;
    // Reasons are numbered from 1 in the request: row 0 is sent as "1", and the typed reason,
    // index 6, as "7".
    KTHotMessageInterface::shareInterface().reportWithPostID(
        m_reportID, m_reportMessageType, QString::number(m_selectedIndex + 1), reason,
        [self](const QJsonValue& reply) {
            setStatusBarNetworkActivity(false);
            if (!self || !reply.isObject())
                return;
            const KTReply answer = KTReply::status(reply);
            if (answer.isSuccess())
                self->reported();
            else
                self->showNotice(answer.message());
        },
        [self](const kit::HttpError&) { failed(self); }, &kit::Application::sharedApplication());
}

// Unlike a post report this sends no reason number, just the text, plus 1 or 0 for blocking the
// user. Its answer is read with KTReply::result instead of KTReply::status.
void KTMessageReport::reportUser(const QString& reason)
{
    setStatusBarNetworkActivity(true);
    QPointer<KTMessageReport> self = this;
    KTUserAccountInterface::shareKTAppInterface().reportUserPostWithUUID(
        m_userID, reason, shieldingSwitch()->isOn() ? 1 : 0,
        [self](const QJsonValue& reply) {
            setStatusBarNetworkActivity(false);
            if (!self || !reply.isObject())
                return;
            const KTReply answer = KTReply::result(reply);
            if (answer.isSuccess())
                self->reported();
            else
                self->showNotice(answer.message());
        },
        [self](const kit::HttpError&) { failed(self); }, &kit::Application::sharedApplication());
}

void KTMessageReport::reported()
{
    // The callback runs after the notice was shown, by when the screen may have been destroyed;
    // the pointer is null then.
    QPointer<KTMessageReport> self = this;
    showNotice(QStringLiteral("举报成功"), [self] {
        // Only this screen leaves: when the user already went back, the opener stays.
        if (!self)
            return;
        kit::NavigationController* nav = self->navigationController();
        if (nav && nav->topViewController() == self)
            nav->popViewControllerAnimated(true);
    });
}

// Static, with a screen that may be null, so that the indicator is switched off even when no
// screen is left to show the toast.
void KTMessageReport::failed(KTMessageReport* screen)
{
    setStatusBarNetworkActivity(false);
    if (screen)
        kit::Toast::show(screen->viewBg(), QStringLiteral("网络不太顺畅哦~"));
}

void KTMessageReport::showNotice(const QString& text, std::function<void()> then)
{
    auto* notice = new KTAlertView(viewBg()->bounds(), text, 2);
    notice->show(viewBg(), std::move(then));
}
