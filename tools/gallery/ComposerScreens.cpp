// The post composer: empty, with four photos, a chosen topic and its form, typing with the
// counter over the keyboard, the photo source sheet, the album it opens, the photo preview
// and the topic chooser, all against the composer's stand-in.
#include "Pages.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTActionSheet.h"
#include "Common/KTHotMessageInterface.h"
#include "Common/KTNavigationController.h"
#include "MessageBoard/KTCommentTextView.h"
#include "MessageBoard/KTReleaseMessage.h"
#include "kit/core/Clock.h"
#include "kit/core/Settings.h"
#include "kit/messaging/Messaging.h"
#include "kit/ui/Button.h"
#include "kit/ui/Window.h"
#include "support/AppFixture.h"
#include "support/StandinServer.h"
#include "support/fixtures/BoardFixtures.h"
#include "support/fixtures/ComposerFixtures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimer>

namespace gallery {

namespace {

// The state the composer is pictured in. It decides whether photos and text are filled in, and
// which action is taken before the picture.
enum class Composer { Empty, Filled, Typing, SourceSheet, Album, Preview, Chooser };

// A photo of a sunset over hills, in one of a few colours.
kit::Image samplePhoto(int index)
{
    // The index wraps round the four colours, so photo 5 would have the same sky as photo 1.
    static const QList<QColor> skies{QColor(248, 149, 171), QColor(96, 163, 230), QColor(239, 195, 129),
                                     QColor(150, 130, 200)};
    QImage pixels(800, 600, QImage::Format_RGB32);
    pixels.fill(skies[index % skies.size()]);
    QPainter painter(&pixels);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 240, 200));
    painter.drawEllipse(QPointF(560, 220), 70, 70);
    painter.setBrush(QColor(91, 194, 164));
    // The outline starts and ends in the bottom corners at y 600, the image height, so the hills
    // reach the lower edge.
    painter.drawPolygon(QPolygonF{{0, 600}, {0, 420}, {260, 300}, {520, 460}, {800, 380}, {800, 600}});
    // Painting must be finished before the pixels are handed on.
    painter.end();
    return kit::Image(pixels);
}

