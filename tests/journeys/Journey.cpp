/*
 * Runs a program as a separate process and steers it over a local socket, one line of JSON out and
 * one back, failing the running Qt test when the screen does not do what was asked. A reply that
 * lists the widgets becomes a Scene, and the searches then work on that snapshot alone. App's
 * waits fetch a new Scene at each look; its taps by text, name or bar button first wait for the
 * target to stand still, then send its centre. Standin runs the helper process that writes the
 * settings file App passes on, so it has to be up before App::start. Journey ties these together
 * in one temporary folder.
 */
#include "Journey.h"

#include "support/TestWaits.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QProcessEnvironment>
#include <QTest>
#include <algorithm>

namespace kt::journeys {

namespace {

// How often a wait looks at the screen again.
constexpr int kLookMs = 25;

// An empty KT_SOURCE_DIR counts as unset, and the test then has to be run from the source folder,
// because both child processes get this path as their working directory.
QString sourceFolder()
{
    const QString set = qEnvironmentVariable("KT_SOURCE_DIR");
    return set.isEmpty() ? QDir::currentPath() : set;
}

// The array holds x, y, width and height. An entry that is missing or not a number reads as 0, so
// a widget sent without a rectangle gets an empty one at the origin.
QRect rectFrom(const QJsonValue& value)
{
    const QJsonArray a = value.toArray();
    return QRect(a.at(0).toInt(), a.at(1).toInt(), a.at(2).toInt(), a.at(3).toInt());
}

// Keeps the front window only; with none in the reply the Scene has no class and no widgets.
// Widgets stay in the order of the reply and none may be dropped, since a parent is an index into
// this same list.
Scene sceneFrom(const QJsonObject& reply)
{
    Scene scene;
    scene.animating = reply.value("animating").toBool();
    for (const QJsonValue& window : reply.value("windows").toArray()) {
        if (!window[QStringLiteral("front")].toBool())
            continue;
        scene.windowClass = window[QStringLiteral("c")].toString();
        for (const QJsonValue& w : window[QStringLiteral("widgets")].toArray()) {
            Widget widget;
            // A widget at the top must carry a negative number here: isInside and dump climb until
            // they meet one, and a missing value would read as 0, the first widget.
            widget.parent = w[QStringLiteral("p")].toInt();
            widget.className = w[QStringLiteral("c")].toString();
            widget.name = w[QStringLiteral("n")].toString();
            widget.rect = rectFrom(w[QStringLiteral("r")]);
            widget.reachable = w[QStringLiteral("hit")].toBool();
            widget.focus = w[QStringLiteral("focus")].toBool();
            widget.url = w[QStringLiteral("url")].toString();
            widget.pageTitle = w[QStringLiteral("title")].toString();
            // Each text has its own mark for being reachable, apart from its widget's, so one text
            // can be covered while another in the same widget is not.
            for (const QJsonValue& t : w[QStringLiteral("t")].toArray())
                widget.texts.append({t[QStringLiteral("s")].toString(), rectFrom(t[QStringLiteral("r")]),
                                     t[QStringLiteral("hit")].toBool()});
            scene.widgets.append(widget);
        }
    }
    return scene;
}

// Reads the whole file and keeps the last pieces between line breaks. Of 100 pieces with 40 wanted
// it starts at 60; of 10 it would start at -30, which is raised to 0. A final line break leaves an
// empty last piece, which counts as one. A file that cannot be opened gives an empty string.
QString logTail(const QString& path, int lines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList all = QString::fromUtf8(file.readAll()).split(u'\n');
    return all.mid(std::max(0, int(all.size()) - lines)).join(u'\n');
}

}  // namespace

// --- Scene ---------------------------------------------------------------------

QList<Text> Scene::texts() const
{
    return reachableTexts([](int) { return true; });
}

QList<Text> Scene::reachableTexts(const std::function<bool(int widget)>& of) const
{
    QList<Text> all;
    for (int i = 0; i < widgets.size(); ++i)
        if (of(i))
            for (const Text& text : widgets[i].texts)
                if (text.reachable)
                    all.append(text);
    // Reading order: by top edge, then by left edge. The edges are compared to the pixel, so a
    // text at 200,100 comes before one at 10,101. Texts with the same corner keep the order of
    // their widgets.
    std::stable_sort(all.begin(), all.end(), [](const Text& a, const Text& b) {
        return a.rect.top() != b.rect.top() ? a.rect.top() < b.rect.top() : a.rect.left() < b.rect.left();
    });
    return all;
}

QStringList Scene::lines() const
{
    QStringList out;
    for (const Text& text : texts())
        out << text.text;
    return out;
}

// Two passes, so that a whole match anywhere beats a partial one higher up: with "Send later"
// above "Send", looking for "Send" finds the second. Spaces around the shown text do not matter
// for a whole match.
std::optional<Text> Scene::find(const QString& text) const
{
    const QList<Text> all = texts();
    for (const Text& t : all)
        if (t.text.trimmed() == text)
            return t;
    for (const Text& t : all)
        if (t.text.contains(text))
            return t;
    return std::nullopt;
}

// Unlike find, leaves out the texts inside a tab bar, so a tab with the same words is not tapped
// by mistake; findTab is for those. A partial match counts only if the caller asks for it, and
// only after no whole one was found.
std::optional<Text> Scene::findToTap(const QString& text, Match match) const
{
    const QList<int> bars = ofClass(QStringLiteral("kit::TabBar"));
    const QList<Text> content = reachableTexts([&](int i) {
        return std::none_of(bars.begin(), bars.end(), [&](int bar) { return isInside(i, bar); });
    });
    for (const Text& t : content)
        if (t.text.trimmed() == text)
            return t;
    if (match == Match::Part)
        for (const Text& t : content)
            if (t.text.contains(text))
                return t;
    return std::nullopt;
}

// The counterpart of findToTap: only texts inside a tab bar count, and only whole ones, so a
// heading that repeats the tab's title is not taken for the tab.
std::optional<Text> Scene::findTab(const QString& title) const
{
    const QList<int> bars = ofClass(QStringLiteral("kit::TabBar"));
    const QList<Text> items = reachableTexts([&](int i) {
        return std::any_of(bars.begin(), bars.end(), [&](int bar) { return isInside(i, bar); });
    });
    for (const Text& t : items)
        if (t.text.trimmed() == title)
            return t;
    return std::nullopt;
}

// The indexes come out rising, in the order of the reply. The searches for the front bar depend on
// this when they walk the result backwards.
QList<int> Scene::matching(const std::function<bool(const Widget&)>& test) const
{
    QList<int> found;
    for (int i = 0; i < widgets.size(); ++i)
        if (test(widgets[i]))
            found << i;
    return found;
}

QList<int> Scene::named(const QString& name) const
{
    return matching([&name](const Widget& w) { return w.name == name; });
}

QList<int> Scene::ofClass(const QString& className) const
{
    return matching([&className](const Widget& w) { return w.className == className; });
}

// A widget counts as inside itself, so a text that belongs to the tab bar's own widget is treated
// like one in its children.
bool Scene::isInside(int widget, int ancestor) const
{
    for (int i = widget; i >= 0; i = widgets[i].parent)
        if (i == ancestor)
            return true;
    return false;
}

// One line for each widget, indented two spaces for each parent above it. A covered widget or text
// is marked, because the searches pass over covered texts and a failure is often explained by
// that.
QString Scene::dump() const
{
    QString out = QStringLiteral("front window %1:\n").arg(windowClass);
    for (int i = 0; i < widgets.size(); ++i) {
        const Widget& w = widgets[i];
        int depth = 0;
        for (int p = w.parent; p >= 0; p = widgets[p].parent)
            ++depth;
        out += QString(depth * 2, u' ') + QStringLiteral("%1%2 [%3,%4 %5x%6]%7")
                                              .arg(w.className, w.name.isEmpty() ? QString() : u'#' + w.name)
                                              .arg(w.rect.x())
                                              .arg(w.rect.y())
                                              .arg(w.rect.width())
                                              .arg(w.rect.height())
                                              .arg(w.reachable ? QString() : QStringLiteral(" (covered)"));
        if (!w.url.isEmpty())
            out += QStringLiteral(" <%1> \"%2\"").arg(w.url, w.pageTitle);
        // Both values go in with one call: with two, a text that itself holds %2 would have the
        // second value written into it.
        for (const Text& t : w.texts)
            out += QStringLiteral(" \"%1\"%2")
                       .arg(t.text, t.reachable ? QString() : QStringLiteral("(covered)"));
        out += u'\n';
    }
    return out;
}

// --- Standin -------------------------------------------------------------------

bool Standin::start(const QString& folder, bool prosody)
{
    m_folder = folder;
    // Journey gives App this same path before the file exists, so the name here and the one in
    // Journey's constructor have to agree.
    m_config = folder + QStringLiteral("/app.ini");
    QStringList arguments{QStringLiteral("--config-out"), m_config, QStringLiteral("--free-ports")};
    if (prosody)
        arguments << QStringLiteral("--prosody");
    return launch(arguments);
}

// Asks the process to end, and kills it if it has not done so within kWaitMs. Does nothing when it
// is not running, so startAgain and the destructor can both call it.
void Standin::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(kt::test::kWaitMs))
        m_process.kill();
    // After a kill this waits until the process is really gone, so that m_process can be started
    // again; after an ordinary end it returns at once.
    m_process.waitForFinished();
}

