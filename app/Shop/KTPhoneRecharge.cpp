/*
 * Runs the phone-credit screen as a chain of steps, each started by the tap or the answer before
 * it. A complete number in the field starts an amount lookup; its accepted answer fills the amount
 * grid and sets m_rechargeNumber and m_mobileRegion, which the later order reads. A tap on an
 * amount fills and shows the pay-type pop-up, whose choice places the order, and a good reply goes
 * to KTPaymentDispatch before the number enters the history. The views are made by their getters
 * at first use, so one getter may call another. Answers can arrive after the screen is gone, hence
 * the QPointer captures.
 */
#include "Shop/KTPhoneRecharge.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTApp.h"
#include "Common/KTAppInterface.h"
#include "Common/KTCommonResources.h"
#include "Common/KTDisplayAlert.h"
#include "Common/KTOwnedViews.h"
#include "Common/KTScreenFeedback.h"
#include "Common/KTStyle.h"
#include "Common/KTUtility.h"
#include "Shop/KTIndentInterface.h"
#include "Shop/KTPaymentDispatch.h"
#include "Shop/KTRechargeRecord.h"
#include "Shop/KTShopAnswers.h"
#include "kit/core/Log.h"
#include "kit/core/Value.h"
#include "kit/device/AddressBook.h"
#include "kit/ui/Application.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/Window.h"

namespace {

using KTApp::session;
using KTStyle::H;
using KTStyle::W;

constexpr int kSettingsAlertTag = 8000;

const QString kHistoryCell = QStringLiteral("historyRecord");
const QString kAccessText = QStringLiteral("请开启访问通讯录的权限。");

}  // namespace

KTPhoneRecharge::KTPhoneRecharge(QObject* parent) : KTViewController(parent) {}

KTPhoneRecharge::~KTPhoneRecharge()
{
    // The pop-up is ours whether it is up or not.
    delete m_popView;
    // backgroundView() may have been called before initSubViews gave the view a parent, and then
    // no parent would delete it.
    KTDeleteUnparented(m_backgroundView);
}

void KTPhoneRecharge::viewDidLoad()
{
    KTViewController::viewDidLoad();
    setNavigationBar();
    initSubViews();
    // Asked for last and not waited for: the screen works without the contacts, whose names only
    // go beside the history numbers.
    entryPhoneBook();
}

void KTPhoneRecharge::setNavigationBar()
{
    KTCommonResources::load();
    setTitle(QStringLiteral("话费充值"));
    navigationItem()->setLeftBarButtonItem(new kit::BarButtonItem(
        kit::Image::named(QStringLiteral("LeftNavigationBar")), kit::BarButtonItem::StylePlain, this,
        &KTPhoneRecharge::onClickLeftButtonItem));
    navigationItem()->setRightBarButtonItem(new kit::BarButtonItem(QStringLiteral("充值记录"),
                                                                   kit::BarButtonItem::StylePlain, this,
                                                                   &KTPhoneRecharge::onClickRightButtonItem));
}

