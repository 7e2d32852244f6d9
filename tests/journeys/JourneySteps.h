#pragma once

#include "Journey.h"

// Steps that several journeys share: the way to the four tabs, the tabs themselves.
namespace kt::journeys {

// The number the journeys log in with: the demo user's, whose account has the demo data
// (the stand-in takes any number and password, each number an account of its own).
inline const QString kDemoPhone = QStringLiteral("13800138000");
// The demo peer's number (the stand-in's second account).
inline const QString kPeerPhone = QStringLiteral("13800138010");

// The first-run guide's three pages, swiped through, and its "立即体验".
bool passGuide(App& app, App::Where where = App::Where::current());
// The log-in screen: number, password, "登录", until the four tabs show.
bool logIn(App& app, const QString& phone, App::Where where = App::Where::current());
// A fresh start through guide and log-in to the four tabs.
bool startLoggedIn(App& app, const QString& phone = kDemoPhone, App::Where where = App::Where::current());
// One of the four tabs, by the text under its icon, until its screen shows.
bool openTab(App& app, const QString& title, App::Where where = App::Where::current());

// A row of the fourth tab ("我的"), opened.
bool openMineRow(App& app, const QString& row, App::Where where = App::Where::current());
// The order form's payment methods, pictures in a row under "支付方式" (WeChat first).
bool tapPaymentMethod(App& app, int index, App::Where where = App::Where::current());

// The board's composer: photos from the album, a text, the recommended topic (`topic`, one
// with a template form) and the form's answer as the form offers it, sent.
bool publishPost(App& app, const QStringList& photos, const QString& text, const QString& topic,
                 App::Where where = App::Where::current());
// The text of the web page at `url` as the stand-in serves it to a web view on the screen
// (the driver sees no text inside web pages); empty when none comes.
QString webPageText(const QString& url);

// From the chat tab's following list, the demo peer's page and its "私聊".
bool openPeerConversation(App& app, App::Where where = App::Where::current());

// The conversation's tool bar: a text sent with the return key, the first emoji of the
// face panel, a photo from the album, the location screen's spot, a voice message held
// for a while (from the recorder's stand-in input where there is no microphone).
bool sendText(App& app, const QString& text, App::Where where = App::Where::current());
bool sendEmoji(App& app, App::Where where = App::Where::current());
bool sendPhoto(App& app, const QString& path, App::Where where = App::Where::current());
bool sendLocation(App& app, App::Where where = App::Where::current());
bool sendVoice(App& app, App::Where where = App::Where::current());

// A message as the program's messaging store keeps it.
struct StoredMessage {
    QString chatter;
    QString sender;
    int delivery = -1;  // 2: delivered
    bool read = false;
    bool readAcknowledged = false;  // the peer has said it read it
    int type = 0;                   // of its first body: 1 text, 2 picture, 4 location, 5 voice
    QString text;
};
// Every message in the stores under the program's data folder, oldest first.
QList<StoredMessage> storedMessages(const App& app);

}  // namespace kt::journeys