// Comes back on the same ports, so that a program already running with the old settings can reach
// it again. The old process is stopped first, since it holds those ports until it ends.
bool Standin::startAgain()
{
    stop();
    // The settings it wrote name the ports; a new file tells when it listens again.
    const QString before = m_folder + QStringLiteral("/app.before.ini");
    // QFile::rename does not replace an existing file, so without this a second restart would fail
    // on the copy left by the first.
    QFile::remove(before);
    // The old settings must be out of the way before launch, which takes any content at this path
    // as the sign of being ready and would return at once.
    if (!QFile::rename(m_config, before))
        return false;
    return launch({QStringLiteral("--config-out"), m_config, QStringLiteral("--ports-from"), before});
}

bool Standin::launch(const QStringList& arguments)
{
    // From the source folder, as ./run starts it: the demo track and places are there.
    m_process.setWorkingDirectory(sourceFolder());
    // Both streams append to one file, so neither overwrites the other and a restart adds to the
    // log of the run before.
    m_process.setStandardOutputFile(m_folder + QStringLiteral("/standin.log"), QIODevice::Append);
    m_process.setStandardErrorFile(m_folder + QStringLiteral("/standin.log"), QIODevice::Append);
    m_process.start(QStringLiteral(KT_JOURNEY_STANDIN), arguments);
    if (!m_process.waitForStarted(kt::test::kWaitMs))
        return false;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kt::test::kWaitMs) {
        // A missing file has size 0 as well, so this one test covers both a file not yet made and
        // one made but still empty.
        if (QFileInfo(m_config).size() > 0)
            return true;
        if (m_process.state() == QProcess::NotRunning)
            return false;
        QTest::qWait(kLookMs);
    }
    return false;
}

