/*
 * Shows a user's profile record as a table of eight editable rows under a photo header and above
 * an interests footer. Tapping a row opens the matching editor, whose completion goes through
 * fieldEdited into the shared record, the completeness score and the visible cell. setMyInfoModel
 * takes copies of the interests and photos, which scoreAfterSave's comparisons and the discard
 * path rely on. Views are built on first use by their accessors, and the record must be set before
 * rows are drawn, which viewDidLoad ensures. Field edits reach the record at once, while leaving
 * with unsaved changes asks first.
 */
#include "UserCenter/KTEditMyInfoViewController.h"

#include "Common/KTCityToID.h"
#include "Common/KTDisplayAlert.h"
#include "Common/KTStyle.h"
#include "Common/KTUtility.h"
#include "UserCenter/KTBirthday.h"
#include "UserCenter/KTEditMyInfoInterestsButton.h"
#include "UserCenter/KTEditMyInfoTabelCell.h"
#include "UserCenter/KTEditMyInfoTabelHeaderView.h"
#include "UserCenter/KTFieldEditor.h"
#include "UserCenter/KTHometown.h"
#include "UserCenter/KTLocation.h"
#include "UserCenter/KTMyInforModel.h"
#include "UserCenter/KTNickname.h"
#include "UserCenter/KTProfileResources.h"
#include "UserCenter/KTQQNumber.h"
#include "UserCenter/KTSex.h"
#include "UserCenter/KTSign.h"
#include "kit/core/Value.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/ScreenFactory.h"

namespace {

// The reuse identifier must stay reserved for KTEditMyInfoTabelCell, because cellForRowAtIndexPath
// casts whatever it dequeues under this name without a check.
const QString kRowCell = QStringLiteral("KTEditMyInfoTabelCell");

// The rows' editors, by row.
const char* const kEditors[] = {"KTNickname", "KTSex",      "KTBirthday", "KTSign",
                                "KTQQNumber", "KTNickname", "KTHometown", "KTLocation"};
// KTNickname serves rows 0 and 5, so the row number is what tells a company edit from a nickname
// edit.
constexpr int kCompanyRow = 5;
// Rows 6 and 7 are the place rows: their editors deliver a city id, which fieldEdited turns into a
// name, and a single space in them counts as unfilled.
constexpr int kHometownRow = 6;
constexpr int kLocationRow = 7;

// The record's field a row shows and edits.
template <class Record>
auto fieldOf(Record& r, int row) -> decltype(&r.nickname)
{
    // The order here must match kEditors and m_cellTextLabelArray, since all three are indexed by
    // the same row number. The template lets one table serve both uses: a const record yields
    // pointers for reading, a mutable one pointers for writing.
    decltype(&r.nickname) const fields[] = {&r.nickname, &r.sex,     &r.birthday, &r.sign,
                                            &r.QQ,       &r.company, &r.hometown, &r.location};
    // A row outside 0 to 7 gives null, which both callers test before they dereference.
    return row >= 0 && row < 8 ? fields[row] : nullptr;
}

}  // namespace

// The interests offered when no list is stored in the user defaults. The static list is built
// once, so the returned reference stays valid for later callers.
const QStringList& KTEditMyInfoViewController::builtInInterests()
{
    static const QStringList list = {
        QStringLiteral("电影"), QStringLiteral("摄影"), QStringLiteral("音乐"), QStringLiteral("体育"),
        QStringLiteral("明星"), QStringLiteral("篮球"), QStringLiteral("旅行"), QStringLiteral("读书"),
        QStringLiteral("跑步"), QStringLiteral("绘画"), QStringLiteral("健身"), QStringLiteral("电视剧")};
    return list;
}

// Pads the photo list with the placeholder kNull so that there are at least four slots. One photo
// gives that photo followed by three placeholders; a list of four or more comes back unchanged.
QStringList KTEditMyInfoViewController::slotList(const QStringList& avatars)
{
    QStringList slotEntries = avatars;
    while (slotEntries.size() < 4)
        slotEntries.append(QString::fromLatin1(kNull));
    return slotEntries;
}

