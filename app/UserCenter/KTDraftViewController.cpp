/*
 * Shows the drafts in a table and handles resending and deleting them. Loading builds the views
 * first, then wraps what the provider returns in shared models, which the table callbacks read by
 * row. Resending finds its row through the button's tag. Deleting runs from long press to action
 * sheet to confirmation alert, and the pressed model is held across those steps. The model list is
 * what the table counts, so the two must change together.
 */
#include "UserCenter/KTDraftViewController.h"

#include "Common/KTCommonResources.h"
#include "Common/KTDisplayAlert.h"
#include "Common/KTNavigator.h"
#include "Common/KTOwnedViews.h"
#include "Common/KTPushScreen.h"
#include "Common/KTStyle.h"
#include "UserCenter/KTDraftCell.h"
#include "kit/core/Files.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/ScrollView.h"

namespace {

constexpr int kKTAlertViewTagWithEmptyContent = 8010;
constexpr int kResendFailedTag = 8020;

constexpr qsizetype kMaxDraftLength = 200;

}  // namespace

KTDraftViewController::KTDraftViewController(QObject* parent) : KTViewController(parent) {}

KTDraftViewController::~KTDraftViewController()
{
    // backgroundview() creates the scroll view without a parent, and only initSubviews adds it to
    // view(), so the destructor covers the case where it was never added.
    KTDeleteUnparented(m_backgroundview);
}

void KTDraftViewController::viewDidLoad()
{
    KTViewController::viewDidLoad();
    initSubviews();
    getCacheData();
}

void KTDraftViewController::initSubviews()
{
    setTitle(QStringLiteral("草稿箱"));
    // getCacheData appends, so the list has to start empty or the drafts would show twice.
    m_modelArray.clear();
    setLeftButtonItem();
    view()->addSubview(backgroundview());
    backgroundview()->addSubview(tableView());
}

void KTDraftViewController::setLeftButtonItem()
{
    KTCommonResources::load();
    navigationItem()->setLeftBarButtonItem(new kit::BarButtonItem(
        kit::Image::named(QStringLiteral("LeftNavigationBar")), kit::BarButtonItem::StylePlain, this,
        &KTDraftViewController::onclickLeftButtonItem));
}

void KTDraftViewController::onclickLeftButtonItem()
{
    if (kit::NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void KTDraftViewController::getCacheData()
{
    // Calling an empty std::function would throw, so without a provider the table simply keeps no
    // rows.
    if (!m_provider)
        return;
    for (const QJsonObject& draft : m_provider())
        m_modelArray.append(std::make_shared<KTDraftDataModel>(draft));
    tableView()->reloadData();
}

kit::ScrollView* KTDraftViewController::backgroundview()
{
    // Created on first use; as a QPointer turns null when its view is deleted, a later call would
    // build a new one.
    if (!m_backgroundview) {
        const QRectF bounds = view()->bounds();
        m_backgroundview =
            new kit::ScrollView(QRectF(0, 0, bounds.width(), bounds.height() - KTStyle::kTopBarsHeight));
        m_backgroundview->setBackgroundColor(kit::Color::clear());
    }
    return m_backgroundview;
}

kit::TableView* KTDraftViewController::tableView()
{
    if (!m_tableView) {
        // The frame comes from backgroundview(), which creates the scroll view if it does not
        // exist yet.
        m_tableView = new kit::TableView(backgroundview()->bounds(), kit::TableView::Plain);
        m_tableView->setDelegate(this);
        m_tableView->setDataSource(this);
        m_tableView->setBackgroundColor(kit::Color::clear());
        m_tableView->setTableFooterView(new kit::View(QRectF()));
        auto* press = new kit::LongPressGestureRecognizer;
        press->addTarget(this, &KTDraftViewController::handleLongPressTableCell);
        kit::addGestureRecognizer(m_tableView, press);
    }
    return m_tableView;
}

// --- rows -------------------------------------------------------------------------------

double KTDraftViewController::heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= m_modelArray.size())
        return 0;
    return m_modelArray.at(indexPath.row)->cellHeight();
}

kit::TableViewCell* KTDraftViewController::cellForRowAtIndexPath(kit::TableView* table,
                                                                 const kit::IndexPath& indexPath)
{
    const QString identifier = QStringLiteral("identifier");
    // The cast gives null both when no cell is waiting for reuse and when it is of another class;
    // either way a new one is made.
    auto* cell = qobject_cast<KTDraftCell*>(table->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new KTDraftCell(kit::TableViewCell::StyleDefault, identifier);
        // Once per cell: the button's tag says which row it stands in now.
        cell->resendButton()->addTarget(this, &KTDraftViewController::onclickResentMessage,
                                        kit::ControlEventTouchUpInside);
    }
    // Row 2 gets 16543 + 2 = 16545, and onclickResentMessage subtracts the same start to get 2
    // back.
    cell->resendButton()->setTag(kResendButtonTagStart + indexPath.row);
    if (indexPath.row >= 0 && indexPath.row < m_modelArray.size()) {
        const KTDraftDataModel& draft = *m_modelArray.at(indexPath.row);
        // Photo names are looked up in the temporary folder; an empty path leaves the photo blank.
        cell->setPicterButtonHeith(draft.picterButtonHeight(), draft.textFieldHeight(), draft.addTime(),
                                   draft.content(), draft.unsendCause(), draft.photoPath(kit::Files::tmp()));
    }
    return cell;
}