Standin::~Standin()
{
    // A running QProcess is killed when it is destroyed; stop gives it the chance to end by itself
    // first.
    stop();
}

QString Standin::log() const
{
    return logTail(m_folder + QStringLiteral("/standin.log"), 40);
}

// --- App -----------------------------------------------------------------------

App::App(QString home, QString config, QString instance)
    : m_home(std::move(home)), m_config(std::move(config)), m_instance(std::move(instance))
{
}

// Kills without asking. A test that cares how the program ends has to call quit, which checks the
// exit status.
App::~App()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

QString App::dataFolder() const
{
    // The same path that start passes as XDG_DATA_HOME; change both together.
    return m_home + QStringLiteral("/data");
}

// Can be called again after quit. Folders that exist are left with their contents, so the next run
// finds the data of the one before. Returns true only once the driver's socket is connected.
bool App::start(Where where)
{
    // A fresh home with the folders of a desktop session; the driver's socket in a folder
    // that only this user may enter.
    for (const char* sub : {"home", "data", "config", "cache", "runtime", "driver"}) {
        const QString path = m_home + u'/' + QLatin1String(sub);
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    m_socketPath = m_home + QStringLiteral("/driver/driver.socket");
    QString config = m_config;
    if (!m_instance.isEmpty()) {
        // A second instance, as KT_PEER=1 ./run makes it: the same settings under its own name.
        QFile in(m_config);
        QFile out(m_home + QStringLiteral("/app.ini"));
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("cannot write the second instance's settings"), where);
        // The line break in front keeps the new setting on a line of its own even if the settings
        // do not end with one. The file is closed at the end of this block, before the program is
        // started and reads it.
        out.write(in.readAll() + "\nkitInstanceName = " + m_instance.toUtf8() + "\n");
        config = out.fileName();
    }
    // Only what ./run's environment would hold, and nothing of the test's own.
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // A fixed zone, so that local times come out the same on whatever machine the test runs.
    env.insert(QStringLiteral("TZ"), QStringLiteral("Asia/Shanghai"));
    env.insert(QStringLiteral("HOME"), m_home + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("KT_CONFIG"), config);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(KT_JOURNEY_PLUGINS));
    // Qt loads the generic plugins named here as the program starts, looking under the plugin path
    // set above. The next variable carries the socket path that ensureConnected connects to.
    env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("ktjourney"));
    env.insert(QStringLiteral("KT_JOURNEY_SOCKET"), m_socketPath);
    // A kept journey keeps the program's debug log too: every request and what came back.
    if (!qEnvironmentVariableIsEmpty("KT_JOURNEY_KEEP"))
        env.insert(QStringLiteral("KT_DEBUG_LOG"), QStringLiteral("1"));
    // Comes last because insert replaces an existing value, so a test can override the settings
    // above.
    for (auto it = m_extraEnvironment.cbegin(); it != m_extraEnvironment.cend(); ++it)
        env.insert(it.key(), it.value());
    m_process.setProcessEnvironment(env);
    m_process.setWorkingDirectory(sourceFolder());
    const QString log = m_home + QStringLiteral("/program.log");
    // Only the first start empties the log; later ones append, so a failure after a restart can
    // still show what came before it.
    m_process.setStandardOutputFile(log, m_starts == 0 ? QIODevice::Truncate : QIODevice::Append);
    m_process.setStandardErrorFile(log, QIODevice::Append);
    ++m_starts;
    m_process.start(QStringLiteral(KT_JOURNEY_PROGRAM), {});
    if (!m_process.waitForStarted(kt::test::kWaitMs))
        return fail(QStringLiteral("the program does not start"), where);
    // Drops the connection to an earlier run and whatever was left unread on it; ensureConnected
    // would otherwise take a socket still marked connected for the new one.
    m_socket.abort();
    if (!ensureConnected())
        return fail(QStringLiteral("the program's driver does not answer"), where);
    return true;
}

