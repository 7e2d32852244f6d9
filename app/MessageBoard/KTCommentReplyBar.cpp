/*
 * Runs the reply box at the foot of a post: its layout, its target and the sending of a comment.
 * start() sets the first target and begins observing text and keyboard changes, and both kinds of
 * change end in layOut, which places the bar above the keyboard and fits it to the text.
 * m_toUserID and the placeholder are changed together, so the box names the person the reply goes
 * to. Sending passes through two states, m_sending until the server answers and m_accepted until
 * the success notice ends, and no second comment can start in either.
 */
#include "MessageBoard/KTCommentReplyBar.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTAlertView.h"
#include "Common/KTHotMessageInterface.h"
#include "Common/KTReply.h"
#include "Common/KTStyle.h"
#include "Common/KTUtility.h"
#include "MessageBoard/KTCommentList.h"
#include "MessageBoard/KTCommentTextView.h"
#include "kit/core/Log.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/Strings.h"
#include "kit/core/Value.h"
#include "kit/net/HttpClient.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableView.h"
#include "kit/ui/Toast.h"

namespace {

constexpr int kKTUserCommentReplyTextTop = 8;
constexpr int kKTUserCommentReplyButtonWidth = 80;
// Compared with QString::size(), which counts UTF-16 units, so an emoji outside the basic plane
// uses two of the 200.
constexpr int kReplyMaxLength = 200;

constexpr double kTop = kKTUserCommentReplyTextTop;
constexpr double kButtonWidth = kKTUserCommentReplyButtonWidth;
constexpr double kBarHeight = KTCommentReplyBar::kReplyViewHeight;
constexpr double kLineHeight = kBarHeight - 2 * kTop;  // 33: the box and the button on one line

const QString kCommentOnPost = QStringLiteral("写评论...");
const QString kCutNotice = QStringLiteral("评论最多200个字\n多出的已删去");

using KTStyle::H;
using KTStyle::W;

QFont barFont()
{
    return KTStyle::bodyFont();
}

}  // namespace

KTCommentReplyBar::KTCommentReplyBar(KTCommentList& list, KTCommentReplyHost& host, QObject* parent)
    : QObject(parent), m_list(list), m_host(host)
{
}

KTCommentReplyBar::~KTCommentReplyBar()
{
    // The observers registered in start() capture this object directly, so they must be removed
    // before it goes.
    kit::NotificationCenter::defaultCenter().removeObserver(this);
    // Views made before the page placed them belong to no view tree yet.
    for (QWidget* view :
         std::initializer_list<QWidget*>{m_replyView, m_replyTopLine, m_replayText, m_replayButton})
        if (view && !view->parentWidget())
            delete view;
}

// The four view getters build their view on first use and without a parent. The page places them;
// the destructor deletes those it never placed.
kit::View* KTCommentReplyBar::replyView()
{
    if (!m_replyView) {
        m_replyView = new kit::View(QRectF(0, H() - 64 - kBarHeight, W(), kBarHeight));
        m_replyView->setBackgroundColor(kit::Color::whiteColor());
        m_replyView->setObjectName(QStringLiteral("replyView"));
    }
    return m_replyView;
}

kit::View* KTCommentReplyBar::replyTopLine()
{
    if (!m_replyTopLine) {
        m_replyTopLine = new kit::View(QRectF(0, 0, W(), 1));
        m_replyTopLine->setBackgroundColor(kit::Color::groupTableViewBackground());
    }
    return m_replyTopLine;
}

KTCommentTextView* KTCommentReplyBar::replayText()
{
    if (!m_replayText) {
        const double s = KTStyle::s();
        // With a scale of 1 and a width of 375, the box runs from 7 to 295 and the button from 302
        // to 368, leaving 7 between them and 7 at the right edge.
        m_replayText = new KTCommentTextView(QRectF(7 * s, kTop, W() - 7 * s - kButtonWidth, kLineHeight));
        m_replayText->setCornerRadius(15);
        m_replayText->setMasksToBounds(true);
        m_replayText->setBorderWidth(1);
        m_replayText->setBorderColor(kit::Color::groupTableViewBackground());
        m_replayText->setReturnKeyType(kit::TextView::ReturnKeySend);
        m_replayText->setEnablesReturnKeyAutomatically(true);
        m_replayText->setAutocorrectionEnabled(false);
        m_replayText->setDelegate(this);
        m_replayText->setObjectName(QStringLiteral("replayText"));
    }
    return m_replayText;
}

