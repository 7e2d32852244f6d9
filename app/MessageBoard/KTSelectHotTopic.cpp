/*
 * Loads the topics a post can join, shows them in sections and hands the chosen one back to the
 * opener. viewDidLoad starts the request and builds the views; answered() turns the reply into
 * m_topicArray and reloads the table, whose callbacks read rows and headers from that array.
 * Choosing a row calls m_dismissBlock with the topic's name, id and template, then leaves the
 * screen the same way as the back button.
 */
#include "MessageBoard/KTSelectHotTopic.h"

#include "Common/KTAlertView.h"
#include "Common/KTHotMessageInterface.h"
#include "Common/KTReply.h"
#include "Common/KTStyle.h"
#include "MessageBoard/KTComposerResources.h"
#include "MessageBoard/KTSelectTopicCell.h"
#include "kit/core/Log.h"
#include "kit/core/Value.h"
#include "kit/net/HttpClient.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Toast.h"

#include <QJsonArray>

namespace {

// Used both to look for a reusable cell and to create one; the two must match or no cell would be
// found again.
const QString kHotTopicCell = QStringLiteral("listTableCell");

using KTStyle::H;
using KTStyle::W;

}  // namespace

KTSelectHotTopic::KTSelectHotTopic(QObject* parent) : KTViewController(parent)
{
    KTComposerResources::load();
}

KTSelectHotTopic::~KTSelectHotTopic()
{
    // Only a view without a parent is deleted here, since a parent widget destroys its children
    // itself. A list inside viewBg is skipped and goes with viewBg.
    if (m_topicList && !m_topicList->parentWidget())
        delete m_topicList;
    if (m_viewBg && !m_viewBg->parentWidget())
        delete m_viewBg;
}

void KTSelectHotTopic::viewDidLoad()
{
    KTViewController::viewDidLoad();
    setNavigationBar();
    // The request may start before the views exist, because its handlers reach them through
    // accessors that build them on demand.
    getSelectTopicData();
    initSubViews();
}

void KTSelectHotTopic::setNavigationBar()
{
    navigationItem()->setLeftBarButtonItem(new kit::BarButtonItem(
        kit::Image::named(QStringLiteral("LeftNavigationBar")), kit::BarButtonItem::StylePlain, this,
        &KTSelectHotTopic::onClickLeftButtonItem));
    setTitle(QStringLiteral("选择话题"));
}

void KTSelectHotTopic::initSubViews()
{
    view()->addSubview(viewBg());
    viewBg()->addSubview(topicList());
}

kit::View* KTSelectHotTopic::viewBg()
{
    if (!m_viewBg) {
        m_viewBg = new kit::View(QRectF(0, 0, W(), H() - 64));
        m_viewBg->setBackgroundColor(kit::Color::clear());
        m_viewBg->setObjectName(QStringLiteral("viewBg"));
    }
    return m_viewBg;
}

kit::TableView* KTSelectHotTopic::topicList()
{
    if (!m_topicList) {
        m_topicList = new kit::TableView(QRectF(0, 0, W(), H() - 64), kit::TableView::Plain);
        m_topicList->setSeparatorStyle(kit::TableView::SeparatorNone);
        m_topicList->setBackgroundColor(kit::Color::whiteColor());
        m_topicList->setTableFooterView(new kit::View(QRectF(0, 0, W(), 0)));
        m_topicList->setShowsVerticalScrollIndicator(false);
        m_topicList->setDelegate(this);
        m_topicList->setDataSource(this);
        m_topicList->setObjectName(QStringLiteral("topicList"));
    }
    return m_topicList;
}

