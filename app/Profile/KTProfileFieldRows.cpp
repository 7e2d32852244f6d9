/*
 * Fills the profile editor's table and ties each row to the screen that edits its field. The row
 * number links everything: the titles, the editor names and the record's fields are parallel lists
 * and must keep the same order and length. Tapping a row creates its editor, hands it the current
 * value and pushes it; the editor's completion ends in fieldEdited(), which updates the score, the
 * record and the cell. setRecord() has to come before the table asks for cells, because cells,
 * taps and setScore() use the record without a null test.
 */
#include "Profile/KTProfileFieldRows.h"

#include "Common/KTCityToID.h"
#include "Common/KTOwnedViews.h"
#include "Profile/KTBaseInfoHeaderView.h"
#include "Profile/KTBirthday.h"
#include "Profile/KTEditMyInfoTabelCell.h"
#include "Profile/KTFieldEditor.h"
#include "Profile/KTHometown.h"
#include "Profile/KTLocation.h"
#include "Profile/KTMyInforModel.h"
#include "Profile/KTNickname.h"
#include "Profile/KTQQNumber.h"
#include "Profile/KTSex.h"
#include "Profile/KTSign.h"
#include "kit/core/Value.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ScreenFactory.h"

namespace {

const QString kFieldRowCell = QStringLiteral("KTEditMyInfoTabelCell");

// The rows' editors, by row.
const char* const kEditors[] = {"KTNickname", "KTSex",      "KTBirthday", "KTSign",
                                "KTQQNumber", "KTNickname", "KTHometown", "KTLocation"};
// KTNickname serves two rows, so this number is what tells the company from the nickname.
constexpr int kCompanyRow = 5;
constexpr int kHometownRow = 6;
constexpr int kLocationRow = 7;

// The record's field a row shows and edits.
template <class Record>
auto fieldOf(Record& r, int row) -> decltype(&r.nickname)
{
    // The pointer type follows the record: rowValue() passes a const record and gets read-only
    // fields, fieldEdited() gets writable ones. A row outside 0 to 7 gives null, which both
    // callers test.
    decltype(&r.nickname) const fields[] = {&r.nickname, &r.sex,     &r.birthday, &r.sign,
                                            &r.QQ,       &r.company, &r.hometown, &r.location};
    return row >= 0 && row < 8 ? fields[row] : nullptr;
}

}  // namespace

KTProfileFieldRows::KTProfileFieldRows(kit::ViewController* screen) : QObject(screen), m_screen(screen) {}

KTProfileFieldRows::~KTProfileFieldRows()
{
    // Made before the table asked for it, it belongs to no parent.
    KTDeleteUnparented(m_headerView);
}

QString KTProfileFieldRows::rowValue(const KTMyInforModel& record, int row)
{
    // The record stores the sex as a code, so it can't be shown as it is. Any value other than "1"
    // or "2" shows as blank.
    if (row == 1)
        return record.sex == QLatin1String("1")   ? QStringLiteral("男")
               : record.sex == QLatin1String("2") ? QStringLiteral("女")
                                                  : QString();
    const QString* field = fieldOf(record, row);
    return field ? *field : QString();
}

bool KTProfileFieldRows::isUnfilled(const QString& value, bool place)
{
    // A value the record read from a missing key or a JSON null is no value either.
    if (value.isEmpty() || value == QLatin1String("(null)") || value == QLatin1String("<null>"))
        return true;
    return place && value == QLatin1String(" ");
}

// Interests count when the list goes from empty to filled (+10) or from filled to empty (-10);
// swapping one filled list for another changes nothing. Photos only ever add: the first ones give
// 20, and removing them takes nothing away. A score of 50 with first interests and first photos
// saved together becomes 80.
qint64 KTProfileFieldRows::scoreAfterSave(qint64 score, const QStringList& oldInterests,
                                          const QStringList& interests, const QStringList& oldPhotos,
                                          const QStringList& savedPhotos)
{
    if (interests != oldInterests) {
        if (!oldInterests.isEmpty() && interests.isEmpty())
            score -= 10;
        else if (oldInterests.isEmpty() && !interests.isEmpty())
            score += 10;
    }
    if (savedPhotos != oldPhotos && oldPhotos.isEmpty() && !savedPhotos.isEmpty())
        score += 20;
    return score;
}

const QStringList& KTProfileFieldRows::titles() const
{
    static const QStringList list = {
        QStringLiteral("昵称"), QStringLiteral("性别"), QStringLiteral("生日"), QStringLiteral("个性签名"),
        QStringLiteral("QQ"),   QStringLiteral("公司"), QStringLiteral("家乡"), QStringLiteral("所在地")};
    return list;
}

