#pragma once

#include "kit/ui/Forward.h"
#include "kit/ui/TextView.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class KTCommentList;
class KTCommentTextView;
namespace kit {
struct IndexPath;
struct Notification;
}  // namespace kit

// What the reply bar needs of the page it sits on.
class KTCommentReplyHost {
public:
    virtual ~KTCommentReplyHost() = default;
    // The view its notices and toasts show on.
    virtual kit::View* replyNoticeView() = 0;
    // The table of the post and its comments.
    virtual kit::TableView* replyTable() = 0;
    // The height of the post's row above the comments.
    virtual double replyPostRowHeight() = 0;
    // A reply was accepted: the comments load again from their first page.
    virtual void replyAccepted() = 0;
};

// The post page's reply bar: a rounded text box and "发送" at the foot of the page, riding
// on the keyboard and growing with the text up to a cap; whom a reply goes to (the post,
// or one commenter); the 200-unit limit; and sending with each answer's handling. Not a
// widget: it makes the bar's views, and the page places them.
class KTCommentReplyBar : public QObject, public kit::TextViewDelegate {
    Q_OBJECT
public:
    // The bar's height with one line of text.
    static constexpr double kReplyViewHeight = 49;

    // Replies to the post and the comments of `list`; `host` outlives the bar (its parent).
    KTCommentReplyBar(KTCommentList& list, KTCommentReplyHost& host, QObject* parent);
    ~KTCommentReplyBar() override;

    kit::View* replyView();
    kit::View* replyTopLine();
    KTCommentTextView* replayText();
    kit::Button* replayButton();

    // The target and the placeholder the page opens with; observes the keyboard and the text.
    void start(const QString& commentUserId, const QString& toNickname);
    // The page's content view is going: the bar's views are no longer touched.
    void contentGone() { *m_gone = true; }
    std::shared_ptr<bool> goneFlag() const { return m_gone; }

    const QString& toUserID() const { return m_toUserID; }
    double keyboardHeight() const { return m_keyboardHeight; }
    bool isSending() const { return m_sending; }

    void keyboardWillShow(const kit::Notification& notification);
    void keyboardWillHide(const kit::Notification& notification);
    void textViewEditChanged();
    void changeReplayTextFrame(qint64 lines);
    // A tap on a row of the table.
    void rowSelected(const kit::IndexPath& indexPath);
    // The post's comment button: back to a comment on the post, and the keyboard.
    void commentOnPost();
    void send();
    // Only blanks: no comment to send.
    static bool isWholeEnptyWithString(const QString& text);

    // kit::TextViewDelegate
    bool shouldChangeTextInRange(kit::TextView* textView, kit::TextRange range, const QString& text) override;

private:
    void layOut(double keyboard, qint64 lines);
    void setTarget(const QString& userID, const QString& placeHolder);
    void answered(const QJsonValue& reply);
    kit::View* showNotice(const QString& text, int alertType, std::function<void()> block);
    bool gone() const { return *m_gone; }

    KTCommentList& m_list;
    KTCommentReplyHost& m_host;
    std::shared_ptr<bool> m_gone = std::make_shared<bool>(false);
    QPointer<kit::View> m_replyView;
    QPointer<kit::View> m_replyTopLine;
    QPointer<KTCommentTextView> m_replayText;
    QPointer<kit::Button> m_replayButton;
    QPointer<kit::View> m_cutNotice;  // says that a text too long was cut
    QString m_toUserID = QString("");
    double m_keyboardHeight = 0;
    bool m_sending = false;
    // Accepted, and the text stays until "评论成功!" closes: nothing more goes out meanwhile.
    bool m_accepted = false;
};