void KTSelectHotTopic::onClickLeftButtonItem()
{
    if (kit::NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

// ---------------------------------------------------------------------------------------
// Loading

void KTSelectHotTopic::getSelectTopicData()
{
    setStatusBarNetworkActivity(true);
    // The reply can arrive after the screen has been closed, so the handlers go through a QPointer
    // and do nothing then.
    QPointer<KTSelectHotTopic> self(this);
    KTHotMessageInterface::shareInterface().getSelectTopic(
        [self](const QJsonValue& reply) {
            if (self)
                self->answered(reply);
        },
        [self](const kit::HttpError&) {
            if (!self)
                return;
            setStatusBarNetworkActivity(false);
            // A failed request leaves the rows as they are and only shows this short message.
            kit::Toast::show(self->viewBg(), QStringLiteral("网络不太顺畅哦~"));
        },
        this);
}

void KTSelectHotTopic::answered(const QJsonValue& reply)
{
    KT_LOG(QStringLiteral("getSelectTopic->") + kit::describe(reply));
    setStatusBarNetworkActivity(false);
    const KTReply answer = KTReply::status(reply);
    const QJsonValue objlist = answer.payload();
    // A payload that is not an object ends the handling here, with the present rows kept.
    if (!objlist.isObject())
        return;
    if (!answer.isSuccess()) {
        auto* notice = new KTAlertView(viewBg()->bounds(), answer.message(), 0);
        notice->show(viewBg(), [] {});
        return;
    }
    // Emptied only once a good reply is in hand, so the new sections replace the old ones instead
    // of being added to them.
    m_topicArray.clear();
    // A missing or empty list adds no section, so no header stands above nothing. Section numbers
    // therefore vary: with no recommended topics, section 0 holds the joined ones.
    const auto add = [this, &objlist](const char* key, SectionKind kind) {
        const QJsonValue list = objlist[QLatin1String(key)];
        if (!list.isArray() || list.toArray().isEmpty())
            return;
        Section section{kind, {}};
        for (const QJsonValue& topic : list.toArray())
            section.items.append(KTSelectTopicItem::detailModelWithDict(topic));
        m_topicArray.append(section);
    };
    // The order of these two calls is the order of the sections on the screen.
    add("recommend", SectionKind::Recommended);
    add("joins", SectionKind::Joined);
    topicList()->reloadData();
}

// ---------------------------------------------------------------------------------------
// The table

int KTSelectHotTopic::numberOfRowsInSection(kit::TableView*, int section)
{
    // An index outside the array, as before the first reply, gives 0 rows instead of an invalid
    // access.
    return section >= 0 && section < m_topicArray.size() ? int(m_topicArray.at(section).items.size()) : 0;
}

kit::TableViewCell* KTSelectHotTopic::cellForRowAtIndexPath(kit::TableView* tableView,
                                                            const kit::IndexPath& indexPath)
{
    // qobject_cast turns null into null, so the one test below covers both an empty reuse pool and
    // a cell of another type.
    auto* cell = qobject_cast<KTSelectTopicCell*>(tableView->dequeueReusableCell(kHotTopicCell));
    if (!cell)
        cell = new KTSelectTopicCell(kit::TableViewCell::StyleDefault, kHotTopicCell);
    // Set for new and reused cells alike, as a reused one still holds its former topic.
    cell->setTopicItem(m_topicArray.at(indexPath.section).items.at(indexPath.row));
    return cell;
}

double KTSelectHotTopic::heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&)
{
    return KTSelectTopicCell::rowHeight();
}

double KTSelectHotTopic::heightForHeaderInSection(kit::TableView*, int)
{
    return 30 * kit::Screen::s();
}

QWidget* KTSelectHotTopic::viewForHeaderInSection(kit::TableView*, int section)
{
    auto* header = new kit::View(QRectF(0, 0, W(), 30 * kit::Screen::s()));
    header->setBackgroundColor(kit::Color::groupTableViewBackground());
    auto* label = new kit::Label(QRectF(10, 0, W() - 10, 30 * kit::Screen::s()), header);
    label->setBackgroundColor(kit::Color::clear());
    label->setFont(KTStyle::detailFont());
    label->setTextColor(kit::Color::darkGray());
    label->setTextAlignment(kit::TextAlignment::Left);
    // The title follows the section's kind, not its number, because a section can be absent. The
    // index is not checked here, so it must be one that the array holds.
    label->setText(m_topicArray.at(section).kind == SectionKind::Recommended ? QStringLiteral("Olvano推荐")
                                                                             : QStringLiteral("参与过的"));
    header->addSubview(label);
    return header;
}

void KTSelectHotTopic::didSelectRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    const KTSelectTopicItemPtr item = m_topicArray.at(indexPath.section).items.at(indexPath.row);
    // The block is optional and is called before the pop, so the opener has the choice before this
    // screen starts to leave.
    if (m_dismissBlock)
        m_dismissBlock(item->name, item->topic_id, item->show_template);
    onClickLeftButtonItem();
}
