#pragma once

#include "BoardEnvironment.h"
#include "support/fixtures/PostsFixtures.h"

#include <QPointer>
#include <memory>

class KTUserReleaseMessage;
class KTUserReleaseTableCell;
class KTActionSheet;
namespace kit {
class Button;
}

namespace kt::test {

// The board's environment (stand-ins, session "me", messaging, window) with a user's posts
// page pushed over a plain root screen; the community stand-in serves `posts` (the
// fixture's users by default).
class PostsEnvironment : public BoardEnvironment {
public:
    PostsEnvironment();

    // Pushes the page for `userId` (a null id: none set) and waits for its first page to
    // be answered, unless `waitForAnswer` is false.
    KTUserReleaseMessage* showPage(const QString& userId, bool waitForAnswer = true);
    // Waits until `count` "getPrivatePostList" requests came and every answer is handled.
    void waitForPages(int count);
    KTUserReleaseTableCell* cell(int row);
    static void tap(kit::Button* button);
    QStringList postIds();
    QStringList pageToasts();
    KTActionSheet* openSheet() const;
    void pressRow(int row);
    kit::ViewController* top() const;

    static QString pages() { return community("getPrivatePostList"); }

    std::shared_ptr<fixtures::PostsData> posts;
    QPointer<KTUserReleaseMessage> page;
};

}  // namespace kt::test
