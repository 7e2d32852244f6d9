#pragma once

#include "Common/KTActionSheet.h"
#include "Post/KTMessageTableItem.h"
#include "kit/ui/Forward.h"

#include <QObject>
#include <QString>
#include <functional>

class KTPostHost;

// What a tap or a long press on a post does, in every list of posts: the pages behind it
// (its comments, its author, its topic, a photo, its link), likes and favourites (the
// record and the button change at once, the answer is only logged), the follow and its
// relation notice, and the long press's report of another's post or deletion of one's own.
// Each action is given the record it acts on; what follows an answer or a sheet acts on
// the post id captured when the user acted, never on a row. Not a widget: a child of its
// screen, reaching it only through KTPostHost, so answers that come after the screen
// closed are dropped with it (a follow's notice still goes out: KTFollowHelper owns it).
class KTPostActions : public QObject, public KTActionSheetDelegate {
    Q_OBJECT
public:
    static constexpr int kReportSheetTag = 8000;
    static constexpr int kDeleteSheetTag = 8001;

    KTPostActions(KTPostHost& host, QObject* parent);

    // Follows show "关注成功" or the network failure as a toast; the post's own page follows
    // quietly.
    void setFollowToasts(bool shown) { m_followToasts = shown; }

    void comment(KTMessageTableItemPtr post);
    void openPost(KTMessageTableItemPtr post);
    void openAuthor(KTMessageTableItemPtr post);
    void openTopic(KTMessageTableItemPtr post);
    void openPhoto(KTMessageTableItemPtr post, int photoIndex);
    void openWebLink(KTMessageTableItemPtr post);

    // "点赞成功" and a like sent; "用户已点过赞!" and nothing sent when the post is liked already.
    void like(KTMessageTableItemPtr post, kit::Button* sender);
    // A favourite added or taken back; the count never goes below 0.
    void collect(KTMessageTableItemPtr post, kit::Button* sender);
    // The follow button does what it shows: "＋关注" follows, every relation but "1" and "3".
    // The relation notice carries the record's relation when the follow is accepted, so a
    // second tap meanwhile (an unfollow) sends none.
    void follow(KTMessageTableItemPtr post);

    // The long press on a row of `recognizer`'s table: the sheet offers "删除" for the own
    // post and "举报" for another's. `postAt` gives the post of a row of that table.
    void longPress(kit::LongPressGestureRecognizer* recognizer,
                   const std::function<KTMessageTableItemPtr(kit::TableView* table, qint64 row)>& postAt);
    void pressed(KTMessageTableItemPtr post);
    QString longPressPostID() const { return m_longPressPostID; }
    void KTActionSheet_clickedButtonAtIndex(KTActionSheet* sheet, int buttonIndex) override;
    void report(KTMessageTableItemPtr post);
    void deletePost(const QString& postID);

    // The screen a post's link opens now: the web page, the network-failure page when the
    // channel has no Internet time or the network is unreachable, or nothing when the link is
    // no web address.
    static kit::ViewController* webLinkScreen(const QString& url);
    // The report page for a post ("post") or a comment ("comment").
    static kit::ViewController* reportScreen(const QString& type, const QString& id);

signals:
    void liked(KTMessageTableItemPtr post);
    void collected(KTMessageTableItemPtr post);

private:
    void showNotice(
        const QString& text, int alertType, std::function<void()> then = [] {});

    KTPostHost& m_host;
    bool m_followToasts = true;
    QString m_longPressPostID;
};