QStringList KTEditMyInfoViewController::sheetTitles(const QString& entry, int slot)
{
    if (entry == QLatin1String(kNull))
        return {QStringLiteral("拍照"), QStringLiteral("相册")};
    if (!entry.startsWith(QLatin1String("http://")))
        return {};
    // Slot 0 already holds the main photo, so it offers only deletion; the other slots can also be
    // promoted to main.
    if (slot == 0)
        return {QStringLiteral("删除")};
    return {QStringLiteral("成为主头像"), QStringLiteral("删除")};
}

// Counts the slots that hold the placeholder, that is, the ones without a photo. With one photo in
// four slots the result is 3.
int KTEditMyInfoViewController::judeHowManyUnNull(const QStringList& slotEntries)
{
    return int(slotEntries.count(QString::fromLatin1(kNull)));
}

// The place flag widens the test for hometown and location, where a single space also means that
// nothing was chosen. In the other fields a space is an ordinary value.
bool KTEditMyInfoViewController::isUnfilled(const QString& value, bool place)
{
    // A value the record read from a missing key or a JSON null is no value either.
    if (value.isEmpty() || value == QLatin1String("(null)") || value == QLatin1String("<null>"))
        return true;
    return place && value == QLatin1String(" ");
}

// Works out the score from the change between the old and new lists, touching no state. Only
// crossing between empty and non-empty counts, not the number of entries. With a score of 40,
// first interests and a first photo give 40 + 10 + 20 = 70.
qint64 KTEditMyInfoViewController::scoreAfterSave(qint64 score, const QStringList& oldInterests,
                                                  const QStringList& interests, const QStringList& oldPhotos,
                                                  const QStringList& savedPhotos)
{
    if (interests != oldInterests) {
        // Going from some interests to none takes back the 10 points that the first ones earn;
        // swapping one interest for another changes nothing.
        if (!oldInterests.isEmpty() && interests.isEmpty())
            score -= 10;
        else if (oldInterests.isEmpty() && !interests.isEmpty())
            score += 10;
    }
    // Photos count once, when the list goes from empty to non-empty. Removing them all leaves the
    // score as it is.
    if (savedPhotos != oldPhotos && oldPhotos.isEmpty() && !savedPhotos.isEmpty())
        score += 20;
    return score;
}

QString KTEditMyInfoViewController::rowValue(const KTMyInforModel& record, int row)
{
    // Sex is stored as a code and must be translated for display: "1" and "2" give their words,
    // and any other value shows as blank. The remaining rows show the stored string itself.
    if (row == 1)
        return record.sex == QLatin1String("1")   ? QStringLiteral("男")
               : record.sex == QLatin1String("2") ? QStringLiteral("女")
                                                  : QString();
    const QString* field = fieldOf(record, row);
    return field ? *field : QString();
}

KTEditMyInfoViewController::KTEditMyInfoViewController(QObject* parent) : KTViewController(parent)
{
    KTProfileResources::load();
}

KTEditMyInfoViewController::~KTEditMyInfoViewController()
{
    // The table holds this controller as delegate and data source, so both links are cut before
    // the controller goes away.
    if (m_editMyInfoTableView) {
        m_editMyInfoTableView->setDelegate(nullptr);
        m_editMyInfoTableView->setDataSource(nullptr);
    }
    // Views that were given a parent are deleted by it, so only parentless ones are deleted here.
    // The list holds plain pointer copies, which is why the container m_backgroundView comes last:
    // deleting it also deletes its child widgets, and a pointer to one of those tested later in
    // the loop would dangle.
    for (QWidget* view : std::initializer_list<QWidget*>{m_tableViewFootView, m_editMyInfoHeaderView,
                                                         m_baseInfoBackgroundView, m_backgroundView})
        if (view && !view->parentWidget())
            delete view;
}

// The record is shared, not copied, so edits here are visible to whoever passed it in. A null
// model is replaced by an empty record, which lets the row code dereference m_myInfoModel without
// a test.
void KTEditMyInfoViewController::setMyInfoModel(const std::shared_ptr<KTMyInforModel>& model)
{
    m_myInfoModel = model ? model : std::make_shared<KTMyInforModel>();
    m_iconArray = slotList(m_myInfoModel->avatars());
    // These two lists keep the state from before editing. The interests are written back if the
    // user discards the changes.
    m_oldInterestArray = m_myInfoModel->interests;
    m_oldIconsArray = m_myInfoModel->avatars();
}

