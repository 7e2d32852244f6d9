/*
 * Runs the page of one topic: a table of posts under a header with the topic's information. The
 * posts and their paging belong to m_list and the actions on a post to m_actions; this screen
 * connects them to the table and the navigation. The topic id has to be set before the view loads,
 * because viewDidLoad requests the information with it. That answer is kept in m_topicInfoDic,
 * which the header, the composer and the introduction all draw on and which is empty until the
 * request succeeds.
 */
#include "UserTopic/KTTopicDetail.h"

#include "Common/KTAlertView.h"
#include "Common/KTHotMessageInterface.h"
#include "Common/KTListTables.h"
#include "Common/KTNavigator.h"
#include "Common/KTReply.h"
#include "Common/KTStyle.h"
#include "Common/KTViewController.h"
#include "Post/KTPostActions.h"
#include "UserTopic/KTTopicFollows.h"
#include "UserTopic/KTTopicIntroduce.h"
#include "UserTopic/KTTopicPostList.h"
#include "UserTopic/KTTopicResources.h"
#include "kit/core/Log.h"
#include "kit/core/Value.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Image.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/Screen.h"

namespace {

using KTStyle::H;
using KTStyle::W;

}  // namespace

// The list and the actions get the screen as their parent.
KTTopicDetail::KTTopicDetail(QObject* parent)
    : KTViewController(parent),
      KTPostTablesOf(QStringLiteral("topicTableCell")),
      m_list(new KTTopicPostList(this)),
      m_actions(new KTPostActions(*this, this))
{
    KTTopicResources::load();
}

KTTopicDetail::~KTTopicDetail() = default;

// The id is held twice, here for the information, follow and composer calls and in the list for
// the posts, so both are set together. Setting it requests nothing by itself.
void KTTopicDetail::setTopicId(const QString& id)
{
    m_topicId = id;
    m_list->setTopicId(id);
}

qint64 KTTopicDetail::topicPageIndex() const
{
    return m_list->pageIndex();
}

QString KTTopicDetail::lastId() const
{
    return m_list->lastId();
}

// ---------------------------------------------------------------------------------------
// Start-up and the views

void KTTopicDetail::viewDidLoad()
{
    KTViewController::viewDidLoad();
    setNavigationBar();
    // Building the views also hands the list its view and table, so this comes before the paging
    // is reset.
    initSubViews();
    getTopicInfo();
    m_list->resetPaging();
    m_isAttentionChanged = false;
}

void KTTopicDetail::setNavigationBar()
{
    navigationItem()->setLeftBarButtonItem(
        new kit::BarButtonItem(kit::Image::named(QStringLiteral("LeftNavigationBar")),
                               kit::BarButtonItem::StylePlain, this, &KTTopicDetail::onClickLeftButtonItem));
    navigationItem()->setRightBarButtonItem(
        new kit::BarButtonItem(kit::Image::named(QStringLiteral("PublishMessage")),
                               kit::BarButtonItem::StylePlain, this, &KTTopicDetail::onClickRightButtonItem));
    setTitle(QStringLiteral("话题详情"));
}

void KTTopicDetail::initSubViews()
{
    view()->addSubview(topicInfoBG());
    topicInfoBG()->addSubview(topicInfoTable());
}

kit::View* KTTopicDetail::topicInfoBG()
{
    if (!m_topicInfoBG) {
        m_topicInfoBG = new kit::View(QRectF(0, 0, W(), H() - 64));
        m_topicInfoBG->setBackgroundColor(kit::Color::whiteColor());
        m_topicInfoBG->setObjectName(QStringLiteral("topicInfoBG"));
        // The list learns of the view where it is created, so a view built anew after the old one
        // was destroyed reaches it too. The table below does the same.
        m_list->setView(m_topicInfoBG);
    }
    return m_topicInfoBG;
}

kit::TableView* KTTopicDetail::topicInfoTable()
{
    if (!m_topicInfoTable) {
        // The two closures are the table's ways to reload from the start and to fetch more; both
        // end in m_list.
        m_topicInfoTable = KTListTables::refreshingTable(
            this, this, this, topicInfoBG()->bounds(), kit::Color::groupTableViewBackground(),
            [this] { loadTopicData(); }, [this] { loadTopicMoreInfo(); });
        m_topicInfoTable->setObjectName(QStringLiteral("topicInfoTable"));
        m_list->setTable(m_topicInfoTable);
        auto* press = new kit::LongPressGestureRecognizer;
        press->setDelegate(this);
        press->addTarget(this, &KTTopicDetail::handleLongPressTableCell);
        kit::addGestureRecognizer(m_topicInfoTable, press);
        // The header belongs to the table, so it scrolls together with the posts.
        m_topicInfoTable->setTableHeaderView(topicHeader());
    }
    return m_topicInfoTable;
}

KTTopicDetailHeader* KTTopicDetail::topicHeader()
{
    if (!m_topicHeader) {
        m_topicHeader = new KTTopicDetailHeader;
        m_topicHeader->setDelegate(this);
        m_topicHeader->setObjectName(QStringLiteral("topicHeader"));
    }
    return m_topicHeader;
}

// ---------------------------------------------------------------------------------------
// Entry, leaving and the composer