kit::Button* KTCommentReplyBar::replayButton()
{
    if (!m_replayButton) {
        const double s = KTStyle::s();
        m_replayButton =
            new kit::Button(QRectF(W() - kButtonWidth + 7 * s, kTop, kButtonWidth - 14 * s, kLineHeight));
        m_replayButton->setTitle(QStringLiteral("发送"));
        m_replayButton->setTitleColor(kit::Color::whiteColor());
        m_replayButton->titleLabel()->setFont(barFont());
        m_replayButton->setBackgroundColor(KTStyle::green());
        m_replayButton->setCornerRadius(10);
        m_replayButton->setMasksToBounds(true);
        m_replayButton->setEnabled(true);
        m_replayButton->addTarget(this, &KTCommentReplyBar::send, kit::ControlEventTouchUpInside);
        m_replayButton->setObjectName(QStringLiteral("replayButton"));
    }
    return m_replayButton;
}

// Sets the target the bar opens with. The placeholder depends on whether the nickname is null, not
// on the user id.
void KTCommentReplyBar::start(const QString& commentUserId, const QString& toNickname)
{
    m_toUserID = commentUserId.isNull() ? QString("") : commentUserId;
    replayText()->setPlaceHolder(toNickname.isNull() ? kCommentOnPost
                                                     : QStringLiteral("回复%1:").arg(toNickname));
    auto& center = kit::NotificationCenter::defaultCenter();
    // This observer is tied to the bar's own box, so typing elsewhere does not reach it. Passing
    // replayText() also creates the box if the page has not asked for it yet.
    center.addObserver(
        this, kit::UITextViewTextDidChangeNotification,
        [this](const kit::Notification&) { textViewEditChanged(); }, replayText());
    center.addObserver(this, kit::UIKeyboardWillShowNotification,
                       [this](const kit::Notification& n) { keyboardWillShow(n); });
    center.addObserver(this, kit::UIKeyboardWillHideNotification,
                       [this](const kit::Notification& n) { keyboardWillHide(n); });
}

// ---------------------------------------------------------------------------------------
// Layout and the keyboard

void KTCommentReplyBar::layOut(double keyboard, qint64 lines)
{
    if (gone())
        return;
    const double s = KTStyle::s();
    const double w = W();
    // One line or none gives the fixed bar. keyboardWillHide passes 1 on purpose, so a longer text
    // folds down to this size as well.
    if (lines <= 1) {
        replyView()->setFrame(QRectF(0, H() - 64 - kBarHeight - keyboard, w, kBarHeight));
        replayText()->setFrame(QRectF(7 * s, kTop, w - 7 * s - kButtonWidth, kLineHeight));
        replayButton()->setFrame(QRectF(w - kButtonWidth + 7 * s, kTop, kButtonWidth - 14 * s, kLineHeight));
        return;
    }
    // The bar grows upward from the keyboard, up to 75s of text; the button stays at its foot.
    const double h = KTUtility::textHeightString(replayText()->text(), barFont(),
                                                 replayText()->frame().width(), false, 75 * s);
    // Text 60 high gives a box of 70 and a bar of 70 + 16 = 86. The bar's top moves up by what it
    // gains, so its lower edge stays where the one-line layout has it.
    const double t = h + 10;
    replyView()->setFrame(QRectF(0, H() - 64 - t - 2 * kTop - keyboard, w, t + 2 * kTop));
    // Read after the bar has its new frame, because the box fills that height less the two margins
    // and the button is measured from its bottom: in a bar of 86 it starts at 86 - 8 - 33 = 45.
    const double barHeight = replyView()->frame().height();
    replayText()->setFrame(QRectF(7 * s, kTop, w - 7 * s - kButtonWidth, barHeight - 2 * kTop));
    replayButton()->setFrame(
        QRectF(w - kButtonWidth + 7 * s, barHeight - kTop - kLineHeight, kButtonWidth - 14 * s, kLineHeight));
}

void KTCommentReplyBar::changeReplayTextFrame(qint64 lines)
{
    // Uses the last keyboard height announced, so a change of text can resize the bar without a
    // new keyboard notification.
    layOut(m_keyboardHeight, lines);
}

