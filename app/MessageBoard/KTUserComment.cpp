/*
 * Runs the page of a single post by joining a table to four helpers: the list, the reply bar, the
 * comment actions and the post actions. The refresh header and the load-more footer ask the list
 * for data, and the table reads the post (section 0) and the comments (section 1) back from it.
 * The table gets its delegate and data source only once the list reports a post, because the row
 * methods use the post without a null check. Views are built on first use and kept in QPointers,
 * so a view deleted elsewhere reads as null.
 */
#include "MessageBoard/KTUserComment.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTStyle.h"
#include "Common/UIView+SZKestrum.h"
#include "MessageBoard/KTCommentActions.h"
#include "MessageBoard/KTCommentReplyBar.h"
#include "MessageBoard/KTCommentTableCell.h"
#include "MessageBoard/KTCommentTextView.h"
#include "MessageBoard/KTMessageTableCell.h"
#include "Post/KTPostActions.h"
#include "kit/core/Strings.h"
#include "kit/core/Value.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/LoadMoreFooter.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/RefreshHeader.h"
#include "kit/ui/Screen.h"

#include <memory>

namespace {

constexpr double kKTUserCommentReplyViewHeight = KTCommentReplyBar::kReplyViewHeight;

// Separate identifiers keep the two kinds of cell in separate reuse pools, so a dequeued cell has
// the type its qobject_cast expects.
const QString kCommentedPostCell = QStringLiteral("objectTableCell");
const QString kCommentCell = QStringLiteral("listTableCell");

using KTStyle::H;
using KTStyle::W;

// The page's content view. Tearing a window down takes the keyboard from the reply box
// while this view's subviews are being destroyed; the view says when its teardown begins,
// so the reply bar leaves them alone from then on.
class CommentContentView : public kit::View {
public:
    // The flag is shared with the reply bar through goneFlag(). Shared ownership lets either side
    // go first without leaving the other a dangling pointer.
    CommentContentView(const QRectF& frame, std::shared_ptr<bool> gone)
        : kit::View(frame), m_gone(std::move(gone))
    {
    }
    // A destructor's body runs before the base class deletes the child widgets, so the flag is
    // already true when the first child goes.
    ~CommentContentView() override { *m_gone = true; }

private:
    std::shared_ptr<bool> m_gone;
};

}  // namespace

// Members are initialised in the order the class declares them, and the reply bar and the comment
// actions take *m_list. The list therefore has to stay declared ahead of them.
KTUserComment::KTUserComment(QObject* parent)
    : KTViewController(parent),
      m_list(new KTCommentList(this)),
      m_replyBar(new KTCommentReplyBar(*m_list, *this, this)),
      m_actions(new KTCommentActions(*m_list, *this, this)),
      m_postActions(new KTPostActions(*this, this))
{
    m_postActions->setFollowToasts(false);
    connect(m_postActions, &KTPostActions::liked, this, [this] {
        // The signed-in user shows first among the likers at once.
        KTAccessNetInfo& me = KTAccessNetInfo::shareKTAccessNetInfo();
        // likeHeaderArray() returns a reference to the list's own array, so this changes the data
        // that cellForRowAtIndexPath hands to the likers view the next time the post's row is
        // built.
        likeHeaderArray().prepend(
            QJsonObject{{QStringLiteral("avatar"), me.avatar()}, {QStringLiteral("userid"), me.uuid()}});
    });
    // The flag is what the back item passes to the dismiss block. It stays true once a favourite
    // was made, unless setIsCollection changes it.
    connect(m_postActions, &KTPostActions::collected, this, [this] { m_isCollection = true; });
}

KTUserComment::~KTUserComment()
{
    // The reply bar is told before the loop below, which may delete views it works with.
    m_replyBar->contentGone();
    // Only views without a parent widget are deleted here; the others go with their parent. The
    // braces copy raw pointers before the first deletion, so the order counts: the container comes
    // last, because deleting it takes its children along and would leave their pointers in this
    // list dangling.
    for (QWidget* view : std::initializer_list<QWidget*>{m_commentLikeView, m_emptyCommentInfo,
                                                         m_loadFailedInfo, m_commentTable, m_viewBg})
        if (view && !view->parentWidget())
            delete view;
}