KTBaseInfoHeaderView* KTProfileFieldRows::headerView()
{
    // Made on first use, by the table or by setScore(), whichever comes first. The badge starts
    // from the record's stored score, or "0" if there is no record or no value. A later
    // setRecord() doesn't refresh a badge that exists; setScore() does.
    if (!m_headerView) {
        m_headerView = new KTBaseInfoHeaderView(true);
        const QString stored = m_record ? m_record->integrities : QString();
        m_headerView->setIntegrities(isUnfilled(stored, false) ? QStringLiteral("0") : stored);
    }
    return m_headerView;
}

void KTProfileFieldRows::setScore(qint64 score)
{
    const QString text = QString::number(score);
    headerView()->setIntegrities(text);
    m_record->integrities = text;
}

QWidget* KTProfileFieldRows::viewForHeaderInSection(kit::TableView*, int)
{
    return headerView();
}

kit::TableViewCell* KTProfileFieldRows::cellForRowAtIndexPath(kit::TableView* tableView,
                                                              const kit::IndexPath& indexPath)
{
    // The cast relies on this reuse identifier being used for KTEditMyInfoTabelCell and no other
    // cell class in the table.
    auto* cell = static_cast<KTEditMyInfoTabelCell*>(tableView->dequeueReusableCell(kFieldRowCell));
    if (!cell)
        cell = new KTEditMyInfoTabelCell(kit::TableViewCell::StyleValue1, kFieldRowCell);
    cell->setAccessoryType(kit::TableViewCell::AccessoryDisclosureIndicator);
    cell->textLabel()->setText(titles().value(indexPath.row));
    cell->detailTextLabel()->setText(rowValue(*m_record, indexPath.row));
    return cell;
}

void KTProfileFieldRows::didSelectRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    // Kept so that fieldEdited() can find the row's cell when the save completes.
    m_table = tableView;
    const int row = indexPath.row;
    if (row < 0 || row >= int(std::size(kEditors)))
        return;
    kit::NavigationController* nav = m_screen ? m_screen->navigationController() : nullptr;
    kit::ViewController* screen = kit::ScreenFactory::create(QString::fromLatin1(kEditors[row]));
    // Without an editor or a navigation stack the tap does nothing. A screen already created is
    // released here, since no stack has taken it over.
    if (!screen || !nav) {
        if (screen)
            kit::releaseController(screen);
        return;
    }
    const KTMyInforModel& r = *m_record;
    // The completion shares ownership of the record but holds the rows weakly, so a late save
    // still has a record to write to. It is the record of the moment of the tap: a later
    // setRecord() doesn't redirect it.
    auto done = [record = m_record, self = QPointer<KTProfileFieldRows>(this), row](const QString& value) {
        fieldEdited(record, self, row, value);
    };
    // The value goes in before the push, the completion after it.
    if (auto* editor = qobject_cast<KTNickname*>(screen)) {
        editor->setIsEditeCompany(row == kCompanyRow);
        editor->setNickName(row == kCompanyRow ? r.company : r.nickname);
        nav->pushViewController(editor, true);
        editor->setNickNameBlock(done);
    } else if (auto* sex = qobject_cast<KTSex*>(screen)) {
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
        nav->pushViewController(screen, true);
    }
}

void KTProfileFieldRows::fieldEdited(const std::shared_ptr<KTMyInforModel>& record,
                                     const QPointer<KTProfileFieldRows>& rows, int row, const QString& value)
{
    QString* field = fieldOf(*record, row);
    if (!field)
        return;
    // For these two rows the editor hands back a city id, while the record stores the name looked
    // up from it.
    const bool place = row == kHometownRow || row == kLocationRow;
    qint64 score = kit::intValue(record->integrities);
    // Filling an empty field earns 10 points once. With a score of 60, a first QQ number gives 70
    // and patches the cached profile; changing the number later leaves 70. The test needs the old
    // value, so it must come before the field is overwritten.
    if (isUnfilled(*field, place) && value != *field) {
        score += 10;
        KTFieldEditor::patchCachedProfile(QStringLiteral("integrities"), QString::number(score));
    }
    // setScore() also updates the badge; with the rows gone there is no badge, and the score goes
    // straight into the record.
    if (rows)
        rows->setScore(score);
    else
        record->integrities = QString::number(score);
    *field = place ? KTCityToID::cityIdToCityName(value) : value;
    if (!rows || !rows->m_table)
        return;
    // A row that has no cell at the moment needs no update: it reads the record when its cell is
    // next asked for.
    if (kit::TableViewCell* cell = rows->m_table->cellForRowAtIndexPath({0, row}))
        cell->detailTextLabel()->setText(rowValue(*record, row));
}