// The socket can be reached only once the program listens on it, so failed attempts are expected
// at first and repeated until kWaitMs is over. A program that has ended stops the loop at once.
bool App::ensureConnected()
{
    QElapsedTimer waited;
    waited.start();
    while (m_socket.state() != QLocalSocket::ConnectedState && waited.elapsed() < kt::test::kWaitMs) {
        if (m_process.state() == QProcess::NotRunning)
            return false;
        m_socket.connectToServer(m_socketPath);
        if (m_socket.waitForConnected(1000))
            break;
        // Puts the socket back to unconnected, the state it must be in for the next
        // connectToServer.
        m_socket.abort();
        QTest::qWait(kLookMs);
    }
    return m_socket.state() == QLocalSocket::ConnectedState;
}

// Stricter than waiting for the process to go: the program has to answer the command, end in time,
// and end normally with status 0. A crash on the way out therefore fails the test.
bool App::quit(Where where)
{
    if (!request({{"do", "quit"}}))
        return fail(QStringLiteral("the program does not take the quit"), where);
    if (!m_process.waitForFinished(kt::test::kWaitMs))
        return fail(QStringLiteral("the program does not end"), where);
    m_socket.abort();
    if (m_process.exitStatus() != QProcess::NormalExit || m_process.exitCode() != 0)
        return fail(QStringLiteral("the program ended with status %1").arg(m_process.exitCode()), where);
    return true;
}

// Sends one command and blocks until its reply line is there. Commands and replies belong together
// by order alone. On failure it returns nothing, with the reason in error if the caller gave one.
// It must not call fail, because fail itself sends requests.
std::optional<QJsonObject> App::request(const QJsonObject& command, QString* error)
{
    const auto failed = [error](const QString& why) -> std::optional<QJsonObject> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (m_process.state() == QProcess::NotRunning)
        return failed(QStringLiteral("the program has ended (status %1)").arg(m_process.exitCode()));
    if (m_socket.state() != QLocalSocket::ConnectedState)
        return failed(QStringLiteral("not connected to the program"));
    // Compact JSON never contains a raw line break, as those inside strings are escaped, so the
    // one added here marks the end of the command.
    m_socket.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
    m_socket.flush();
    QElapsedTimer waited;
    waited.start();
    // A reply may arrive in pieces, so this waits for a whole line, in slices of 200 ms, to notice
    // the time limit or a lost connection in between.
    while (!m_socket.canReadLine()) {
        if (waited.elapsed() > kt::test::kWaitMs || m_socket.state() != QLocalSocket::ConnectedState)
            return failed(QStringLiteral("the program does not answer"));
        m_socket.waitForReadyRead(200);
    }
    const QJsonObject reply = QJsonDocument::fromJson(m_socket.readLine()).object();
    // Only an "ok" that is present and not true is a refusal; a reply without that key counts as
    // success.
    if (reply.contains(QStringLiteral("ok")) && !reply.value(QStringLiteral("ok")).toBool())
        return failed(reply.value(QStringLiteral("error")).toString());
    return reply;
}

