/*
 * Opens the post composer and drives it as a user would, from typing to publishing. The entry
 * fields are set before the composer is pushed, and open then waits for the topic list. publish
 * taps the button and returns once the answers it caused are handled.
 */
#include "ComposerEnvironment.h"

#include "Common/KTNavigationController.h"
#include "MessageBoard/KTCommentTextView.h"
#include "MessageBoard/KTReleaseMessage.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImagePicker.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/TextField.h"
#include "kit/web/FakeWebView.h"

#include <QPlainTextEdit>
#include <QTest>

namespace kt::test {

// Copies the base's data, so later edits belong in this board, which hides the base's member of
// that name. Both fixture sets share the one object.
ComposerEnvironment::ComposerEnvironment()
    : topics(fixtures::composerFixtureData()), board(std::make_shared<fixtures::BoardData>(data))
{
    fixtures::installBoardFixtures(communityServer, board);
    fixtures::installComposerFixtures(communityServer, topics, board);
}

// These overrides are process-wide and would leak into later tests. The base destructor, which
// takes the window down, runs after this one.
ComposerEnvironment::~ComposerEnvironment()
{
    kit::setPrimaryInputLanguage(QString());
    kit::ImagePicker::setCameraAvailabilityProvider(nullptr);
    kit::ImagePicker::setPhotoLibraryAuthorizationProvider(nullptr);
}

KTReleaseMessage* ComposerEnvironment::open(int releaseFrom, const QString& topicId, const QString& topicName,
                                            const QString& templateURL, bool preset)
{
    composer = new KTReleaseMessage;
    // Without preset the other arguments are ignored and no dismiss block is set, so dismissCount
    // stays as it was.
    if (preset) {
        composer->setReleaseFrom(releaseFrom);
        composer->setTopicId(topicId);
        composer->setTopicName(topicName);
        composer->setShowTemplateURL(templateURL);
        composer->setDismissBlock([this] { ++dismissCount; });
    }
    root = new kit::ViewController;
    nav = new KTNavigationController(root);
    window->setRootViewController(nav);
    settle();
    nav->pushViewController(composer, false);
    settle();
    waitFor(communityServer, community("getTopicList"), 1);
    return composer;
}

void ComposerEnvironment::type(const QString& text)
{
    box()->editor()->insertPlainText(text);
}

void ComposerEnvironment::publish()
{
    const qsizetype before = communityServer.requests().size();
    composer->onClickRightButtonItem();
    settle();
    // Only what the tap sent is waited for; nothing waits when nothing went out.
    if (communityServer.requests().size() > before || composer->isUploading())
        QVERIFY(waitForAnswers([this] { settle(); }));
}

kit::FakeWebView* ComposerEnvironment::form()
{
    return qobject_cast<kit::FakeWebView*>(composer->joinTopicWeb());
}

KTCommentTextView* ComposerEnvironment::box()
{
    return composer->wantToSay();
}

kit::Button* ComposerEnvironment::slot(int n)
{
    return composer->imageButton(n);
}

QList<kit::Image> ComposerEnvironment::photos(int count, int width, int height)
{
    QList<kit::Image> list;
    for (int i = 0; i < count; ++i) {
        QImage pixels(width, height, QImage::Format_RGB32);
        // Hue steps by 37 degrees: 0, 37, 74 and so on, with photo 10 wrapping from 370 to 10. As
        // 37 and 360 share no factor, the first 360 hues all differ.
        pixels.fill(QColor::fromHsv((i * 37) % 360, 200, 200));
        list.append(kit::Image(pixels));
    }
    return list;
}

void ComposerEnvironment::tap(kit::Button* button)
{
    QVERIFY(button);
    button->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
}

}  // namespace kt::test