QString KTUserComment::toUserID() const
{
    return m_replyBar->toUserID();
}

qint64 KTUserComment::longPressIndex() const
{
    return m_actions->longPressIndex();
}

double KTUserComment::keyboardHeight() const
{
    return m_replyBar->keyboardHeight();
}

// ---------------------------------------------------------------------------------------
// Start-up and the views

void KTUserComment::viewDidLoad()
{
    KTViewController::viewDidLoad();
    setNavigationBar();
    // Has to be set before initSubViews, which starts the first load. Until the callback has run
    // the table does not ask this page for rows, and objectCellItem() need not be valid.
    m_list->setOnPost([this] {
        commentTable()->setDelegate(this);
        commentTable()->setDataSource(this);
    });
    initSubViews();
    // The preset reply target is read here, so setCommentUserId and setToNickname have to be
    // called before the view loads.
    m_replyBar->start(m_commentUserId, m_toNickname);
    m_commentSubjectHeight = 0;
    // Loading starts from "no favourite made", so a value given to setIsCollection earlier does
    // not survive this line.
    m_isCollection = false;
}

void KTUserComment::setNavigationBar()
{
    navigationItem()->setLeftBarButtonItem(
        new kit::BarButtonItem(kit::Image::named(QStringLiteral("LeftNavigationBar")),
                               kit::BarButtonItem::StylePlain, this, &KTUserComment::onClickLeftButtonItem));
    setTitle(QStringLiteral("详情"));
}

void KTUserComment::initSubViews()
{
    view()->setBackgroundColor(kit::Color::groupTableViewBackground());
    view()->addSubview(viewBg());
    viewBg()->addSubview(commentTable());
    // Added after the table, so the reply view lies on top wherever the two overlap.
    viewBg()->addSubview(replyView());
    replyView()->addSubview(replyTopLine());
    replyView()->addSubview(replayText());
    replyView()->addSubview(replayButton());
    // The header starts refreshing at once: the first page leaves during start-up.
    commentTable()->refreshHeader()->beginRefreshing();
}

kit::View* KTUserComment::viewBg()
{
    if (!m_viewBg) {
        // The view is as high as the screen less 64: with H() at 667 it is 603. The table below
        // takes the same height less the reply bar's.
        m_viewBg = new CommentContentView(QRectF(0, 0, W(), H() - 64), m_replyBar->goneFlag());
        m_viewBg->setBackgroundColor(kit::Color::clear());
        m_viewBg->setObjectName(QStringLiteral("viewBg"));
    }
    return m_viewBg;
}

kit::TableView* KTUserComment::commentTable()
{
    if (!m_commentTable) {
        auto* table = new kit::TableView(QRectF(0, 0, W(), H() - 64 - kKTUserCommentReplyViewHeight),
                                         kit::TableView::Plain);
        table->setSeparatorStyle(kit::TableView::SeparatorNone);
        table->setBackgroundColor(kit::Color::clear());
        table->setObjectName(QStringLiteral("commentTable"));
        // Pulling down and the start-up refresh take the same path: the header's block calls
        // loadCommentInfo, which reloads the list.
        auto* header = new kit::RefreshHeader([this] { loadCommentInfo(); }, this);
        header->setImages(headerIdleImageArray(), kit::RefreshHeader::Idle);
        header->setImages(headerPullingImageArray(), kit::RefreshHeader::Pulling);
        header->setImages(headerRefreshingImageArray(), kit::RefreshHeader::Refreshing);
        table->setRefreshHeader(header);
        table->setLoadMoreFooter(new kit::LoadMoreFooter([this] { loadCommentMoreInfo(); }, this));
        // Offered once a first page has come.
        table->loadMoreFooter()->setHidden(true);
        auto* press = new kit::LongPressGestureRecognizer;
        press->setMinimumPressDuration(1.0);
        press->setDelegate(this);
        press->addTarget(this, &KTUserComment::handleLongPressTableCell);
        kit::addGestureRecognizer(table, press);
        // Stored before the list receives its views and the table, so that a call back into
        // commentTable() finds this table and does not build a second one.
        m_commentTable = table;
        m_list->setView(viewBg());
        m_list->setEmptyFooter(emptyCommentInfo());
        m_list->setFailedNotice(loadFailedInfo());
        // The post's page answers as its own list: no rows until a first page brings the post.
        m_list->setTable(table);
    }
    return m_commentTable;
}