// ---------------------------------------------------------------------------------------
// Building the screen

void KTEditMyInfoViewController::viewDidLoad()
{
    KTViewController::viewDidLoad();
    // A screen opened without a record gets an empty one here. This must precede initSubViwes,
    // because the table's rows read the record.
    if (!m_myInfoModel)
        setMyInfoModel(nullptr);
    initSubViwes();
}

void KTEditMyInfoViewController::initSubViwes()
{
    setTitle(QStringLiteral("编辑信息"));
    // The titles are filled in before the table exists, since cellForRowAtIndexPath looks them up
    // by row. Their order has to follow fieldOf.
    m_cellTextLabelArray = {QStringLiteral("昵称"),     QStringLiteral("性别"),  QStringLiteral("生日"),
                            QStringLiteral("个性签名"), QStringLiteral("QQ"),    QStringLiteral("公司"),
                            QStringLiteral("家乡"),     QStringLiteral("所在地")};
    setNavigationBarItem();
    getInterestList();
    view()->addSubview(backgroundView());
    backgroundView()->addSubview(editMyInfoTableView());
    // A stored array wins even when it is empty; the built-in interests are used only when the
    // stored value is not an array at all.
    const QJsonValue stored = KTUtility::getUserDefaults(QString::fromLatin1(kUserInterests));
    QStringList offered;
    for (const QJsonValue& name : stored.toArray())
        offered.append(kit::describe(name));
    tableViewFootView()->setInterestsArray(stored.isArray() ? offered : builtInInterests());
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
    if (!m_backgroundView) {
        m_backgroundView = new kit::View(QRectF(0, 0, KTStyle::W(), KTStyle::H() - 64));
        m_backgroundView->setBackgroundColor(kit::Color::groupTableViewBackground());
    }
    return m_backgroundView;
}

kit::TableView* KTEditMyInfoViewController::editMyInfoTableView()
{
    if (!m_editMyInfoTableView) {
        // The table takes its size from the background view, so asking for the table also creates
        // that view, along with the header and footer set below.
        m_editMyInfoTableView = new kit::TableView(backgroundView()->bounds(), kit::TableView::Plain);
        m_editMyInfoTableView->setBackgroundColor(kit::Color::clear());
        m_editMyInfoTableView->setShowsVerticalScrollIndicator(false);
        m_editMyInfoTableView->setDataSource(this);
        m_editMyInfoTableView->setDelegate(this);
        m_editMyInfoTableView->setTableHeaderView(editMyInfoHeaderView());
        m_editMyInfoTableView->setTableFooterView(tableViewFootView());
    }
    return m_editMyInfoTableView;
}