// Gives an empty Scene when the request fails, which looks the same as a screen without widgets.
// Code that must tell the two apart uses request, as waitFor does.
Scene App::scene()
{
    const auto reply = request({{"do", "scene"}});
    return reply ? sceneFrom(*reply) : Scene{};
}

// The program writes the file and the test reads it back. QImage loads it completely here, so the
// next call may overwrite the same path. A refused request gives a null image.
QImage App::picture()
{
    const QString path = m_home + QStringLiteral("/picture.png");
    return request({{"do", "grab"}, {"path", path}}) ? QImage(path) : QImage();
}

// Returns false in every case, so that callers can write "return fail(...)". The screen is fetched
// anew here and can be a little later than the look that failed.
bool App::fail(const QString& what, Where where)
{
    QString report = what;
    if (m_process.state() != QProcess::NotRunning) {
        const Scene now = scene();
        report += QStringLiteral("\n--- the screen:\n") + now.dump();
        const QString picture = m_home + QStringLiteral("/failure.png");
        if (request({{"do", "grab"}, {"path", picture}}))
            report += QStringLiteral("--- a picture of it: %1\n").arg(picture);
    } else {
        report += QStringLiteral("\n--- the program has ended, status %1").arg(m_process.exitCode());
    }
    report += QStringLiteral("\n--- the last taps, and the widgets they reached:\n") + m_taps.join(u'\n');
    report += QStringLiteral("\n--- the program's log (end):\n") + log();
    // Marks the test as failed at the caller's place but does not leave the test function; the
    // caller has to check the result and return.
    QTest::qFail(qPrintable(report), where.file_name(), int(where.line()));
    return false;
}

QString App::log() const
{
    return logTail(m_home + QStringLiteral("/program.log"), 40);
}

// Looks again every kLookMs with a fresh Scene until the condition holds. The condition is called
// once for each look, in order, so it may remember things between calls, as the one in
// tapWhenStill does. A failed request ends the wait at once with its own reason.
bool App::waitFor(const std::function<bool(const Scene&)>& condition, const QString& what, Where where)
{
    QElapsedTimer waited;
    waited.start();
    QString error;
    while (waited.elapsed() < kt::test::kWaitMs) {
        const auto reply = request({{"do", "scene"}}, &error);
        if (!reply)
            return fail(QStringLiteral("waiting for %1: %2").arg(what, error), where);
        if (condition(sceneFrom(*reply)))
            return true;
        QTest::qWait(kLookMs);
    }
    return fail(QStringLiteral("waited in vain for %1").arg(what), where);
}

// The quiet form of waitFor: running out of time is an answer here and not a failure of the test.
// The condition is checked after the first look even when ms is 0.
bool App::holdsWithin(const std::function<bool(const Scene&)>& condition, int ms)
{
    QElapsedTimer waited;
    waited.start();
    do {
        const auto reply = request({{"do", "scene"}});
        if (!reply)
            return false;
        if (condition(sceneFrom(*reply)))
            return true;
        QTest::qWait(kLookMs);
    } while (waited.elapsed() < ms);
    return false;
}

// For a tap that may go unheeded. It can run up to three times, so it must be one that does no
// harm when repeated. Each try waits a sixth of kWaitMs, half of it for all three, besides the
// time the taps take.
bool App::tapUntil(const std::function<bool()>& tap, const std::function<bool(const Scene&)>& condition,
                   const QString& what, Where where)
{
    constexpr int kTries = 3;
    for (int i = 0; i < kTries; ++i) {
        // The tap has already reported its own failure, so nothing is added here.
        if (!tap())
            return false;
        if (holdsWithin(condition, kt::test::kWaitMs / 6))
            return true;
    }
    return fail(QStringLiteral("tapped in vain for %1").arg(what), where);
}

bool App::waitFor(const QString& text, Where where)
{
    return waitFor([&text](const Scene& s) { return s.shows(text); }, u'"' + text + u'"', where);
}

