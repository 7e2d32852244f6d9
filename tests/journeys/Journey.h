#pragma once

#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QLocalSocket>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>

// The user's way through the real program: the stand-in program started as ./run starts
// it (its own data, on free ports), the real `hotspot` in a fresh home, and a driver that
// the program loads from the test build (driver/) to report what the window shows and to
// tap and type as a user does. Every step waits for what the user would wait for (a text,
// a row) and fails the test, with what the screen showed, when it does not come.
namespace kt::journeys {

struct Text {
    QString text;
    QRect rect;              // window coordinates
    bool reachable = false;  // a tap at its middle lands on what drew it
};

struct Widget {
    int parent = -1;
    QString className;
    QString name;
    QRect rect;  // window coordinates, clipped by its parents
    bool reachable = false;
    bool focus = false;
    QList<Text> texts;
    QString url;        // the page a web view shows
    QString pageTitle;  // its title, once loaded
};

// What the front window shows.
struct Scene {
    QString windowClass;
    QList<Widget> widgets;
    // Something moves: a screen sliding, a list coasting to rest, a date wheel turning, a
    // view fading (the kit's one mark for all its motion).
    bool animating = false;

    // The texts a user sees and can tap, top to bottom.
    QList<Text> texts() const;
    QStringList lines() const;
    // The first text equal to `text`, else the first that holds it.
    std::optional<Text> find(const QString& text) const;
    // What a tap on `text` means, on the screen's content (not on the tab bar): the first
    // text equal to it, or with `part`, the first that holds it. Never a longer text when
    // only the whole one is meant ("购买" is not "购买地址" while the rows still load).
    enum class Match { Whole, Part };
    std::optional<Text> findToTap(const QString& text, Match match = Match::Whole) const;
    // The tab bar's item with that title.
    std::optional<Text> findTab(const QString& title) const;
    bool shows(const QString& text) const { return find(text).has_value(); }
    // Widgets by object name or class name.
    QList<int> matching(const std::function<bool(const Widget&)>& test) const;
    QList<int> named(const QString& name) const;
    QList<int> ofClass(const QString& className) const;
    bool isInside(int widget, int ancestor) const;
    QString dump() const;

private:
    // The reachable texts of the widgets `of` takes, top to bottom.
    QList<Text> reachableTexts(const std::function<bool(int widget)>& of) const;
};

// The stand-in program: the app's servers on loopback with the demo data.
class Standin {
public:
    // With Prosody, also a private messaging server with the demo accounts.
    bool start(const QString& folder, bool prosody);
    // Ends it, as a user stops the servers under a running program; startAgain() brings it
    // back, with its data as at a first start, on the ports the program was given (not with
    // a messaging server).
    void stop();
    bool startAgain();
    ~Standin();
    QString configPath() const { return m_config; }
    QString log() const;

private:
    bool launch(const QStringList& arguments);

    QProcess m_process;
    QString m_config;
    QString m_folder;
};

class App {
public:
    using Where = std::source_location;

    // A program with its own home under `home` (kept between starts: a restart finds
    // its data), pointed at the stand-in by `config`.
    App(QString home, QString config, QString instance = {});
    ~App();

    bool start(Where where = Where::current());
    // An environment variable for the next starts, beside ./run's.
    void setEnvironment(const QString& name, const QString& value) { m_extraEnvironment.insert(name, value); }
    // Quits as the user would, and waits for the program to end.
    bool quit(Where where = Where::current());
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    QString home() const { return m_home; }
    QString dataFolder() const;

    Scene scene();
    // Waits until `condition` holds for the scene; fails with `what` otherwise.
    bool waitFor(const std::function<bool(const Scene&)>& condition, const QString& what,
                 Where where = Where::current());
    bool waitFor(const QString& text, Where where = Where::current());
    // Whether `condition` comes to hold within `ms`, without failing.
    bool holdsWithin(const std::function<bool(const Scene&)>& condition, int ms);
    // Taps (with `tap`) until `condition` holds: a tap the program swallows while a screen
    // settles is tapped again, as a user would; three in vain fail.
    bool tapUntil(const std::function<bool()>& tap, const std::function<bool(const Scene&)>& condition,
                  const QString& what, Where where = Where::current());
    bool waitForAll(const QStringList& texts, Where where = Where::current());
    bool waitGone(const QString& text, Where where = Where::current());
    // Taps the text once it stands still on the screen: a text equal to `text`, on the
    // screen's content; tapContaining() also takes a longer text that holds it.
    bool tap(const QString& text, Where where = Where::current());
    bool tapContaining(const QString& text, Where where = Where::current());
    // Taps a tab bar item.
    bool tapTab(const QString& title, Where where = Where::current());
    bool tapAt(QPoint point, Where where = Where::current());
    // Taps the middle of what `locate` finds once it stands still on the screen.
    bool tapWhenStill(const std::function<std::optional<QRect>(const Scene&)>& locate, const QString& what,
                      Where where = Where::current());
    // Taps the widget named so (the n-th of them in painting order).
    bool tapNamed(const QString& name, int n = 0, Where where = Where::current());
    // The navigation bar's buttons, left and right of the title.
    bool tapBarButton(bool right, Where where = Where::current());
    // The bar's back button; done once another screen is at the front (its bar's title is
    // another, or, without a title, what it shows is) and nothing moves, so the next look
    // finds nothing of the screen that left.
    bool back(Where where = Where::current());
    // A finger put down and lifted, for what is held.
    bool press(QPoint point, Where where = Where::current());
    bool release(QPoint point, Where where = Where::current());
    // Drags from one point to another in small steps, as a finger.
    bool drag(QPoint from, QPoint to, Where where = Where::current());
    // Taps the field and types into it.
    bool type(const QString& text, Where where = Where::current());
    bool typeInto(QPoint field, const QString& text, Where where = Where::current());
    bool key(const QString& key, Where where = Where::current());
    // Chooses files in the open file dialog.
    bool chooseFiles(const QStringList& paths, Where where = Where::current());

    // The front window as it shows now; null when the program cannot give it.
    QImage picture();

    // A failure's report: the scene, a picture of the window, the program's log.
    bool fail(const QString& what, Where where);
    QString log() const;

private:
    std::optional<QJsonObject> request(const QJsonObject& command, QString* error = nullptr);
    bool ensureConnected();

    QString m_home;
    QString m_config;
    QString m_instance;
    QString m_socketPath;
    QProcess m_process;
    QLocalSocket m_socket;
    int m_starts = 0;
    QHash<QString, QString> m_extraEnvironment;
    // The last taps and where they went, for a failure's report.
    static constexpr int kTapsKept = 10;
    QStringList m_taps;
};

// The program and the stand-in for one test, in a fresh folder.
class Journey {
public:
    explicit Journey(bool prosody = false);
    bool isReady() const { return m_ready; }
    QString folder() const { return m_dir.path(); }
    Standin& standin() { return m_standin; }
    // The first instance (the demo user's), and a further one for another account.
    App& app() { return *m_app; }
    std::unique_ptr<App> secondApp(const QString& name);
    // Pictures a user would pick from the album.
    QStringList photos(int count);

private:
    QTemporaryDir m_dir;
    Standin m_standin;
    std::unique_ptr<App> m_app;
    bool m_ready = false;
};

}  // namespace kt::journeys

// Ends the test function when a step failed (the step has reported why).
#define STEP(expr)   \
    do {             \
        if (!(expr)) \
            return;  \
    } while (false)