KTEditMyInfoTabelHeaderView* KTEditMyInfoViewController::editMyInfoHeaderView()
{
    if (!m_editMyInfoHeaderView) {
        const double w = KTStyle::W();
        // The height keeps the header's proportions at every screen width: 235 at a width of 320,
        // and about 275.4 at 375.
        m_editMyInfoHeaderView = new KTEditMyInfoTabelHeaderView(QRectF(0, 0, w, w / 320 * 235));
        const QList<kit::Button*>& buttons = m_editMyInfoHeaderView->iconButtonArray();
        for (int i = 0; i < buttons.size(); ++i) {
            // The tag carries the slot index, so a handler shared by all the buttons can recover
            // the slot by subtracting kIconButtonTag.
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
        // The change button reruns getInterestList, the same call that initSubViwes makes when the
        // screen is built.
        m_tableViewFootView->changeInterestButton()->addTarget(
            this, &KTEditMyInfoViewController::getInterestList, kit::ControlEventTouchUpInside);
        m_tableViewFootView->setDelegate(this);
    }
    return m_tableViewFootView;
}

kit::View* KTEditMyInfoViewController::baseInfoBackgroundView()
{
    if (!m_baseInfoBackgroundView) {
        m_baseInfoBackgroundView = new kit::View(QRectF(10, 0, KTStyle::W(), 40));
        m_baseInfoBackgroundView->setBackgroundColor(kit::Color::groupTableViewBackground());
        m_baseInfoBackgroundView->addSubview(baseInfoLabel());
        m_baseInfoBackgroundView->addSubview(percentLabel());
    }
    return m_baseInfoBackgroundView;
}

kit::Label* KTEditMyInfoViewController::baseInfoLabel()
{
    if (!m_baseInfoLabel) {
        m_baseInfoLabel = new kit::Label(QRectF(10, 40.0 / 3, KTStyle::W() / 2 - 10, 80.0 / 3));
        m_baseInfoLabel->setText(QStringLiteral("基本资料"));
        m_baseInfoLabel->setTextColor(kit::Color::gray());
    }
    return m_baseInfoLabel;
}

kit::Label* KTEditMyInfoViewController::percentLabel()
{
    if (!m_percentLabel) {
        const double w = KTStyle::W();
        // The label is a quarter of the width and ends 20 short of w: at 320 it runs from 220 to
        // 300.
        m_percentLabel = new kit::Label(QRectF(w * 3 / 4 - 20, 2.5, w / 4, 35));
        m_percentLabel->setTextColor(kit::Color::whiteColor());
        m_percentLabel->setTextAlignment(kit::TextAlignment::Center);
        m_percentLabel->setCornerRadius(13);
        m_percentLabel->setClipsToBounds(true);
        m_percentLabel->setFont(kit::Font::systemFontOfSize(w <= 320 ? 12 : 13));
        const QString stored = m_myInfoModel ? m_myInfoModel->integrities : QString();
        // A missing score is shown as "0", so that the text and the colour are both computed from
        // a number.
        const QString shown = isUnfilled(stored, false) ? QStringLiteral("0") : stored;
        m_percentLabel->setText(KTMyInforModel::calculatePercentWithIntegrities(shown));
        m_percentLabel->setBackgroundColor(KTMyInforModel::percentLabelTextColorWithIntegrities(shown));
    }
    return m_percentLabel;
}

// Updates text, colour and the record's integrities together, so the label and the record cannot
// drift apart. It needs a record to be set, because it writes to m_myInfoModel without a test.
void KTEditMyInfoViewController::setPercentLabelBackgroundColorAndTextWith(qint64 score)
{
    const QString text = QString::number(score);
    percentLabel()->setText(KTMyInforModel::calculatePercentWithIntegrities(text));
    percentLabel()->setBackgroundColor(KTMyInforModel::percentLabelTextColorWithIntegrities(text));
    m_myInfoModel->integrities = text;
}

// ---------------------------------------------------------------------------------------
// The rows and their editors

kit::TableViewCell* KTEditMyInfoViewController::cellForRowAtIndexPath(kit::TableView* tableView,
                                                                      const kit::IndexPath& indexPath)
{
    auto* cell = static_cast<KTEditMyInfoTabelCell*>(tableView->dequeueReusableCell(kRowCell));
    if (!cell)
        cell = new KTEditMyInfoTabelCell(kit::TableViewCell::StyleValue1, kRowCell);
    cell->setAccessoryType(kit::TableViewCell::AccessoryDisclosureIndicator);
    // A reused cell still carries the texts of its former row, so title and value are both set on
    // each call. A row without a title gets an empty one.
    cell->textLabel()->setText(m_cellTextLabelArray.value(indexPath.row));
    cell->detailTextLabel()->setText(rowValue(*m_myInfoModel, indexPath.row));
    return cell;
}

void KTEditMyInfoViewController::didSelectRowAtIndexPath(kit::TableView* tableView,
                                                         const kit::IndexPath& indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    const int row = indexPath.row;
    if (row < 0 || row >= int(std::size(kEditors)))
        return;
    kit::NavigationController* nav = navigationController();
    kit::ViewController* screen = kit::ScreenFactory::create(QString::fromLatin1(kEditors[row]));
    // Without a navigation controller nothing would take over the new screen, so it is released
    // here instead of being left behind.
    if (!screen || !nav) {
        if (screen)
            kit::releaseController(screen);
        return;
    }
    const KTMyInforModel& r = *m_myInfoModel;
    // The completion may run after this screen has gone. It therefore shares ownership of the
    // record, so the edit still lands, but holds the screen only through a QPointer that turns
    // null on deletion.
    auto done = [record = m_myInfoModel, self = QPointer<KTEditMyInfoViewController>(this),
                 row](const QString& value) { fieldEdited(record, self, row, value); };
    // The value goes in before the push, the completion after it.
    if (auto* editor = qobject_cast<KTNickname*>(screen)) {
        // The flag and the starting value both depend on the row, since the same editor class
        // handles nickname and company.
        editor->setIsEditeCompany(row == kCompanyRow);
        editor->setNickName(row == kCompanyRow ? r.company : r.nickname);
        nav->pushViewController(editor, true);
        editor->setNickNameBlock(done);
    } else if (auto* sex = qobject_cast<KTSex*>(screen)) {
        // The editor receives the raw code, not the word that rowValue shows in the cell.
        sex->setSex(r.sex);
        nav->pushViewController(sex, true);
        sex->setSexBlock(done);
    } else if (auto* birthday = qobject_cast<KTBirthday*>(screen)) {
        birthday->setBirthday(r.birthday);
        nav->pushViewController(birthday, true);
        birthday->setBirthdayBlock(done);
    } else if (auto* sign = qobject_cast<KTSign*>(screen)) {
        sign->setSign(r.sign);
        nav->pushViewController(sign, true);
        sign->setSignBlock(done);
    } else if (auto* qq = qobject_cast<KTQQNumber*>(screen)) {
        qq->setQqNumber(r.QQ);
        nav->pushViewController(qq, true);
        qq->setQqNumberBlock(done);
    } else if (auto* hometown = qobject_cast<KTHometown*>(screen)) {
        hometown->setHometown(r.hometown);
        nav->pushViewController(hometown, true);
        hometown->setHomeTownBlock(done);
    } else if (auto* location = qobject_cast<KTLocation*>(screen)) {
        location->setLocation(r.location);
        nav->pushViewController(location, true);
        location->setLocationBlock(done);
    } else {
        // A screen of any other type is still opened, but it gets neither a value nor a
        // completion.
        nav->pushViewController(screen, true);
    }
}

// Applies one finished edit, with or without a living screen. The order matters: the score is
// judged against the old field value, so the field may be overwritten only afterwards.
void KTEditMyInfoViewController::fieldEdited(const std::shared_ptr<KTMyInforModel>& record,
                                             const QPointer<KTEditMyInfoViewController>& screen, int row,
                                             const QString& value)
{
    QString* field = fieldOf(*record, row);
    if (!field)
        return;
    // For a place row the incoming value is a city id, and the record stores the name looked up
    // from it.
    const bool place = row == kHometownRow || row == kLocationRow;
    qint64 score = kit::intValue(record->integrities);
    // Points come only from filling an unfilled field. With integrities "40", an empty signature
    // changed to "Hi" gives 50, which is also patched into the cached profile; changing "Hi" to
    // "Hello" leaves the score at 50.
    if (isUnfilled(*field, place) && value != *field) {
        score += 10;
        KTFieldEditor::patchCachedProfile(QStringLiteral("integrities"), QString::number(score));
    }
    // A living screen updates its label and the record in one call; otherwise only the record
    // needs the score.
    if (screen)
        screen->setPercentLabelBackgroundColorAndTextWith(score);
    else
        record->integrities = QString::number(score);
    *field = place ? KTCityToID::cityIdToCityName(value) : value;
    // The record is complete at this point, and what follows only refreshes the display. If the
    // table returns no cell for the row, nothing is lost, because cellForRowAtIndexPath reads the
    // record when it next fills that row.
    if (!screen || !screen->m_editMyInfoTableView)
        return;
    if (kit::TableViewCell* cell = screen->m_editMyInfoTableView->cellForRowAtIndexPath({0, row}))
        cell->detailTextLabel()->setText(rowValue(*record, row));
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
    // With nothing left to save, the callback receives the record before the screen is popped.
    // Otherwise the user is asked first, and leaving is decided in KTAlertView_withButtonIndex.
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
    // The dialog closes on either answer, but only button 1, the discard choice, goes on to leave
    // the screen.
    alertView->removeFromSuperview();
    if (buttonIndex != 1 || alertView->tag() != kKTAlertViewTag)
        return;
    // The photos were never put into the record; field edits already saved stay.
    m_myInfoModel->interests = m_oldInterestArray;
    // This way out does not call m_myInfoBlcok; the restored interests reach the caller through
    // the shared record.
    pop();
}
