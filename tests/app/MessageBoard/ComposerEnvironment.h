#pragma once

#include "BoardEnvironment.h"
#include "support/fixtures/ComposerFixtures.h"

#include "kit/ui/Image.h"

#include <QPointer>
#include <memory>

class KTReleaseMessage;
class KTCommentTextView;
namespace kit {
class Button;
class FakeWebView;
}  // namespace kit

namespace kt::test {

// The board's environment with the composer pushed over a plain root screen; the
// community stand-in answers the composer's calls from `topics` and keeps published posts
// in `board`. Web views are the kit's test double.
class ComposerEnvironment : public BoardEnvironment {
public:
    ComposerEnvironment();
    ~ComposerEnvironment();

    // Pushes a composer as the board (0) or a topic's page (1) opens it; `preset` false
    // leaves every entry field unset, as the drafts box does. Waits for the recommended
    // topic's answer.
    KTReleaseMessage* open(int releaseFrom = 0, const QString& topicId = QString(""),
                           const QString& topicName = QString(""), const QString& templateURL = QString(""),
                           bool preset = true);
    // What the user typed, through the text view's veto as typing does.
    void type(const QString& text);
    // Taps "发送" and waits until every request it sent is answered and handled.
    void publish();
    QList<RecordedRequest> submits() const { return communityServer.requests(community("submitPost")); }
    // The composer's form view.
    kit::FakeWebView* form();
    KTCommentTextView* box();
    kit::Button* slot(int n);
    // Photos of a given size, each filled with its own colour.
    static QList<kit::Image> photos(int count, int width = 64, int height = 48);
    static void tap(kit::Button* button);

    static QString submitPath() { return community("submitPost"); }

    std::shared_ptr<fixtures::ComposerData> topics;
    std::shared_ptr<fixtures::BoardData> board;
    QPointer<KTReleaseMessage> composer;
    QPointer<kit::ViewController> root;
    int dismissCount = 0;
};

}  // namespace kt::test
