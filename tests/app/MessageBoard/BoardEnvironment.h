#pragma once

#include "support/AppFixture.h"
#include "support/StandinServer.h"
#include "support/fixtures/BoardFixtures.h"

#include "kit/core/Clock.h"
#include "kit/messaging/InProcessChatManager.h"
#include "kit/ui/Window.h"

#include <QPointer>
#include <QStringList>
#include <memory>

class KTAlertView;
class KTMessageBoard;
class KTMessageTableItem;
namespace kit {
class NavigationController;
class TabBarController;
class TableView;
class View;
}  // namespace kit

namespace kt::test {

// A fresh app around one board screen: the app fixture, a virtual clock, the API,
// community and account stand-ins (the community one serving `data` paged by 10), the
// in-process messaging library, a reachable network, a signed-in user "me" whose
// first-run guide is done, no location source, and a window showing the board as the
// first of two tabs.
class BoardEnvironment {
public:
    static constexpr double kNow = 1'700'000'000;
    static constexpr auto kMe = "me";

    BoardEnvironment();
    ~BoardEnvironment();

    // Builds the tabs with a new board and shows it (the board's view loads).
    KTMessageBoard* showBoard();
    // Runs next-turn work and what is due now.
    void settle();
    // Waits until the board has handled the answers of every request it sent so far
    // (the stand-ins answer at once unless told to hold).
    void waitFor(StandinServer& server, const QString& path, int count);

    kit::InProcessChatManager& chat();
    QStringList toasts(const QWidget* in) const;
    // Notice boxes (their texts) and dialogs (tag and message) now on screen.
    QStringList notices() const;
    QList<QPair<int, QString>> dialogs() const;
    KTAlertView* dialog(int tag) const;
    QStringList rowIds(const QList<std::shared_ptr<KTMessageTableItem>>& items) const;

    static QString community(const char* call) { return QStringLiteral("/Interfaces/Appv27/") + call; }

    AppFixture app;
    kit::VirtualClock clock{kNow};
    StandinServer api;
    StandinServer communityServer;
    StandinServer account;
    fixtures::BoardData data;
    std::unique_ptr<kit::Window> window;
    QPointer<kit::TabBarController> tabs;
    QPointer<kit::NavigationController> nav;
    QPointer<KTMessageBoard> board;
};

// `count` posts with ids from `firstId` down, one minute apart, by user "u<id>".
QJsonArray boardPage(int firstId, int count, double now = BoardEnvironment::kNow);

}  // namespace kt::test