KTCommentLikeView* KTUserComment::commentLikeView()
{
    if (!m_commentLikeView) {
        // One likers view serves the page and is put into the post's card when needed. It starts
        // with an empty frame because cellForRowAtIndexPath sets the real one from the card's
        // height.
        m_commentLikeView = new KTCommentLikeView(QRectF());
        m_commentLikeView->setObjectName(QStringLiteral("commentLikeView"));
    }
    return m_commentLikeView;
}

kit::Label* KTUserComment::emptyCommentInfo()
{
    if (!m_emptyCommentInfo) {
        m_emptyCommentInfo = new kit::Label(QRectF(0, 0, 0, 50 * KTStyle::s()));
        m_emptyCommentInfo->setFont(KTStyle::secondaryFont());
        m_emptyCommentInfo->setBackgroundColor(kit::Color::clear());
        m_emptyCommentInfo->setTextAlignment(kit::TextAlignment::Center);
        m_emptyCommentInfo->setText(QStringLiteral("我要发评论!"));
        m_emptyCommentInfo->setTextColor(kit::Color::lightGray());
        m_emptyCommentInfo->setObjectName(QStringLiteral("emptyCommentInfo"));
    }
    return m_emptyCommentInfo;
}

kit::Label* KTUserComment::loadFailedInfo()
{
    if (!m_loadFailedInfo) {
        // The upper half of the empty table, under the pull-to-refresh header.
        m_loadFailedInfo = new kit::Label(QRectF(0, 0, 0, (H() - 64 - kKTUserCommentReplyViewHeight) / 2));
        m_loadFailedInfo->setFont(KTStyle::secondaryFont());
        m_loadFailedInfo->setBackgroundColor(kit::Color::clear());
        m_loadFailedInfo->setTextAlignment(kit::TextAlignment::Center);
        m_loadFailedInfo->setNumberOfLines(0);
        m_loadFailedInfo->setTextColor(kit::Color::gray());
        m_loadFailedInfo->setObjectName(QStringLiteral("loadFailedInfo"));
    }
    return m_loadFailedInfo;
}

kit::View* KTUserComment::replyView()
{
    return m_replyBar->replyView();
}

kit::View* KTUserComment::replyTopLine()
{
    return m_replyBar->replyTopLine();
}

KTCommentTextView* KTUserComment::replayText()
{
    return m_replyBar->replayText();
}

kit::Button* KTUserComment::replayButton()
{
    return m_replyBar->replayButton();
}

// ---------------------------------------------------------------------------------------
// Loading

void KTUserComment::loadCommentInfo()
{
    m_list->reload();
}

void KTUserComment::loadCommentMoreInfo()
{
    // Not sent while a reload is out: that answer decides what the next page is.
    m_list->loadMore();
}

void KTUserComment::loadCommentWithPageIndex(const QString& page)
{
    m_list->requestPage(kit::integerValue(page));
}