// All the texts must show in the same look, not one after the other. An empty list holds at the
// first look.
bool App::waitForAll(const QStringList& texts, Where where)
{
    return waitFor(
        [&texts](const Scene& s) {
            return std::all_of(texts.begin(), texts.end(), [&s](const QString& t) { return s.shows(t); });
        },
        u'"' + texts.join(QStringLiteral("\", \"")) + u'"', where);
}

// A text that has not appeared yet counts as gone, so wait for it to show first if its going is
// the point.
bool App::waitGone(const QString& text, Where where)
{
    return waitFor([&text](const Scene& s) { return !s.shows(text); },
                   u'"' + text + QStringLiteral("\" to go"), where);
}

bool App::tapWhenStill(const std::function<std::optional<QRect>(const Scene&)>& locate, const QString& what,
                       Where where)
{
    // Where it stands in two looks in a row with nothing moving: not while a screen slides
    // in (a slide starved of time on a busy machine can stand still for two looks).
    std::optional<QRect> last;
    QRect target;
    const bool found = waitFor(
        [&](const Scene& s) {
            const std::optional<QRect> now = locate(s);
            // Needs two looks at least, as last is empty in the first. With left edges of 390,
            // 120, 0 and 0 in four looks, the fourth is the first that can pass, and only if
            // nothing is animating by then.
            const bool still = now && last && *now == *last && !s.animating;
            // Also stores an empty result, so a target that vanishes and comes back has to stand
            // still for two looks again.
            last = now;
            if (still)
                target = *now;
            return still;
        },
        what, where);
    // QRect's centre is rounded down to whole pixels: for x 10, y 20, width 30 and height 40 the
    // tap goes to 24,39. target is set only when the wait succeeded, which is why found is tested
    // first.
    return found && tapAt(target.center(), where);
}

namespace {
// Where a found text stands, for a tap once it stands still.
std::optional<QRect> rectOf(const std::optional<Text>& text)
{
    return text ? std::optional<QRect>(text->rect) : std::nullopt;
}
}  // namespace

bool App::tap(const QString& text, Where where)
{
    return tapWhenStill([&text](const Scene& s) { return rectOf(s.findToTap(text)); },
                        QStringLiteral("\"%1\" to tap").arg(text), where);
}

bool App::tapContaining(const QString& text, Where where)
{
    // Match::Part only adds partial matches; a whole match is still taken first.
    return tapWhenStill([&text](const Scene& s) { return rectOf(s.findToTap(text, Scene::Match::Part)); },
                        QStringLiteral("a text with \"%1\" to tap").arg(text), where);
}

bool App::tapTab(const QString& title, Where where)
{
    return tapWhenStill([&title](const Scene& s) { return rectOf(s.findTab(title)); },
                        QStringLiteral("the tab \"%1\" to tap").arg(title), where);
}

// Taps at once, without waiting for anything to stand still. The widget the program says it
// reached is noted, so that fail can show where the last taps really went.
bool App::tapAt(QPoint point, Where where)
{
    QString error;
    const auto reply = request({{"do", "tap"}, {"x", point.x()}, {"y", point.y()}}, &error);
    if (!reply)
        return fail(QStringLiteral("tapping at %1,%2: %3").arg(point.x()).arg(point.y()).arg(error), where);
    m_taps << QStringLiteral("%1,%2 in %3: %4")
                  .arg(point.x())
                  .arg(point.y())
                  .arg(reply->value("window").toString(), reply->value("reached").toString());
    if (m_taps.size() > kTapsKept)
        m_taps.removeFirst();
    return true;
}

// n counts from 0 among the reachable widgets of that name, in each look anew. With three of them
// and the middle one covered, n = 1 is the third. Too few of them means waiting on, not failing at
// once.
bool App::tapNamed(const QString& name, int n, Where where)
{
    return tapWhenStill(
        [&](const Scene& s) -> std::optional<QRect> {
            QList<int> all;
            for (int i : s.named(name))
                if (s.widgets[i].reachable)
                    all << i;
            return n < all.size() ? std::optional<QRect>(s.widgets[all[n]].rect) : std::nullopt;
        },
        QStringLiteral("the %1 to tap").arg(name), where);
}