void KTCommentReplyBar::keyboardWillShow(const kit::Notification& notification)
{
    if (gone())
        return;
    // Stored before the animation, whose block lays the bar out from this member.
    m_keyboardHeight = notification.userInfo.value(kit::UIKeyboardHeightKey).toDouble();
    const double duration = notification.userInfo.value(kit::UIKeyboardDurationKey).toDouble();
    QPointer<KTCommentReplyBar> self(this);
    kit::animate(duration, [self] {
        if (self && !self->gone())
            self->changeReplayTextFrame(self->replayText()->numberOfLinesOfText());
    });
}

void KTCommentReplyBar::keyboardWillHide(const kit::Notification& notification)
{
    if (gone())
        return;
    // Cleared so that a later change of text lays the bar out at the foot of the page and not
    // above a keyboard that has left.
    m_keyboardHeight = 0;
    const double duration = notification.userInfo.value(kit::UIKeyboardDurationKey).toDouble();
    QPointer<KTCommentReplyBar> self(this);
    kit::animate(
        duration,
        [self] {
            if (self && !self->gone())
                self->layOut(0, 1);
        },
        [self](bool) {
            // A longer text shows from its start again.
            if (self && !self->gone())
                self->replayText()->setContentOffset(QPointF(0, 0), false);
        });
}

// ---------------------------------------------------------------------------------------
// Editing

void KTCommentReplyBar::textViewEditChanged()
{
    // Notifications and answers can arrive late, so the handlers check gone() before they touch
    // the views.
    if (gone())
        return;
    KTCommentTextView* box = replayText();
    const qint64 lines = box->numberOfLinesOfText();
    // A Chinese composition is cut only once it is committed.
    const bool composing = kit::primaryInputLanguage() == u"zh-Hans" && box->hasMarkedText();
    // Exactly 200 is left alone; 201 is cut back to the limit. While a composition is marked the
    // text may be longer for a moment, and the change that commits it comes through here again.
    if (!composing && box->text().size() > kReplyMaxLength) {
        box->setText(kit::Strings::cut(box->text(), kReplyMaxLength));
        // The bar has no counter: a cut says so, once while its notice shows.
        if (!m_cutNotice)
            m_cutNotice = showNotice(kCutNotice, 2, [] {});
    }
    changeReplayTextFrame(lines);
}

bool KTCommentReplyBar::shouldChangeTextInRange(kit::TextView*, kit::TextRange, const QString& text)
{
    // Only an insertion that is a single line break counts as Return. Pasted text with line breaks
    // among other characters is let in.
    if (text != u"\n")
        return true;
    // Return sends, as the button does, and never while a reply is on its way.
    if (!m_sending && !m_accepted)
        send();
    // Refusing the change keeps the line break out of the box, whether or not a comment was sent.
    return false;
}

// ---------------------------------------------------------------------------------------
// The reply target

void KTCommentReplyBar::setTarget(const QString& userID, const QString& placeHolder)
{
    // The draft is discarded along with the old target, so words written to one person cannot go
    // to another.
    m_toUserID = userID;
    replayText()->setText(QString(""));
    replayText()->setPlaceHolder(placeHolder);
}

void KTCommentReplyBar::rowSelected(const kit::IndexPath& indexPath)
{
    kit::TableView* table = m_host.replyTable();
    // Done before the checks, so the row's highlight clears even when the tap leads to no reply.
    table->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.section == 0)
        return;
    const KTCommentTableItemPtr comment = m_list.commentAt(indexPath.row);
    // One's own comments cannot be replied to; the tap ends here.
    if (!comment || comment->userID() == KTAccessNetInfo::shareKTAccessNetInfo().uuid())
        return;
    // A reply to the same commenter keeps what has been written.
    if (comment->userID() != m_toUserID)
        setTarget(comment->userID(), QStringLiteral("回复%1：").arg(comment->nickName()));
    // Brings the comment being answered to the top of the table, away from the keyboard that is
    // about to rise.
    table->scrollToRowAtIndexPath(indexPath, kit::TableView::ScrollPositionTop, true);
    replayText()->becomeFirstResponder();
    // The target may just have changed and emptied the box, so the bar is fitted to its present
    // text.
    changeReplayTextFrame(replayText()->numberOfLinesOfText());
}