void KTUserComment::onClickLeftButtonItem()
{
    // The block runs before the pop, after which this page may be gone, and it runs even without a
    // navigation controller.
    if (m_dismissBlock)
        m_dismissBlock(m_isCollection);
    if (kit::NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void KTUserComment::pushScreen(kit::ViewController* screen, bool animated)
{
    if (kit::NavigationController* nav = navigationController())
        nav->pushViewController(screen, animated);
    else
        kit::releaseController(screen);
}

// ---------------------------------------------------------------------------------------
// The table: the post, then the comments

int KTUserComment::numberOfRowsInSection(kit::TableView*, int section)
{
    // The post's section claims one row without looking whether there is a post. That holds
    // because the data source is attached only after the post has come.
    return section == 0 ? 1 : int(m_list->comments().size());
}

kit::TableViewCell* KTUserComment::cellForRowAtIndexPath(kit::TableView* tableView,
                                                         const kit::IndexPath& indexPath)
{
    if (indexPath.section == 0) {
        auto* cell = qobject_cast<KTMessageTableCell*>(tableView->dequeueReusableCell(kCommentedPostCell));
        if (!cell) {
            cell = new KTMessageTableCell(kit::TableViewCell::StyleDefault, kCommentedPostCell);
            cell->setSelectionStyle(kit::TableViewCell::SelectionStyleNone);
        }
        const KTCommentSubjectItemPtr& post = objectCellItem();
        // Has to come before the likers are placed: the code below adds to the height the card has
        // after this call.
        cell->setMessageItem(post);
        KTCommentLikeView* likers = commentLikeView();
        if (post->likeCountValue() > 0) {
            // The likers' row is 25 scaled units plus a fixed 20, so 45 at a scale of 1. A card
            // 200 high then grows to 245 and the likers start at 245 - 45 = 200, just under the
            // card's own content. postRowHeight repeats this formula, and the two have to change
            // together.
            const double row = 25 * KTStyle::s() + 20;
            kit::View* card = cell->cellBg();
            SZKestrum::setHeight(card, SZKestrum::height(card) + row);
            likers->setFrame(
                QRectF(7 * KTStyle::s(), SZKestrum::height(card) - row, W() - 14 * KTStyle::s(), row));
            card->addSubview(likers);
            likers->setHidden(false);
            likers->setLikeArray(likeHeaderArray());
            likers->setDelegate(this);
            likers->likeImage()->setImage(kit::Image::named(post->isLike() == u"99"
                                                                ? QStringLiteral("HotMessageSupport")
                                                                : QStringLiteral("HotMessageNoSupport")));
        } else if (likers->parentWidget() == cell->cellBg()) {
            // A reused cell may still hold the likers from an earlier pass. They are hidden when
            // the post has no likes, the same case in which postRowHeight adds nothing for them.
            likers->setHidden(true);
        }
        cell->setActions(m_postActions);
        return cell;
    }

    auto* cell = qobject_cast<KTCommentTableCell*>(tableView->dequeueReusableCell(kCommentCell));
    if (!cell)
        cell = new KTCommentTableCell(kit::TableViewCell::StyleDefault, kCommentCell);
    if (const KTCommentTableItemPtr comment = m_list->commentAt(indexPath.row))
        cell->setCommentItem(comment);
    // The tag carries the row, so the comment in row 3 gets kControlTagBase + 3 and an action can
    // find the row from the button alone. It is set on each pass because a reused cell may now
    // stand in another row.
    const int tag = KTCommentActions::kControlTagBase + indexPath.row;
    auto wire = [this, tag](kit::Button* control, void (KTCommentActions::*action)(kit::Button*)) {
        control->addTarget(m_actions, action, kit::ControlEventTouchUpInside);
        control->setTag(tag);
    };
    wire(cell->supportButton(), &KTCommentActions::likeComment);
    wire(cell->headImageButton(), &KTCommentActions::commentAuthor);
    wire(cell->userName(), &KTCommentActions::commentAuthor);
    wire(cell->toNicknameButton(), &KTCommentActions::commentAuthor);
    return cell;
}

double KTUserComment::postRowHeight()
{
    const KTCommentSubjectItemPtr& post = objectCellItem();
    // The test is the same as in cellForRowAtIndexPath. If the two differed, the likers would be
    // cut off or an empty strip would stay under the card.
    const double likers = post->likeCountValue() > 0 ? 25 * KTStyle::s() + 20 : 0;
    return KTMessageTableCell::heightForMessageItem(*post) + likers;
}

double KTUserComment::heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath)
{
    if (indexPath.section == 0) {
        // Kept because the reply bar reads it through replyPostRowHeight(). It is the height from
        // the table's last request, and 0 until the table has asked.
        m_commentSubjectHeight = postRowHeight();
        return m_commentSubjectHeight;
    }
    return m_list->commentHeight(indexPath.row);
}

double KTUserComment::heightForHeaderInSection(kit::TableView*, int section)
{
    // The post's section has no header, and the comments' header disappears when the post counts
    // no comments. The number comes from the post, not from the comments loaded so far.
    return section == 1 && objectCellItem()->commentCountValue() >= 1 ? 30 * KTStyle::s() : 0;
}

QWidget* KTUserComment::viewForHeaderInSection(kit::TableView*, int)
{
    // Answers for both sections with a newly built view; for the post's section the height of 0
    // keeps it out of sight.
    return sectionHeaderView();
}

kit::View* KTUserComment::sectionHeaderView()
{
    const double s = KTStyle::s();
    auto* outer = new kit::View(QRectF(0, 0, W(), 30 * s));
    outer->setBackgroundColor(kit::Color::groupTableViewBackground());
    // The strip is inset by 7 scaled units on each side, like the likers' row: at a width of 375
    // and a scale of 1 it starts at 7 and is 361 wide.
    auto* inner = new kit::View(QRectF(7 * s, 0, W() - 14 * s, 30 * s), outer);
    inner->setBackgroundColor(KTStyle::commentPanel());
    outer->addSubview(inner);
    auto* icon = new kit::ImageView(QRectF(10, 8 * s, 14 * s, 14 * s), inner);
    icon->setContentMode(kit::ContentMode::Center);
    icon->setImage(kit::Image::named(QStringLiteral("HotMessageNoDiscuss")));
    inner->addSubview(icon);
    // The text starts 5 past the icon's right edge: at a scale of 1 the icon spans 10 to 24 and
    // the label begins at 14 + 15 = 29.
    auto* count = new kit::Label(QRectF(14 * s + 15, 0, W() / 2, 30 * s), inner);
    count->setTextAlignment(kit::TextAlignment::Left);
    count->setTextColor(kit::Color::darkGray());
    count->setFont(KTStyle::detailFont());
    // This is the post's own total, which can be larger than the number of rows while further
    // pages are still to be loaded.
    count->setText(QStringLiteral(" 共%1条评论").arg(objectCellItem()->commentCount()));
    count->setObjectName(QStringLiteral("commentCountLabel"));
    inner->addSubview(count);
    return outer;
}

void KTUserComment::didSelectRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath)
{
    m_replyBar->rowSelected(indexPath);
}