// Signs in a demo session, starts a local server for the composer's requests, opens the composer,
// brings it into the wanted state and renders it. Shared objects are reset on the way in and on
// the way out, so one page's session does not leak into the next.
QImage composerPage(kit::VirtualClock& clock, Composer kind)
{
    kt::test::AppFixture fixture;
    KTAccessNetInfo::resetShared();
    KTAccessNetInfo::shareKTAccessNetInfo().loadSecrets();
    settle(clock, 2);
    auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
    // Set after loadSecrets() and two rounds of events, so what loading brings in comes before the
    // demo values and not over them.
    session.setAccess_token(QStringLiteral("demo-token-0123456789"));
    session.setUuid(QStringLiteral("2015120100000000000001"));
    kit::Messaging::sharedInstance().reset();

    kt::test::StandinServer community;
    // If the server cannot listen, a null image is returned and no composer is built.
    if (!community.listen())
        return {};
    auto topics = kt::test::fixtures::composerFixtureData();
    // Picture addresses are built from the server's own address, which is asked for after it has
    // started listening.
    topics->mediaBase = community.url(QStringLiteral("/")).toString();
    kt::test::fixtures::installComposerFixtures(community, topics, nullptr);
    kt::test::fixtures::installBoardPictures(community);
    kit::Settings::override("kKTAppChatQuorin", community.url("/Interfaces/Appv27/").toString());
    // Dropped after the address override, so an interface object made earlier with another address
    // is not used for this page.
    KTShared<KTHotMessageInterface>::reset();

    QImage image;
    {
        kit::Window window;
        auto* composer = new KTReleaseMessage;
        composer->setReleaseFrom(0);
        auto* nav = new KTNavigationController(new kit::ViewController);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        settle(clock, 2);
        nav->pushViewController(composer, false);
        // The recommended topic comes from the server. waitUntil() gives up after ten seconds of
        // real time, and the page then goes on without it.
        waitUntil(clock, [composer] { return composer->topic()->hasRecommentedDic(); });
        // The empty page and the chooser keep a blank composer; the other states start from four
        // photos and a line of text.
        if (kind != Composer::Empty && kind != Composer::Chooser) {
            QList<kit::Image> photos;
            for (int i = 0; i < 4; ++i)
                photos.append(samplePhoto(i));
            composer->setSelectPhotoArray(photos);
            // The photos are stored first, then put on the buttons, and then the background frame
            // is brought up to date.
            composer->photos()->settingButtonImage();
            composer->updateWantSayBgFrame();
            composer->wantToSay()->setText(QStringLiteral("周末去山里看了红叶，秋天真是最好的季节！"));
            // Called by hand because the text was set by code, so the composer handles it as it
            // would typed text.
            composer->textViewDidChange(composer->wantToSay());
        }
        switch (kind) {
            case Composer::Filled:
                composer->topic()->onClickRecommentedTopic();
                break;
            case Composer::Typing:
                // Focus and four rounds of events come first; the words are then inserted into the
                // text already there.
                composer->wantToSay()->becomeFirstResponder();
                settle(clock, 4);
                composer->wantToSay()->editor()->insertPlainText(QStringLiteral("一起去吧"));
                break;
            case Composer::SourceSheet:
                // With four photos chosen, button 5 opens the source sheet, while button 2 further
                // down opens a photo's preview.
                composer->imageButton(5)->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
                break;
            case Composer::Album:
                // "从相册选择" on the source sheet, as a user taps it.
                composer->imageButton(5)->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
                settle(clock, 10);
                // Nothing here holds a pointer to the sheet, so it is looked for among the
                // application's widgets, and its button by title. The title must equal the one the
                // composer gives it, or nothing is tapped.
                for (QWidget* widget : QApplication::allWidgets())
                    if (auto* sheet = qobject_cast<KTActionSheet*>(widget))
                        for (kit::Button* button : sheet->otherButtons())
                            if (button->titleForState(kit::ControlStateNormal) ==
                                QStringLiteral("从相册选择"))
                                button->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
                break;
            case Composer::Preview:
                composer->imageButton(2)->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
                break;
            case Composer::Chooser:
                composer->topic()->onClickMoreTopic();
                settle(clock, 10);
                waitUntil(clock, [&community] {
                    // The request is looked for first, so the wait for answers starts once the
                    // server has received it.
                    return !community.requests(QStringLiteral("/Interfaces/Appv27/getPostTopic")).isEmpty() &&
                           kt::test::waitForAnswers({}, 1);
                });
                break;
            case Composer::Empty:
                break;
        }
        settle(clock, 10);
        // Drawn directly, without grab(): the ten rounds above have already moved the clock half a
        // second and waited for pictures.
        image = renderWindow(window);
    }
    kit::Messaging::sharedInstance().reset();
    KTShared<KTHotMessageInterface>::reset();
    KTAccessNetInfo::resetShared();
    return image;
}

const PageRegistrar composerScreens([] {
    // Builds a page from a name and a state. The state is captured by value because the page's
    // function is called long after this helper has gone.
    auto page = [](const char* name, Composer kind) {
        return Page{QString::fromLatin1(name),
                    [kind](kit::VirtualClock& clock) { return composerPage(clock, kind); }};
    };
    return QList<Page>{
        page("composer", Composer::Empty),
        page("composer-photos-topic-form", Composer::Filled),
        page("composer-typing", Composer::Typing),
        page("composer-photo-source", Composer::SourceSheet),
        page("composer-album", Composer::Album),
        page("composer-photo-preview", Composer::Preview),
        page("composer-topic-chooser", Composer::Chooser),
    };
});

}  // namespace

}  // namespace gallery
