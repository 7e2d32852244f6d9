/*
 * Builds the profile editor's screen and handles leaving it. The record comes in through
 * setMyInfoModel, and viewDidLoad supplies an empty one if none was given. Views are created on
 * first use: asking for the table also builds the header and the footer. Photo slots live in a
 * working list of the screen's own, while interests are changed in the shared record; copies of
 * the old values serve the score after a save and the way back when the user gives up. One flag,
 * m_isRevesied, decides whether leaving asks first.
 */
#include "Profile/KTEditMyInfoViewController.h"

#include "Common/KTDisplayAlert.h"
#include "Common/KTOwnedViews.h"
#include "Common/KTStyle.h"
#include "Common/KTUtility.h"
#include "Profile/KTEditMyInfoInterestsButton.h"
#include "Profile/KTEditMyInfoTabelHeaderView.h"
#include "Profile/KTMyInforModel.h"
#include "Profile/KTProfileResources.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"

QStringList KTEditMyInfoViewController::slotList(const QStringList& avatars)
{
    QStringList slotEntries = avatars;
    // One photo a gives a, kong, kong, kong; an empty list gives four kong.
    while (slotEntries.size() < 4)
        slotEntries.append(QString::fromLatin1(kNull));
    return slotEntries;
}

int KTEditMyInfoViewController::judeHowManyUnNull(const QStringList& slotEntries)
{
    // Counts the empty entries, whatever the name suggests: a, kong, kong, kong gives 3, the value
    // at which deleteIconWithButtonIndex refuses.
    return int(slotEntries.count(QString::fromLatin1(kNull)));
}

KTEditMyInfoViewController::KTEditMyInfoViewController(QObject* parent)
    : KTViewController(parent), m_fieldRows(new KTProfileFieldRows(this))
{
    KTProfileResources::load();
}

KTEditMyInfoViewController::~KTEditMyInfoViewController()
{
    // The accessors create these views without handing them a parent, so one that never entered
    // another view has no other owner.
    KTDeleteUnparented(m_tableViewFootView, m_editMyInfoHeaderView, m_backgroundView);
}

void KTEditMyInfoViewController::setMyInfoModel(const std::shared_ptr<KTMyInforModel>& model)
{
    // A null model becomes an empty record, so that later code can dereference m_myInfoModel. The
    // working list is padded to four; the old lists stay unpadded for comparison.
    m_myInfoModel = model ? model : std::make_shared<KTMyInforModel>();
    m_iconArray = slotList(m_myInfoModel->avatars());
    m_oldInterestArray = m_myInfoModel->interests;
    m_oldIconsArray = m_myInfoModel->avatars();
    m_fieldRows->setRecord(m_myInfoModel);
}

// ---------------------------------------------------------------------------------------
// Building the screen

void KTEditMyInfoViewController::viewDidLoad()
{
    KTViewController::viewDidLoad();
    if (!m_myInfoModel)
        setMyInfoModel(nullptr);
    initSubViwes();
}

void KTEditMyInfoViewController::initSubViwes()
{
    setTitle(QStringLiteral("编辑信息"));
    setNavigationBarItem();
    getInterestList();
    view()->addSubview(backgroundView());
    backgroundView()->addSubview(editMyInfoTableView());
    // Shows the interests stored earlier; the reply to getInterestList replaces them when it
    // brings a list.
    tableViewFootView()->setInterestsArray(KTMyInfoInterestsView::offeredInterests(
        KTUtility::getUserDefaults(QString::fromLatin1(kUserInterests))));
}

void KTEditMyInfoViewController::setNavigationBarItem()
{
    navigationItem()->setLeftBarButtonItem(new kit::BarButtonItem(
        kit::Image::named(QStringLiteral("LeftNavigationBar")), kit::BarButtonItem::StylePlain, this,
        &KTEditMyInfoViewController::onClickLeftButtonItem));
    navigationItem()->setRightBarButtonItem(new kit::BarButtonItem(QStringLiteral("保存"),
                                                                   kit::BarButtonItem::StylePlain, this,
                                                                   &KTEditMyInfoViewController::saveMyInfo));
}