void KTUserComment::scrollViewWillBeginDecelerating(kit::ScrollView* scrollView)
{
    // The table's flick closes the keyboard; the reply box's own scrolling does not.
    if (scrollView == m_commentTable)
        replayText()->resignFirstResponder();
}

// ---------------------------------------------------------------------------------------
// The reply bar

void KTUserComment::changeReplayTextFrame(qint64 lines)
{
    m_replyBar->changeReplayTextFrame(lines);
}

void KTUserComment::onClickObjectCommentButton(kit::Button*)
{
    m_replyBar->commentOnPost();
}

void KTUserComment::onClickInputSend()
{
    m_replyBar->send();
}

// ---------------------------------------------------------------------------------------
// The post's host, and the comments' long press

KTMessageTableItemPtr KTUserComment::postWithID(const QString& postID)
{
    const KTCommentSubjectItemPtr& post = objectCellItem();
    // Null while no post has come, and null for an id other than this page's post, so an action
    // that asks for another post finds nothing here.
    return post && post->postID() == postID ? post : nullptr;
}

bool KTUserComment::commentHere(const KTMessageTableItemPtr&)
{
    m_replyBar->commentOnPost();
    return true;
}

void KTUserComment::handleLongPressTableCell(kit::LongPressGestureRecognizer* recognizer)
{
    // The keyboard is dismissed on each call, whatever state the recognizer is in, before the
    // comment actions look at the press.
    replayText()->resignFirstResponder();
    m_actions->longPress(recognizer);
}

void KTUserComment::deleteCommetRecordWithCommentID(const QString& commentID)
{
    m_actions->deleteComment(commentID);
}

void KTUserComment::KTCommentLikeView_withButtonIndex(KTCommentLikeView*, qint64 index)
{
    m_actions->liker(index);
}