namespace {
// The title of the front screen's bar: the last bar painted that a tap reaches.
QString frontBarTitle(const Scene& s)
{
    const QList<int> bars = s.named(QStringLiteral("navigationBar"));
    for (auto bar = bars.rbegin(); bar != bars.rend(); ++bar) {
        if (!s.widgets[*bar].reachable)
            continue;
        for (int i : s.named(QStringLiteral("kitNavigationTitle")))
            if (s.isInside(i, *bar) && !s.widgets[i].texts.isEmpty())
                return s.widgets[i].texts.first().text;
        // The search ends at the front bar even if it has no title, so that the title of a screen
        // underneath is never taken for it.
        return {};
    }
    return {};
}

// What tells the front screen from the one under it: its bar's title, or, on a screen
// without one, every text it shows and where.
QString frontScreen(const Scene& s)
{
    // The # tells a title from a list of texts; back looks for it when it words its message.
    if (QString title = frontBarTitle(s); !title.isEmpty())
        return u'#' + title;
    QString texts;
    for (const Text& t : s.texts())
        texts += QStringLiteral("%1@%2,%3;").arg(t.text).arg(t.rect.x()).arg(t.rect.y());
    return texts;
}

// The front screen's bar's button left or right of its title.
std::optional<QRect> barButton(const Scene& s, bool right)
{
    // The front screen's bar: the last one painted that a tap reaches.
    const QList<int> bars = s.named(QStringLiteral("navigationBar"));
    for (auto bar = bars.rbegin(); bar != bars.rend(); ++bar) {
        if (!s.widgets[*bar].reachable)
            continue;
        const QRect area = s.widgets[*bar].rect;
        std::optional<QRect> best;
        // Children stand behind their parent in the list, so the search can begin right after the
        // bar.
        for (int i = *bar + 1; i < s.widgets.size(); ++i) {
            const Widget& w = s.widgets[i];
            // Only direct children no wider than half the bar count as buttons: in a bar 390 wide,
            // a child of 200 is passed over.
            if (w.parent != *bar || !w.reachable || w.rect.width() > area.width() / 2)
                continue;
            const bool side =
                right ? w.rect.center().x() > area.center().x() : w.rect.center().x() < area.center().x();
            // Of several buttons on one side the outermost wins: on the right, left edges of 300
            // and 350 give the one at 350. A child centred exactly on the bar is on neither side.
            if (side && (!best || (right ? w.rect.left() > best->left() : w.rect.left() < best->left())))
                best = w.rect;
        }
        // Unlike frontBarTitle, goes on to the next reachable bar when this one has no fitting
        // button.
        if (best)
            return best;
    }
    return std::nullopt;
}

QString barButtonName(bool right)
{
    return QStringLiteral("the bar's %1 button")
        .arg(right ? QStringLiteral("right") : QStringLiteral("left"));
}
}  // namespace

bool App::back(Where where)
{
    // The screen as it stood when the button was tapped; the kit starts the slide before
    // the tap returns, so the mark that something moves is up from the first look after.
    QString leaving;
    const bool tapped = tapWhenStill(
        [&leaving](const Scene& s) {
            // Written again at each look, so after the wait it holds the screen of the last look
            // before the tap.
            leaving = frontScreen(s);
            return barButton(s, false);
        },
        barButtonName(false), where);
    const QString what =
        leaving.startsWith(u'#')
            ? QStringLiteral("the screen \"%1\" to leave, and the one under it to rest").arg(leaving.mid(1))
            : QStringLiteral("the screen to leave, and the one under it to rest");
    // Both halves are needed: the title may change while the slide still runs, and stillness alone
    // would also hold if the tap had done nothing. The two screens must therefore differ in title,
    // or in their texts where the bar has none.
    return tapped && waitFor([&leaving](const Scene& s) { return !s.animating && frontScreen(s) != leaving; },
                             what, where);
}

bool App::tapBarButton(bool right, Where where)
{
    return tapWhenStill([right](const Scene& s) { return barButton(s, right); }, barButtonName(right), where);
}

// Leaves the finger down, so a test can look at the screen in between; release has to follow.
bool App::press(QPoint point, Where where)
{
    QString error;
    return request({{"do", "press"}, {"x", point.x()}, {"y", point.y()}}, &error) ||
           fail(QStringLiteral("pressing: %1").arg(error), where);
}

bool App::release(QPoint point, Where where)
{
    QString error;
    return request({{"do", "release"}, {"x", point.x()}, {"y", point.y()}}, &error) ||
           fail(QStringLiteral("lifting the finger: %1").arg(error), where);
}