kit::View* KTEditMyInfoViewController::backgroundView()
{
    // The QPointer turns null if the view is destroyed elsewhere, so the next call builds a fresh
    // one.
    if (!m_backgroundView) {
        m_backgroundView = new kit::View(QRectF(0, 0, KTStyle::W(), KTStyle::H() - 64));
        m_backgroundView->setBackgroundColor(kit::Color::groupTableViewBackground());
    }
    return m_backgroundView;
}

kit::TableView* KTEditMyInfoViewController::editMyInfoTableView()
{
    if (!m_editMyInfoTableView) {
        m_editMyInfoTableView = new kit::TableView(backgroundView()->bounds(), kit::TableView::Plain);
        m_editMyInfoTableView->setBackgroundColor(kit::Color::clear());
        m_editMyInfoTableView->setShowsVerticalScrollIndicator(false);
        m_editMyInfoTableView->setDataSource(m_fieldRows);
        m_editMyInfoTableView->setDelegate(m_fieldRows);
        m_editMyInfoTableView->setTableHeaderView(editMyInfoHeaderView());
        m_editMyInfoTableView->setTableFooterView(tableViewFootView());
    }
    return m_editMyInfoTableView;
}

KTEditMyInfoTabelHeaderView* KTEditMyInfoViewController::editMyInfoHeaderView()
{
    if (!m_editMyInfoHeaderView) {
        const double w = KTStyle::W();
        // Keeps the ratio of 320 to 235: a w of 640 gives a height of 470.
        m_editMyInfoHeaderView = new KTEditMyInfoTabelHeaderView(QRectF(0, 0, w, w / 320 * 235));
        const QList<kit::Button*>& buttons = m_editMyInfoHeaderView->iconButtonArray();
        for (int i = 0; i < buttons.size(); ++i) {
            // onclickIconButton subtracts the same base to get the slot back, so the tags must
            // follow the button order.
            buttons[i]->setTag(kIconButtonTag + i);
            buttons[i]->addTarget(this, &KTEditMyInfoViewController::onclickIconButton,
                                  kit::ControlEventTouchUpInside);
        }
        m_editMyInfoHeaderView->voluationToIconButtonWith(m_myInfoModel ? m_myInfoModel->avatars()
                                                                        : QStringList());
    }
    return m_editMyInfoHeaderView;
}

KTMyInfoInterestsView* KTEditMyInfoViewController::tableViewFootView()
{
    if (!m_tableViewFootView) {
        m_tableViewFootView = new KTMyInfoInterestsView(QRectF(), 1);
        m_tableViewFootView->setMyInterestsArray(m_myInfoModel ? m_myInfoModel->interests : QStringList());
        m_tableViewFootView->changeInterestButton()->addTarget(
            this, &KTEditMyInfoViewController::getInterestList, kit::ControlEventTouchUpInside);
        // Set after the first fill, so filling the footer with the record's interests cannot call
        // backCellMyInterestsArrayWith and mark the screen as changed.
        m_tableViewFootView->setDelegate(this);
    }
    return m_tableViewFootView;
}

// ---------------------------------------------------------------------------------------
// Leaving

void KTEditMyInfoViewController::pop()
{
    if (kit::NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void KTEditMyInfoViewController::onClickLeftButtonItem()
{
    // With nothing pending the record is handed back before the screen goes, as in saveMyInfo.
    if (!m_isRevesied) {
        if (m_myInfoBlcok)
            m_myInfoBlcok(m_myInfoModel);
        pop();
        return;
    }
    KTAlertWithTitleMessageTwoButtonDelegateTag(
        QStringLiteral("提示"), QStringLiteral("是否放弃保存编辑信息?"), QStringLiteral("取消"),
        QStringLiteral("放弃"), this, kKTAlertViewTag);
}

void KTEditMyInfoViewController::KTAlertView_withButtonIndex(KTAlertView* alertView, int buttonIndex)
{
    alertView->removeFromSuperview();
    // The box goes away for either answer; the screen is left only for button 1 on the box with
    // this screen's tag.
    if (buttonIndex != 1 || alertView->tag() != kKTAlertViewTag)
        return;
    // The photos were never put into the record; field edits already saved stay.
    m_myInfoModel->interests = m_oldInterestArray;
    pop();
}
