/*
 * Supplies the personal page's table: one activity row in section 0 and five rows of basic
 * information in section 1. setUser() and setUserModel() only store what they are given, so the
 * table must be reloaded before the rows show it. Until a record is set, another user's activity
 * row counts "0" and the information rows have empty details. A tap on the activity row goes
 * through the host, which pushes the user's posts.
 */
#include "Profile/KTProfileRows.h"

#include "Common/KTNavigator.h"
#include "Common/KTStyle.h"
#include "Profile/KTBaseInfoHeaderView.h"
#include "Profile/KTEditMyInfoTabelCell.h"
#include "Profile/KTMyInforModel.h"
#include "Profile/KTProfileActions.h"
#include "kit/ui/Label.h"

namespace {

const QString kProfileRowCell = QStringLiteral("KTEditMyInfoTabelCell");
constexpr double kProfileRowHeight = 45;

}  // namespace

KTProfileRows::KTProfileRows(KTProfileActionsHost* host, QObject* parent) : QObject(parent), m_host(host) {}

KTProfileRows::~KTProfileRows()
{
    // Made before the table asked for it, it belongs to no parent.
    if (m_baseInfoBackgroundView && !m_baseInfoBackgroundView->parentWidget())
        delete m_baseInfoBackgroundView;
}

double KTProfileRows::activityRowHeight(bool ownPage, double w)
{
    if (ownPage)
        return kProfileRowHeight;
    // Part of the margins scales with the width relative to 320, and a quarter of what remains
    // plus 20 is the height. At w = 320 that is (220 - 30 - 15) / 4 + 20 = 63.75.
    const double s = w / 320.0;
    return ((w - 100) - 30 * s - 15) / 4 + 20;
}

void KTProfileRows::setUser(const QString& uuid, bool ownPage)
{
    m_uuid = uuid;
    m_ownPage = ownPage;
}

kit::View* KTProfileRows::baseInfoBackgroundView()
{
    // Made on first use and then kept. The QPointer turns null if the table destroys the view, and
    // the next call makes a new one.
    if (!m_baseInfoBackgroundView)
        m_baseInfoBackgroundView = new KTBaseInfoHeaderView(false);
    return m_baseInfoBackgroundView;
}

kit::TableViewCell* KTProfileRows::cellForRowAtIndexPath(kit::TableView* table,
                                                         const kit::IndexPath& indexPath)
{
    auto* cell = static_cast<KTEditMyInfoTabelCell*>(table->dequeueReusableCell(kProfileRowCell));
    if (!cell)
        cell = new KTEditMyInfoTabelCell(kit::TableViewCell::StyleValue1, kProfileRowCell);
    // Every row sets both looks: a reused activity row must not keep its look.
    cell->setIsIndividualTrends(false);
    cell->setIsSearchMoreCell(false);
    cell->setImglist({});
    if (indexPath.section == 0) {
        cell->setAccessoryType(kit::TableViewCell::AccessoryDisclosureIndicator);
        cell->setSelectionStyle(kit::TableViewCell::SelectionStyleDefault);
        cell->detailTextLabel()->setText(QString());
        if (m_ownPage) {
            cell->setIsSearchMoreCell(true);
            cell->textLabel()->setText(QStringLiteral("查看更多动态"));
        } else {
            cell->setIsIndividualTrends(true);
            cell->textLabel()->setText(
                QStringLiteral("个人动态\n%1").arg(m_userModel ? m_userModel->total() : QStringLiteral("0")));
            QStringList photos;
            // Without a record or a list the cell gets no thumbnails. An entry that isn't a string
            // turns into an empty string and keeps its place in the list.
            if (m_userModel)
                if (const auto list = m_userModel->imglist())
                    for (const QJsonValue& photo : *list)
                        photos.append(photo.toString());
            cell->setImglist(photos);
        }
        return cell;
    }
    static const QStringList titles = {QStringLiteral("个性签名"), QStringLiteral("QQ"),
                                       QStringLiteral("公司"), QStringLiteral("家乡"),
                                       QStringLiteral("所在地")};
    cell->setAccessoryType(kit::TableViewCell::AccessoryNone);
    cell->setSelectionStyle(kit::TableViewCell::SelectionStyleNone);
    cell->textLabel()->setText(titles.value(indexPath.row));
    QString detail;
    if (m_userModel) {
        const KTMyInforModel& r = *m_userModel;
        // The order must match `titles` above, as both are read by row. The clamp keeps the array
        // access within 0 to 4, while titles.value() answers a row outside the list with an empty
        // text.
        const QString values[] = {r.sign, r.QQ, r.company, r.hometown, r.location};
        detail = values[std::clamp(indexPath.row, 0, 4)];
    }
    cell->detailTextLabel()->setText(detail);
    return cell;
}

double KTProfileRows::heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath)
{
    return indexPath.section == 0 ? activityRowHeight(m_ownPage, KTStyle::W()) : kProfileRowHeight;
}

QWidget* KTProfileRows::viewForHeaderInSection(kit::TableView*, int section)
{
    // Section 0 has no header view, just the height of 1 given for it.
    return section == 1 ? baseInfoBackgroundView() : nullptr;
}

void KTProfileRows::didSelectRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath)
{
    // The information rows can't be opened; their cells also have no selection style, so a tap on
    // them shows nothing.
    if (indexPath.section != 0)
        return;
    table->deselectRowAtIndexPath(indexPath, true);
    m_host->pushScreen(KTNavigator::shared().userPosts(m_uuid), false);
}