void KTTopicDetail::onClickLeftButtonItem()
{
    // The block runs before the pop, while the screen and its flag certainly still exist.
    if (m_dismissBlock)
        m_dismissBlock(m_isAttentionChanged);
    if (kit::NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void KTTopicDetail::onClickRightButtonItem()
{
    KTNavigator::ComposerStart start;
    start.releaseFrom = 1;
    // Until the topic's information has arrived, the composer opens without a preset topic.
    if (m_topicInfoDic) {
        start.topic = KTNavigator::ComposerTopic{
            m_topicId, kit::describe(m_topicInfoDic->value(QStringLiteral("name"))),
            kit::describe(m_topicInfoDic->value(QStringLiteral("show_template")))};
    }
    // The composer calls back at a time of its own, so it holds only a guarded pointer to this
    // screen.
    QPointer<KTTopicDetail> self(this);
    start.published = [self] {
        if (self)
            self->composerDidPublish();
    };
    if (kit::ViewController* composer = KTNavigator::shared().composer(start))
        pushScreen(composer);
}

void KTTopicDetail::composerDidPublish()
{
    loadTopicData();
    // Making a strip at the very top visible brings the table back to its start, where the
    // reloaded list begins.
    topicInfoTable()->scrollRectToVisible(QRectF(0, 0, W(), 20 * KTTopicDetailCell::screenScale()), true);
}

// Takes over the screen it is given: without a navigation controller to push it on, the screen is
// released. Callers therefore finish setting it up first and do not touch it afterwards.
void KTTopicDetail::pushScreen(kit::ViewController* screen, bool animated)
{
    if (kit::NavigationController* nav = navigationController())
        nav->pushViewController(screen, animated);
    else
        kit::releaseController(screen);
}

// ---------------------------------------------------------------------------------------
// Loading

void KTTopicDetail::getTopicInfo()
{
    QPointer<KTTopicDetail> self(this);
    KTHotMessageInterface::shareInterface().viewTopicWithTopicId(
        m_topicId,
        [self](const QJsonValue& reply) {
            // A refused answer changes nothing: the dictionary keeps its former content, or stays
            // empty, and the header is not refilled.
            const KTReply answer = KTReply::status(reply);
            if (!self || !answer.isSuccess())
                return;
            self->m_topicInfoDic = answer.payload().toObject();
            self->topicHeader()->setTopicInfo(*self->m_topicInfoDic);
        },
        [](const kit::HttpError&) {}, this);
}

void KTTopicDetail::loadTopicData()
{
    m_list->reload();
}

void KTTopicDetail::loadTopicMoreInfo()
{
    m_list->loadMore();
}

// ---------------------------------------------------------------------------------------
// Rows and the posts' host

KTPostTables::PostList* KTTopicDetail::postListOf(const QObject*)
{
    // This page has a single post list, so the object asking makes no difference.
    return m_list;
}

KTPostActions* KTTopicDetail::postActionsOf(PostList&)
{
    return m_actions;
}

void KTTopicDetail::openRow(const KTMessageTableItemPtr& post)
{
    m_actions->openPost(post);
}

KTMessageTableItemPtr KTTopicDetail::postWithID(const QString& postID)
{
    return findPost(m_list->items(), postID);
}

void KTTopicDetail::reloadPost(const KTMessageTableItemPtr&)
{
    // The one changed post is not looked up; the whole table is redrawn from the list's items.
    m_list->reloadTable();
}

void KTTopicDetail::removePost(const QString& postID)
{
    m_list->removePostWithID(postID);
}

// ---------------------------------------------------------------------------------------
// The header: following the topic, the introduction

void KTTopicDetail::KTTopicDetailHeader_withEvent(KTTopicDetailHeader*, unsigned event)
{
    // Both events raise the flag, the introduction's too, because the follow can be changed there.
    // The left button passes it on to the dismiss block.
    m_isAttentionChanged = true;
    if (event == 0) {
        attentionTopic();
        // The tap does not touch m_topicInfoDic; this flag lets openIntroduction() bring it up to
        // date.
        m_isClickAttention = true;
    } else if (event == 1) {
        openIntroduction();
    }
}

void KTTopicDetail::attentionTopic()
{
    auto* notice = new KTAlertView(topicInfoBG()->bounds(), QStringLiteral("关注成功"), 0);
    notice->show(topicInfoBG(), [] {});
    KTTopicFollows::send(m_topicId, QStringLiteral("add"));
}

void KTTopicDetail::openIntroduction()
{
    auto* introduce = new KTTopicIntroduce;
    // A follow tapped in the header is written into the dictionary just before the introduction
    // reads it: an "isattention" of "1" becomes "99". The flag is used up here, so a later visit
    // does not overwrite an unfollow made in the introduction meanwhile.
    if (m_isClickAttention) {
        m_isClickAttention = false;
        if (m_topicInfoDic)
            m_topicInfoDic->insert(QStringLiteral("isattention"), QStringLiteral("99"));
    }
    introduce->setTopicInfo(m_topicInfoDic);
    QPointer<KTTopicDetail> self(this);
    // The introduction reports the follow state when it is left: true is stored as "99", false as
    // "1", and the header is refilled from the same dictionary. If the information never arrived
    // there is nothing to update.
    introduce->setDismissBlock([self](bool following) {
        if (!self || !self->m_topicInfoDic)
            return;
        self->m_topicInfoDic->insert(QStringLiteral("isattention"),
                                     following ? QStringLiteral("99") : QStringLiteral("1"));
        self->topicHeader()->setTopicInfo(*self->m_topicInfoDic);
    });
    // Pushed last, since pushScreen() may release the introduction at once.
    pushScreen(introduce);
}