void KTDraftViewController::didSelectRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath)
{
    table->deselectRowAtIndexPath(indexPath, true);
    kit::ViewController* composer = KTNavigator::shared().composer({});
    KTPushScreen(this, composer);
}

// --- resend -----------------------------------------------------------------------------

void KTDraftViewController::onclickResentMessage(kit::Button* button)
{
    // Remembered so that an alert tagged kResendFailedTag can try the same row again.
    m_resentButtonTag = button->tag() - kResendButtonTagStart;
    onClickRightButtonItemWithButtonTag(m_resentButtonTag);
}

void KTDraftViewController::showCheckDialog(const QString& content, KTAlertViewDelegate* delegate, int tag)
{
    KTAlertWithTitle_Message_OneButon(QStringLiteral("温馨提示"), content, QStringLiteral("我知道了"),
                                      delegate, tag);
}

void KTDraftViewController::onClickRightButtonItemWithButtonTag(int row)
{
    // Also catches the initial m_resentButtonTag of -1 and a remembered row that lies past the end
    // after a deletion.
    if (row < 0 || row >= m_modelArray.size())
        return;
    const QString text = m_modelArray.at(row)->content();
    // size() counts UTF-16 units, so 200 pass and 201 are refused, and an emoji outside the basic
    // plane counts as two.
    if (text.size() > kMaxDraftLength) {
        showCheckDialog(QStringLiteral("发布内容不得超过200个汉字！"), this, 0);
        return;
    }
    // True for null as well, so a draft without "content" gets this dialog; text of blanks alone
    // passes.
    if (text.isEmpty()) {
        showCheckDialog(QStringLiteral("上传内容不可为空!"), this, kKTAlertViewTagWithEmptyContent);
        return;
    }
    // The text passes; nothing uploads a draft yet, so nothing starts that would wait for
    // an answer (no loading view, no activity indicator).
}

// --- delete -----------------------------------------------------------------------------

void KTDraftViewController::handleLongPressTableCell(kit::LongPressGestureRecognizer* recognizer)
{
    // A long press reports further states as the finger moves and lifts; acting on Began alone
    // opens one sheet per press.
    if (recognizer->state() != kit::GestureRecognizer::Began)
        return;
    // The point is taken in the table's own coordinates, so it still finds the right row when
    // scrolled. A press below the last row gives no path.
    const auto path = tableView()->indexPathForRowAtPoint(recognizer->locationInView(tableView()));
    if (!path || path->row < 0 || path->row >= m_modelArray.size())
        return;
    // Holds the model rather than its row number, which could change while the sheet and the alert
    // are open.
    m_pressed = m_modelArray.at(path->row);
    KTActionSheetWithOthersButtonTitles({QStringLiteral("删除帖子")}, this);
}

void KTDraftViewController::KTActionSheet_clickedButtonAtIndex(KTActionSheet*, int buttonIndex)
{
    if (buttonIndex == 1)
        KTAlertWithTitleMessageTwoButtonDelegateTag(
            QStringLiteral("温馨提示"), QStringLiteral("热聊未发布,确定删除?"), QStringLiteral("不删除"),
            QStringLiteral("删除"), this, kDeleteAlertTag);
}

void KTDraftViewController::KTAlertView_withButtonIndex(KTAlertView* alertView, int buttonIndex)
{
    // The tag is read first so that nothing touches the alert after it has been removed.
    const int tag = alertView->tag();
    alertView->removeFromSuperview();
    if (tag == kResendFailedTag) {
        if (buttonIndex != 0)
            onClickRightButtonItemWithButtonTag(m_resentButtonTag);
        return;
    }
    // Every tag except kResendFailedTag reaches this test, so a new alert with a button 1 needs
    // its own branch above, or that button would delete the pressed draft. indexOf compares the
    // shared pointers by address: a draft that moved from row 3 to 2 is found at 2, and one
    // already gone gives -1, which removeAttentionWithIndex ignores.
    if (buttonIndex == 1 && m_pressed)
        removeAttentionWithIndex(int(m_modelArray.indexOf(m_pressed)));
}

void KTDraftViewController::removeAttentionWithIndex(int row)
{
    if (row < 0 || row >= m_modelArray.size())
        return;
    // The model goes first because numberOfRowsInSection reads this list: with five drafts the
    // table must count four once the row is deleted. Only this list changes; the provider is not
    // told.
    m_modelArray.removeAt(row);
    tableView()->beginUpdates();
    tableView()->deleteRowsAtIndexPaths({kit::IndexPath::indexPathForRow(row, 0)},
                                        kit::TableView::RowAnimationFade);
    tableView()->endUpdates();
}