bool App::drag(QPoint from, QPoint to, Where where)
{
    QString error;
    bool ok = bool(request({{"do", "press"}, {"x", from.x()}, {"y", from.y()}}, &error));
    constexpr int kSteps = 12;
    for (int i = 1; ok && i <= kSteps; ++i) {
        // Multiplied before dividing, so that rounding does not add up: over a distance of 100 the
        // first step is at 8 and the twelfth exactly at 100, while 12 steps of 8 would end at 96.
        const QPoint at = from + (to - from) * i / kSteps;
        ok = bool(request({{"do", "move"}, {"x", at.x()}, {"y", at.y()}}, &error));
    }
    // Sent only if every step before it was taken, so error still holds the reason of the first
    // one refused.
    ok = ok && request({{"do", "release"}, {"x", to.x()}, {"y", to.y()}}, &error);
    return ok || fail(QStringLiteral("dragging: %1").arg(error), where);
}

bool App::type(const QString& text, Where where)
{
    QString error;
    if (!request({{"do", "type"}, {"text", text}}, &error))
        return fail(QStringLiteral("typing \"%1\": %2").arg(text, error), where);
    return true;
}

bool App::typeInto(QPoint field, const QString& text, Where where)
{
    if (!tapAt(field, where))
        return false;
    // The type command names no field, so the text must not be sent before a widget has the focus.
    const bool focused = waitFor(
        [](const Scene& s) {
            return std::any_of(s.widgets.begin(), s.widgets.end(), [](const Widget& w) { return w.focus; });
        },
        QStringLiteral("a field to take the focus"), where);
    return focused && type(text, where);
}

bool App::key(const QString& key, Where where)
{
    QString error;
    if (!request({{"do", "key"}, {"key", key}}, &error))
        return fail(QStringLiteral("pressing %1: %2").arg(key, error), where);
    return true;
}

// Works with Qt's own dialog, known by its class name. The paths go to the program as a list, with
// no typing or tapping in the dialog.
bool App::chooseFiles(const QStringList& paths, Where where)
{
    if (!waitFor([](const Scene& s) { return s.windowClass == QLatin1String("QFileDialog"); },
                 QStringLiteral("the file dialog"), where))
        return false;
    QString error;
    if (!request({{"do", "files"}, {"paths", QJsonArray::fromStringList(paths)}}, &error))
        return fail(QStringLiteral("choosing files: %1").arg(error), where);
    return true;
}

// --- Journey -------------------------------------------------------------------

Journey::Journey(bool prosody)
    : m_app(std::make_unique<App>(m_dir.path() + QStringLiteral("/user"),
                                  m_dir.path() + QStringLiteral("/app.ini")))
{
    // App's paths are built from m_dir in the initialiser list, so m_dir has to be declared before
    // m_app. The App is only made here; the test starts it itself.
    if (!m_dir.isValid())
        return;
    // KT_JOURNEY_KEEP=1 keeps the folder (the program's log, a failure's picture) for a look
    // after the run.
    m_dir.setAutoRemove(qEnvironmentVariableIsEmpty("KT_JOURNEY_KEEP"));
    if (!m_standin.start(m_dir.path(), prosody)) {
        QTest::qFail(qPrintable(QStringLiteral("the stand-in program does not start:\n") + m_standin.log()),
                     __FILE__, __LINE__);
        return;
    }
    m_ready = true;
}

std::unique_ptr<App> Journey::secondApp(const QString& name)
{
    return std::make_unique<App>(m_dir.path() + u'/' + name, m_standin.configPath(), name);
}

// The colours repeat after four, but the ellipse grows by 20 each time, so no two pictures are
// alike: photos 1 and 5 are both dark cyan, with half-widths of 100 and 180. A second call writes
// to the same file names again.
QStringList Journey::photos(int count)
{
    QStringList paths;
    const QList<QColor> colours{Qt::darkCyan, Qt::darkMagenta, Qt::darkYellow, Qt::darkBlue};
    for (int i = 0; i < count; ++i) {
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(colours[i % colours.size()]);
        QPainter painter(&image);
        painter.setPen(Qt::white);
        painter.drawEllipse(QPoint(320, 240), 100 + 20 * i, 100);
        painter.end();
        const QString path = m_dir.path() + QStringLiteral("/photo-%1.jpg").arg(i + 1);
        image.save(path);
        paths << path;
    }
    return paths;
}

}  // namespace kt::journeys