void KTCommentReplyBar::commentOnPost()
{
    // A draft already meant for the post is kept; only one addressed to a commenter is dropped.
    if (!m_toUserID.isEmpty())
        setTarget(QString(""), kCommentOnPost);
    replayText()->becomeFirstResponder();
}

// ---------------------------------------------------------------------------------------
// Sending

kit::View* KTCommentReplyBar::showNotice(const QString& text, int alertType, std::function<void()> block)
{
    // The notice is returned so that a caller can tell whether it is still showing, as the length
    // check does with m_cutNotice.
    kit::View* view = m_host.replyNoticeView();
    auto* notice = new KTAlertView(view->frame(), text, alertType);
    notice->show(view, std::move(block));
    return notice;
}

bool KTCommentReplyBar::isWholeEnptyWithString(const QString& text)
{
    // Spaces, tabs and line breaks alone count as empty. The trimming is for this test only:
    // send() passes the text on as it was typed.
    return text.trimmed().isEmpty();
}

void KTCommentReplyBar::send()
{
    // One tap, one comment: not while one is on its way or its text still shows.
    if (gone() || m_sending || m_accepted)
        return;
    replayText()->resignFirstResponder();
    // From here on each way out has to enable the button again: the empty text below, a failed
    // request, a refusal, or the end of the success notice.
    replayButton()->setEnabled(false);
    const QString text = replayText()->text();
    if (isWholeEnptyWithString(text)) {
        kit::View* view = m_host.replyNoticeView();
        auto* notice = new KTAlertView(view->bounds(), QStringLiteral("评论内容不能为空!"), 2);
        notice->show(view, [] {});
        replayButton()->setEnabled(true);
        return;
    }
    // Set only once the text has passed the check, so an empty attempt does not block the next
    // one.
    m_sending = true;
    QPointer<KTCommentReplyBar> self(this);
    KTHotMessageInterface::shareInterface().replyPostWithPostID(
        m_list.postID(), text, m_toUserID,
        [self](const QJsonValue& reply) {
            if (self)
                self->answered(reply);
        },
        [self](const kit::HttpError&) {
            if (!self || self->gone())
                return;
            // The text and the target are left in place, so the same comment can be sent again
            // with one tap.
            self->m_sending = false;
            self->replayButton()->setEnabled(true);
            kit::Toast::show(self->m_host.replyNoticeView(), QStringLiteral("网络不太顺畅哦~"));
        },
        this);
}

void KTCommentReplyBar::answered(const QJsonValue& reply)
{
    // The answer may echo the comment and whom it answers: people's data.
    KT_LOG_PRIVATE(QStringLiteral("replyPost->") + kit::describe(reply));
    // Cleared whatever the answer says; success then hands over to m_accepted, so sending stays
    // blocked without a gap.
    m_sending = false;
    if (gone())
        return;
    const KTReply answer = KTReply::status(reply);
    // A refusal shows the server's message, while an answer that is not a dictionary has none to
    // show and only enables the button. The text stays in the box in both cases.
    if (!answer.isDictionary() || !answer.isSuccess()) {
        replayButton()->setEnabled(true);
        if (answer.isDictionary())
            showNotice(answer.message(), 1, [] {});
        return;
    }
    // The text remains in the box while the success notice shows, and without this flag Return
    // would post it a second time.
    m_accepted = true;
    QPointer<KTCommentReplyBar> self(this);
    showNotice(QStringLiteral("评论成功!"), 2, [self] {
        if (!self || self->gone())
            return;
        self->m_accepted = false;
        self->replayButton()->setEnabled(true);
        self->setTarget(QString(""), kCommentOnPost);
        KTCommentReplyHost& host = self->m_host;
        host.replyAccepted();
        // With the sizes of now: the comments at the top when they fill the table, else its end.
        kit::TableView* table = host.replyTable();
        // The distance the table can scroll. With content of 1500 in a frame of 600 it is 900: a
        // post row of 400 puts the offset at 400, where the comments begin, and a post row of 1000
        // puts it at 900, the end. At zero or less everything fits and the table is not moved.
        const double d = table->contentSize().height() - table->frame().height();
        if (d > host.replyPostRowHeight())
            table->setContentOffset(QPointF(0, host.replyPostRowHeight()), false);
        else if (d > 0)
            table->setContentOffset(QPointF(0, d), false);
    });
}
