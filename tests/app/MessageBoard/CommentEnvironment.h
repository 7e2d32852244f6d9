#pragma once

#include "BoardEnvironment.h"
#include "support/fixtures/CommentFixtures.h"

#include <QPointer>
#include <memory>

class KTUserComment;
class KTCommentTableCell;
class KTMessageTableCell;
namespace kit {
class Button;
}

namespace kt::test {

// The board's environment (stand-ins, session "me", messaging, window) with a post's page
// pushed over a plain root screen; the community stand-in serves the post, its likers
// and its comments from `comments` (the fixture's by default), 10 to a page.
class CommentEnvironment : public BoardEnvironment {
public:
    CommentEnvironment();

    // Pushes a page for the post and waits for its first page to be answered (unless the
    // stand-in holds or drops it).
    KTUserComment* showPage(const QString& postId = QStringLiteral("2001"), const QString& commentUserId = {},
                            const QString& toNickname = {}, bool waitForAnswer = true);
    // Number of "getPostsAndComments" requests answered so far, waited for.
    void waitForPages(int count);
    // The post's cell and a comment's cell, as the table shows them now.
    KTMessageTableCell* postCell();
    KTCommentTableCell* commentCell(int row);
    static void tap(kit::Button* button);
    QStringList commentIds();
    QStringList pageToasts();

    static QString pages() { return community("getPostsAndComments"); }

    std::shared_ptr<fixtures::CommentData> comments;
    QPointer<KTUserComment> page;
    bool dismissedWith = false;
    int dismissCount = 0;
};

}  // namespace kt::test