void KTPhoneRecharge::onClickLeftButtonItem()
{
    if (kit::NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void KTPhoneRecharge::onClickRightButtonItem()
{
    if (kit::NavigationController* nav = navigationController())
        nav->pushViewController(new KTRechargeRecord, true);
}

// --- views ------------------------------------------------------------------------------

void KTPhoneRecharge::initSubViews()
{
    view()->addSubview(backgroundView());
    backgroundView()->addSubview(phoneText());
    backgroundView()->addSubview(amountView());
    backgroundView()->addSubview(rechargeLabel());
    // Added last, so that the list lies over the label and the amount grid when it is shown.
    backgroundView()->addSubview(historyRecord());
}

// Like the other view getters, makes its view at the first call and returns the same one
// afterwards. The QPointer member turns null if the view is deleted elsewhere, so the next call
// would make a new one instead of returning a dangling pointer.
kit::View* KTPhoneRecharge::backgroundView()
{
    if (!m_backgroundView) {
        m_backgroundView = new kit::View(QRectF(0, 0, W(), H() - KTStyle::kTopBarsHeight));
        m_backgroundView->setBackgroundColor(kit::Color::groupTableViewBackground());
        m_backgroundView->setUserInteractionEnabled(true);
    }
    return m_backgroundView;
}

kit::TextField* KTPhoneRecharge::phoneText()
{
    if (!m_phoneText) {
        m_phoneText = new kit::TextField(QRectF(0, 10, W(), 40));
        m_phoneText->setBackgroundColor(kit::Color::whiteColor());
        m_phoneText->setPlaceholder(QStringLiteral("请输入充值的手机号码"));
        m_phoneText->setClearButtonMode(kit::TextField::ViewModeAlways);
        m_phoneText->setKeyboardType(kit::TextField::KeyboardTypeNumberPad);
        // An empty view 8 wide serves as the left padding of the text.
        m_phoneText->setLeftView(new kit::View(QRectF(0, 0, 8, 40)));
        m_phoneText->setLeftViewMode(kit::TextField::ViewModeAlways);
        m_phoneText->setTintColor(KTStyle::green());
        m_phoneText->setFont(KTStyle::bodyFont());
        m_phoneText->setTextColor(kit::Color::darkGray());
        m_phoneText->setDelegate(this);
        m_phoneText->addTarget(this, &KTPhoneRecharge::textFieldDidChange, kit::ControlEventEditingChanged);
    }
    return m_phoneText;
}

kit::Label* KTPhoneRecharge::rechargeLabel()
{
    if (!m_rechargeLabel) {
        m_rechargeLabel = new kit::Label(QRectF(8, 55, 100, 30));
        m_rechargeLabel->setText(QStringLiteral("充话费"));
        m_rechargeLabel->setBackgroundColor(kit::Color::clear());
        m_rechargeLabel->setTextColor(kit::Color::darkGray());
        m_rechargeLabel->setFont(KTStyle::secondaryFont());
    }
    return m_rechargeLabel;
}

KTRechargeAmount* KTPhoneRecharge::amountView()
{
    if (!m_amountView) {
        m_amountView = new KTRechargeAmount;
        m_amountView->setDelegate(this);
    }
    return m_amountView;
}

// Made without a parent and never added to this screen's views here, which is why the destructor
// deletes it.
KTSelectPayTypeView* KTPhoneRecharge::popView()
{
    if (!m_popView) {
        m_popView = new KTSelectPayTypeView;
        m_popView->setDelegate(this);
    }
    return m_popView;
}

kit::TableView* KTPhoneRecharge::historyRecord()
{
    if (!m_historyRecord) {
        // The list starts 2 below the number field: 10 + 40 + 2 = 52, and takes the rest of the
        // height under the top bars.
        const double top = phoneText()->frame().bottom() + 2;
        m_historyRecord = new kit::TableView(QRectF(0, top, W(), H() - top - KTStyle::kTopBarsHeight),
                                             kit::TableView::Plain);
        m_historyRecord->setBackgroundColor(kit::Color::clear());
        m_historyRecord->setTableFooterView(new kit::View);
        m_historyRecord->setDataSource(this);
        m_historyRecord->setDelegate(this);
        // Hidden until showHistory(true), which typing a partial number triggers when there is a
        // history.
        m_historyRecord->setHidden(true);
    }
    return m_historyRecord;
}

// The rows are reloaded at each showing because the entries can change while the list is hidden,
// for instance after an order.
void KTPhoneRecharge::showHistory(bool shown)
{
    historyRecord()->setHidden(!shown);
    if (shown)
        historyRecord()->reloadData();
}

// --- the number -------------------------------------------------------------------------

bool KTPhoneRecharge::shouldChangeCharactersInRange(kit::TextField* field, kit::TextRange range,
                                                    const QString& replacement)
{
    // A deletion passes whatever the length, so a text longer than the limit can still be
    // shortened.
    if (replacement.isEmpty())
        return true;
    // Judges the length the text would have after the edit. With 11 digits in the field, replacing
    // 3 by 4 gives 11 - 3 + 4 = 12 and is refused, while replacing 3 by 3 is accepted.
    return field->text().size() - range.length + replacement.size() <= kMobileLength;
}

void KTPhoneRecharge::textFieldDidBeginEditing(kit::TextField* field)
{
    // Drops the operator written after the number.
    if (field->text().size() > kMobileLength) {
        // The looked-up text is the 11 digits, a space and the operator in brackets, 18 characters
        // for a four-character operator name. Left at that length, it would make
        // shouldChangeCharactersInRange refuse typed digits. The colour is set again because
        // feesetAnswered greyed part of the text.
        field->setText(field->text().left(kMobileLength));
        field->setTextColor(kit::Color::darkGray());
    }
}

// Decides between the two uses of the area below the field: a full number closes the keyboard and
// looks up its amounts, a shorter one offers the history.
void KTPhoneRecharge::textFieldDidChange(kit::TextField* field)
{
    const QString text = field->text();
    if (text.size() >= kMobileLength) {
        field->resignFirstResponder();
        getMobileFeesetWithPhoneNumber(text);
        showHistory(false);
        return;
    }
    // The number is incomplete again, so the amounts of the previous one are withdrawn and cannot
    // be tapped for it.
    amountView()->initSettingAmount();
    showHistory(!text.isEmpty() && !recordData().isEmpty());
}

// Also called when the list scrolls and after a history row is picked. The test is for exactly 11
// characters: once the operator is written after the number the text is longer, so repeated calls
// do not repeat an answered lookup.
void KTPhoneRecharge::keyboardHide()
{
    phoneText()->resignFirstResponder();
    if (phoneText()->text().size() == kMobileLength)
        getMobileFeesetWithPhoneNumber(phoneText()->text());
}

void KTPhoneRecharge::getMobileFeesetWithPhoneNumber(const QString& number)
{
    // Each lookup takes its own number from the counter and carries it into both callbacks, which
    // compare it with m_lookup to see whether a newer lookup has started.
    const quint64 lookup = ++m_lookup;
    setStatusBarNetworkActivity(true);
    QPointer<KTPhoneRecharge> self = this;
    KTAppInterface::shareKTAppInterface().getMobileFeesetWithPhoneNumber(
        number,
        [self, lookup, number](const QJsonValue& reply) {
            // Switched off before the check of the screen, so the indicator also stops when the
            // screen has closed meanwhile.
            setStatusBarNetworkActivity(false);
            if (!self)
                return;
            KT_LOG(QStringLiteral("getMobileFeeset = %1").arg(kit::describe(kit::Log::redacted(reply))));
            // A late answer for an earlier number must not offer its amounts for this one.
            if (lookup != self->m_lookup || self->phoneText()->text().left(kMobileLength) != number)
                return;
            self->feesetAnswered(reply, number);
        },
        [self, lookup](const kit::HttpError&) {
            setStatusBarNetworkActivity(false);
            // Only the latest lookup speaks: an earlier number's failure says nothing now.
            if (self && lookup == self->m_lookup)
                KTScreenFeedback::showNetworkToast(self->backgroundView());
        });
}

// Applies an amounts answer that getMobileFeesetWithPhoneNumber found to be current. An ignored
// outcome changes nothing, any other failure shows its notice, and only a done one touches the
// grid, the number and the region.
void KTPhoneRecharge::feesetAnswered(const QJsonValue& reply, const QString& number)
{
    const KTRechargeAmountsAnswer answer = KTRechargeAmountsAnswer::read(reply);
    if (answer.outcome == KTShopAnswer::Outcome::Ignored)
        return;
    if (answer.outcome != KTShopAnswer::Outcome::Done) {
        KTScreenFeedback::showNotice(backgroundView(), backgroundView()->bounds(), answer.notice, 0);
        return;
    }
    amountView()->settingAmountInfoWithArray(answer.feeset);
    // Kept apart from the field's text, which gets the operator appended below and may be edited
    // later. Orders use this number, the one the amounts were offered for.
    m_rechargeNumber = number;
    m_mobileRegion = answer.area;
    kit::AttributedText text(QStringLiteral("%1 (%2)").arg(number, answer.isp));
    // Index 12 is the opening bracket: the digits take 0 to 10 and the space 11. Six characters
    // cover the brackets and a four-character name.
    text.addColor(12, 6, kit::Color::lightGray());  // clamped to the text
    phoneText()->setAttributedText(text);
}

// --- ordering ---------------------------------------------------------------------------

void KTPhoneRecharge::KTRechargeAmountWithGoodID(const QString& goodID, const QString& originalPrice,
                                                 const QString& discountPrice)
{
    // The pop-up is reused between taps, so all four values are set again before it is shown;
    // otherwise it would keep those of the previous choice.
    KTSelectPayTypeView* pop = popView();
    pop->setGoodID(goodID);
    pop->setOriginalPrice(originalPrice);
    pop->setDiscountPrice(discountPrice);
    pop->setRechargeNumber(m_rechargeNumber);
    pop->show();
}

void KTPhoneRecharge::KTSelectPayTypeViewWithGoodID(const QString& goodID, const QString& originalPrice,
                                                    const QString& discountPrice, const QString& payType)
{
    // Both callbacks use self without a null check of their own and rest on settle() for that, so
    // it must be called before anything else in them.
    auto settle = KTScreenFeedback::startLoading(this, QStringLiteral("正在加载"));
    QPointer<KTPhoneRecharge> self = this;
    // A copy for the callback: m_rechargeNumber may belong to a newer lookup by the time the order
    // is answered, and the history must get the number that was ordered.
    const QString number = m_rechargeNumber;
    KTIndentInterface::sharedKTIndentInterface().rechargeAddorderWithTargetMobile(
        number, goodID, originalPrice, discountPrice, payType, m_mobileRegion,
        [self, settle, payType, number](const QJsonValue& reply) {
            if (settle())
                self->orderAnswered(reply, payType, number);
        },
        [self, settle](const kit::HttpError&) {
            if (settle())
                KTScreenFeedback::showNetworkToast(self->backgroundView());
        });
}

void KTPhoneRecharge::orderAnswered(const QJsonValue& reply, const QString& payType, const QString& number)
{
    KT_LOG(QStringLiteral("rechargeAddorder = %1").arg(kit::describe(kit::Log::redacted(reply))));
    const KTOrderAnswer answer = KTOrderAnswer::read(reply);
    if (answer.is(KTShopAnswer::Outcome::Ignored))
        return;
    if (!answer.is(KTShopAnswer::Outcome::Done)) {
        KTScreenFeedback::showNotice(backgroundView(), backgroundView()->bounds(), answer.notice, 0);
        return;
    }
    // The number is recorded once the order exists and its payment has been handed over, without
    // waiting for the payment's result.
    entryPaymentWithPayType(payType, reply);
    settingHistoryRecord(number);
}

void KTPhoneRecharge::entryPaymentWithPayType(const QString& payType, const QJsonValue& payInfo)
{
    // The whole order reply serves as the pay data, and the order id is read from its ord_id. The
    // dispatch takes the screen as a KTPayingScreen, whose payingKind() marks this as a phone
    // recharge.
    KTPaymentDispatch::shared().judgePayModeBy(this, payType, payInfo,
                                               kit::textOrEmpty(kit::valueAt(payInfo, {"ord_id"})));
}

// --- history ----------------------------------------------------------------------------

const QList<KTRechargeHistory::Entry>& KTPhoneRecharge::recordData()
{
    // Loaded once per screen. A flag is used rather than a test for an empty list, since an empty
    // history would otherwise be read again at each call.
    if (!m_historyLoaded) {
        m_history.load(session().username());
        m_historyLoaded = true;
    }
    return m_history.entries();
}

void KTPhoneRecharge::settingHistoryRecord(const QString& number)
{
    // Called for its loading: the stored entries must be in m_history before a new one is
    // recorded.
    recordData();
    const QString own = session().username();
    // A number equal to the session's user name is not recorded.
    if (number == own)
        return;
    m_history.record(number, nameWithMobileInPhoneBook(number), own);
}

QString KTPhoneRecharge::nameWithMobileInPhoneBook(const QString& number) const
{
    return KTRechargeHistory::nameWithMobileInPhoneBook(m_phoneBooks, number);
}

int KTPhoneRecharge::numberOfRowsInSection(kit::TableView*, int)
{
    return int(recordData().size());
}

kit::TableViewCell* KTPhoneRecharge::cellForRowAtIndexPath(kit::TableView* table,
                                                           const kit::IndexPath& indexPath)
{
    kit::TableViewCell* cell = table->dequeueReusableCell(kHistoryCell);
    if (!cell)
        cell = new kit::TableViewCell(kit::TableViewCell::StyleValue1, kHistoryCell);
    const QList<KTRechargeHistory::Entry>& entries = recordData();
    // A row outside the entries gets the cell as it is, without reading past the list.
    if (indexPath.row < 0 || indexPath.row >= entries.size())
        return cell;
    const KTRechargeHistory::Entry& entry = entries.at(indexPath.row);
    cell->textLabel()->setFont(KTStyle::detailFont());
    cell->detailTextLabel()->setFont(KTStyle::detailFont());
    cell->textLabel()->setText(entry.mobile);
    cell->detailTextLabel()->setText(entry.name);
    // Set for both cases, since a reused cell may have been the red clearing row before.
    cell->textLabel()->setTextColor(m_history.isClearRow(indexPath.row) ? kit::Color::red()
                                                                        : kit::Color::black());
    return cell;
}

void KTPhoneRecharge::didSelectRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath)
{
    table->deselectRowAtIndexPath(indexPath, true);
    recordData();
    // Tested before the number case because the clearing row is also one of the entries; otherwise
    // its text would land in the number field.
    if (m_history.isClearRow(indexPath.row)) {
        m_history.clear(session().username());
    } else if (indexPath.row >= 0 && indexPath.row < m_history.entries().size()) {
        phoneText()->setText(m_history.entries().at(indexPath.row).mobile);
        // Starts the lookup for the number just put in the field, provided it has the full length.
        keyboardHide();
    }
    showHistory(false);
}

// --- address book -----------------------------------------------------------------------

void KTPhoneRecharge::entryPhoneBook()
{
    QPointer<KTPhoneRecharge> self = this;
    kit::AddressBook::requestAccess(this, [self](bool granted) {
        if (self)
            self->accessAnswered(granted);
    });
}

// A refusal leaves m_phoneBooks as it was and only leads to a dialog. From system version 8.0 that
// dialog has a second button leading to the settings; below it there is just the dismissing one.
void KTPhoneRecharge::accessAnswered(bool granted)
{
    if (granted) {
        getContactsFromAddressBook();
        return;
    }
    const double version = KTUtility::getSystemVersion();
    if (version >= 8.0) {
        KT_LOG(QStringLiteral("systemVersion = %1").arg(version));
        KTAlertWithMessageTwoButtonDelegateTag(kAccessText, QStringLiteral("我知道了"),
                                               QStringLiteral("前往"), this, kSettingsAlertTag);
    } else {
        KTAlertWithMessageCancelButton(kAccessText, QStringLiteral("我知道了"), this);
    }
}

void KTPhoneRecharge::getContactsFromAddressBook()
{
    const std::optional<QList<kit::AddressBookPerson>> people = kit::AddressBook::allPeople();
    // No list could be had, so the contacts read earlier are kept; they are cleared only when
    // there is something to replace them.
    if (!people)
        return;
    m_phoneBooks.clear();
    for (const kit::AddressBookPerson& person : *people) {
        for (const QString& phone : person.phones) {
            const QString number = machValidateMobile(phone);
            // Only numbers that come out of machValidateMobile with 11 characters are kept. A
            // person with two such numbers gives two entries, both with the family name first and
            // no space between the names.
            if (number.size() == kMobileLength)
                m_phoneBooks.append({number, person.lastName + person.firstName});
        }
    }
}

// Index 1 is the button that leads to the settings, and it acts only if they can be opened. The
// dialog is removed whichever button was pressed.
void KTPhoneRecharge::KTAlertView_withButtonIndex(KTAlertView* alertView, int buttonIndex)
{
    alertView->removeFromSuperview();
    if (buttonIndex == 1 && kit::Application::canOpenSettings())
        kit::Application::openSettings();
}
