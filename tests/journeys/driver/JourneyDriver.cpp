/*
 * Answers requests that come over a local socket, one JSON object per line, by looking at or
 * acting on the program's own widgets. The plugin creates the driver, the driver accepts
 * connections, and each complete line goes through answer() to act(), whose result goes back as
 * one line. For a scene, each visible window is painted onto a device that keeps just the text,
 * and describe() then walks the widget tree and joins those texts with positions and reachability.
 * Other requests act on the front window. Nothing is kept between requests, so each scene is
 * painted anew.
 */
#include "JourneyDriver.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPaintEngine>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QTextItem>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <functional>

namespace {

// --- what a widget paints, as text --------------------------------------------

struct PaintedText {
    QString text;
    QRectF rect;  // in the painted widget's coordinates
};

// Records the text items a widget paints and where; everything else is dropped. It
// claims every feature, so the painter hands it text as text, not as outlines.
class TextRecorder : public QPaintEngine {
public:
    TextRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}

    // Called for each text item that isn't blank; left empty, the texts are dropped.
    std::function<void(const PaintedText&)> onText;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState& state) override
    {
        // Text arrives in the painter's logical coordinates, so the latest transform is kept to
        // map it to the device. Updates without this flag leave the transform as it was.
        if (state.state() & QPaintEngine::DirtyTransform)
            m_transform = state.transform();
    }
    void drawTextItem(const QPointF& at, const QTextItem& item) override
    {
        const QString text = item.text();
        if (text.trimmed().isEmpty())
            return;
        // `at` is the left end of the baseline, not the top left corner. With at (10, 30), ascent
        // 12, descent 4 and width 50, the box is x 10, y 18, 50 wide and 16 high, before the
        // transform.
        const QRectF rect(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        if (onText)
            onText({text, m_transform.mapRect(rect)});
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawPath(const QPainterPath&) override {}
    void drawRects(const QRect*, int) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawEllipse(const QRect&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}

private:
    QTransform m_transform;
};

class TextDevice : public QPaintDevice {
public:
    // At least one pixel each way, so a window of 0 by 40 still gives a device of 1 by 40.
    explicit TextDevice(QSize size) : m_size(size.expandedTo(QSize(1, 1))) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    void setOnText(std::function<void(const PaintedText&)> onText) { m_engine.onText = std::move(onText); }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        const QScreen* screen = QGuiApplication::primaryScreen();
        // The screen's own resolution, so that fonts sized in points come out as large here as on
        // the screen and the text boxes match the widgets. Without a screen, 96 stands in.
        const int dpi = screen ? qRound(screen->logicalDotsPerInch()) : 96;
        switch (metric) {
            case PdmWidth:
                return m_size.width();
            case PdmHeight:
                return m_size.height();
            case PdmWidthMM:
                // An inch is 25.4 mm, kept in whole numbers by scaling both sides by ten: 960
                // pixels at 96 dpi give 960 * 254 / 960 = 254 mm.
                return m_size.width() * 254 / (dpi * 10);
            case PdmHeightMM:
                return m_size.height() * 254 / (dpi * 10);
            case PdmNumColors:
                return INT_MAX;
            case PdmDepth:
                return 32;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return dpi;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                // Qt reads this metric as the ratio times a fixed scale, so the bare scale means a
                // ratio of 1, in step with the case above. Device pixels are then window
                // coordinates.
                return int(devicePixelRatioFScale());
            default:
                return QPaintDevice::metric(metric);
        }
    }

private:
    QSize m_size;
    // Mutable because paintEngine() is const yet must hand out an engine the painter can change.
    mutable TextRecorder m_engine;
};

// Which widget is painting: a paint event reaches each widget just before it paints.
class PaintWatch : public QObject {
public:
    // Null until the first paint event; after that it holds the last widget to get one, also once
    // that widget has finished.
    QWidget* painting = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            painting = static_cast<QWidget*>(watched);
        // False lets the event go on to the widget; true would swallow the paint and no text would
        // be recorded.
        return false;
    }
};

// Where a tap's press and release went, and whether a widget took them: what a failure
// report shows of the taps before it.
class TapWatch : public QObject {
public:
    // One entry per delivery, in order, such as "press QPushButton#ok". Qt offers a press that a
    // widget ignores to its parent, so one tap can leave several press entries, the last being
    // where it stopped.
    QStringList seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (watched->isWidgetType() && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease)) {
            const QString name = watched->objectName();
            seen << QStringLiteral("%1 %2%3")
                        .arg(type == QEvent::MouseButtonPress ? QLatin1String("press") : QLatin1String("release"),
                             QLatin1String(watched->metaObject()->className()),
                             name.isEmpty() ? QString() : u'#' + name);
        }
        return false;
    }
};

// The pieces a line of text is drawn in (one per font or script run) joined again.
QList<PaintedText> joinedLines(QList<PaintedText> pieces)
{
    // Top to bottom, then left to right. Pieces count as one line while their centres differ by at
    // most half the smaller height: for two pieces 16 high, centres at 20 and 26 are ordered by
    // their left edges, centres at 20 and 40 by height. The joining below compares neighbours, so
    // it needs this order.
    std::stable_sort(pieces.begin(), pieces.end(), [](const PaintedText& a, const PaintedText& b) {
        if (qAbs(a.rect.center().y() - b.rect.center().y()) > std::min(a.rect.height(), b.rect.height()) / 2)
            return a.rect.center().y() < b.rect.center().y();
        return a.rect.left() < b.rect.left();
    });
    QList<PaintedText> lines;
    for (const PaintedText& piece : pieces) {
        if (!lines.isEmpty()) {
            PaintedText& last = lines.last();
            const double height = std::min(last.rect.height(), piece.rect.height());
            const bool sameLine = qAbs(last.rect.center().y() - piece.rect.center().y()) <= height / 2;
            const double gap = piece.rect.left() - last.rect.right();
            // For a height of 16 the gap must lie between -16 and 9.6: a gap of 5 joins, a gap of
            // 12 starts a new entry, as two columns would. The texts are put together with no
            // space between them, and the box grows to cover both, so the next gap counts from its
            // new right edge.
            if (sameLine && gap > -height && gap < height * 0.6) {
                last.text += piece.text;
                last.rect = last.rect.united(piece.rect);
                continue;
            }
        }
        lines.append(piece);
    }
    return lines;
}

// The window painted once, each text drawn filed under the widget that drew it (in window
// coordinates).
QHash<QWidget*, QList<PaintedText>> paintedTexts(QWidget* window)
{
    TextDevice device(window->size());
    PaintWatch watch;
    QHash<QWidget*, QList<PaintedText>> pieces;
    device.setOnText([&](const PaintedText& text) {
        // Relies on a widget's own painting coming between its paint event and the next widget's.
        // Text drawn before any paint event has no widget to be filed under and is dropped.
        if (watch.painting)
            pieces[watch.painting].append(text);
    });
    // On the application, since the paint events go to every child and not to the window alone. It
    // is there just for the render, as the watch is a local object.
    qApp->installEventFilter(&watch);
    {
        // The inner scope ends the painter before the filter goes and the pieces are read.
        QPainter painter(&device);
        window->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    qApp->removeEventFilter(&watch);
    for (auto it = pieces.begin(); it != pieces.end(); ++it)
        it.value() = joinedLines(it.value());
    return pieces;
}

// --- the windows and what they show --------------------------------------------

QJsonArray rectJson(const QRectF& rect)
{
    // Rounds outwards to whole pixels: x 10.4 with width 50.3 ends at 60.7 and is sent as x 10,
    // width 51.
    const QRect r = rect.toAlignedRect();
    return {r.x(), r.y(), r.width(), r.height()};
}

// The widget painted last at `at` (in `widget`'s coordinates), whatever it does with taps.
QWidget* topmostAt(QWidget* widget, QPoint at)
{
    const QObjectList& children = widget->children();
    // Qt keeps children in stacking order, the lowest first, so walking backwards meets the
    // uppermost first. Child windows are passed over, because they are not painted within this
    // one.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* child = qobject_cast<QWidget*>(*it);
        if (child && !child->isWindow() && child->isVisible() && child->geometry().contains(at))
            return topmostAt(child, at - child->pos());
    }
    return widget;
}

// Whether `widget` is on top at `at` (window coordinates): what is painted last there, or
// what a tap there lands on, is the widget or lies inside it.
bool reaches(QWidget* window, QWidget* widget, QPointF at)
{
    const auto inside = [widget](QWidget* hit) {
        return hit && (hit == widget || widget->isAncestorOf(hit));
    };
    // childAt() passes over widgets that are transparent to the mouse and gives null where no
    // child lies, which then means the window itself. The two lookups can differ, for instance
    // under a transparent overlay, and either one is enough.
    QWidget* tapped = window->childAt(at.toPoint());
    return inside(topmostAt(window, at.toPoint())) || inside(tapped ? tapped : window);
}

// Appends `widget` and then its children, depth first, so an entry's parent has a lower index than
// the entry itself; the window's parent is -1. A widget that is hidden or wholly clipped away is
// left out together with everything inside it.
void describe(QWidget* window, QWidget* widget, const QRect& clip, int parent,
              const QHash<QWidget*, QList<PaintedText>>& painted, QJsonArray& out)
{
    if (!widget->isVisible())
        return;
    const QRect own(widget == window ? QPoint() : widget->mapTo(window, QPoint()), widget->size());
    // Cut to what the ancestors leave visible: a child at x 80, 50 wide, in a parent 100 wide is
    // reported 20 wide. The cut box is also the clip for its own children.
    const QRect shown = own & clip;
    if (shown.isEmpty())
        return;
    QJsonObject entry{
        {"p", parent}, {"c", QString::fromLatin1(widget->metaObject()->className())}, {"r", rectJson(shown)}};
    if (!widget->objectName().isEmpty())
        entry.insert("n", widget->objectName());
    if (reaches(window, widget, QRectF(shown).center()))
        entry.insert("hit", true);
    if (widget->hasFocus())
        entry.insert("focus", true);
    // A web page paints no text here: its address and, once it has loaded, its title tell
    // the test which page it shows.
    if (const QVariant url = widget->property("url");
        url.typeId() == QMetaType::QUrl && url.toUrl().isValid()) {
        entry.insert("url", url.toUrl().toString(QUrl::FullyEncoded));
        entry.insert("title", widget->property("title").toString());
    }
    QJsonArray texts;
    for (const PaintedText& text : painted.value(widget)) {
        const QRectF& at = text.rect;
        // Text whose middle lies outside the visible part, such as a row scrolled out of its list,
        // is not reported.
        if (!shown.contains(at.center().toPoint()))
            continue;
        QJsonObject item{{"s", text.text}, {"r", rectJson(at)}};
        if (reaches(window, widget, at.center()))
            item.insert("hit", true);
        texts.append(item);
    }
    if (!texts.isEmpty())
        entry.insert("t", texts);
    // Taken before the append, so it is the position this entry gets and the "p" its children
    // carry.
    const int index = int(out.size());
    out.append(entry);
    for (QObject* child : widget->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && !w->isWindow())
            describe(window, w, shown, index, painted, out);
    }
}

// The window that requests act on. A modal window comes first because it blocks input to the
// others, then an open popup, then the active window. The last resort is a visible top-level
// window, for when none is active; null means nothing is on screen.
QWidget* frontWindow()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup;
    if (QWidget* active = QApplication::activeWindow(); active && active->isVisible())
        return active;
    const auto all = QApplication::topLevelWidgets();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->isVisible() && (*it)->isWindow())
            return *it;
    return nullptr;
}

QJsonObject scene()
{
    QJsonArray windows;
    QWidget* front = frontWindow();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || !window->isWindow())
            continue;
        QJsonArray widgets;
        // The texts are painted once per window and handed down the whole walk, not painted again
        // for each widget.
        describe(window, window, window->rect(), -1, paintedTexts(window), widgets);
        windows.append(QJsonObject{{"c", QString::fromLatin1(window->metaObject()->className())},
                                   {"front", window == front},
                                   {"title", window->windowTitle()},
                                   {"widgets", widgets}});
    }
    return {{"windows", windows}, {"animating", qApp->property("kitAnimating").toBool()}};
}

// Counted from the front window's top left corner; a coordinate that is absent or not a whole
// number becomes 0.
QPoint pointOf(const QJsonObject& request)
{
    return QPoint(request.value("x").toInt(), request.value("y").toInt());
}

QJsonObject failure(const QString& why)
{
    return {{"ok", false}, {"error", why}};
}

// Carries out one request and returns its reply. A scene is answered before the front window is
// looked up, so it works with no window open; every other request, "quit" included, fails without
// one.
QJsonObject act(const QJsonObject& request)
{
    const QString what = request.value("do").toString();
    if (what == "scene")
        return scene();
    QWidget* window = frontWindow();
    if (!window || !window->windowHandle())
        return failure("no window");
    QWindow* handle = window->windowHandle();
    // A desktop's window manager gives the focus back to the window a dialog closed over;
    // the offscreen platform leaves that to whoever taps next.
    if (QGuiApplication::focusWindow() != handle) {
        handle->requestActivate();
        // Lets the activation take effect first, since "type" asks for the focus object just below
        // and keys go to whatever has the focus.
        QCoreApplication::processEvents();
    }
    if (what == "tap") {
        TapWatch watch;
        qApp->installEventFilter(&watch);
        QTest::mouseClick(handle, Qt::LeftButton, {}, pointOf(request));
        qApp->removeEventFilter(&watch);
        return {{"ok", true}, {"window", QLatin1String(window->metaObject()->className())},
                {"reached", watch.seen.join(QLatin1String(", "))}};
    } else if (what == "press") {
        // Press, move and release are separate requests, so the caller sets the path and pace of a
        // drag or a long hold.
        QTest::mousePress(handle, Qt::LeftButton, {}, pointOf(request));
    } else if (what == "move") {
        QTest::mouseMove(handle, pointOf(request));
    } else if (what == "release") {
        QTest::mouseRelease(handle, Qt::LeftButton, {}, pointOf(request));
    } else if (what == "type") {
        // As an input method commits a word: how Chinese text reaches a field.
        QObject* target = QGuiApplication::focusObject();
        if (!target)
            return failure("no field has the focus");
        QInputMethodEvent event;
        event.setCommitString(request.value("text").toString());
        QCoreApplication::sendEvent(target, &event);
    } else if (what == "key") {
        const QKeySequence sequence = QKeySequence::fromString(request.value("key").toString());
        if (sequence.isEmpty())
            return failure("no such key");
        // Just the first chord is sent: "Ctrl+A" clicks A with Control held, while "Ctrl+K,
        // Ctrl+C" would send Ctrl+K alone.
        const QKeyCombination key = sequence[0];
        QTest::keyClick(handle, key.key(), key.keyboardModifiers());
    } else if (what == "files") {
        // The file dialog's own way: the names in its name field, then "open".
        auto* dialog = qobject_cast<QFileDialog*>(window);
        if (!dialog)
            return failure("no file dialog is open");
        QStringList quoted;
        // Quotes keep several names apart in the one field, as in "a.png" "b.png"; a single name
        // goes in without them.
        for (const QJsonValue& path : request.value("paths").toArray())
            quoted << '"' + QFileInfo(path.toString()).fileName() + '"';
        const QJsonArray paths = request.value("paths").toArray();
        if (paths.isEmpty())
            return failure("no files");
        // The field gets bare file names, so the dialog must first stand in their folder. It is
        // taken from the first path, which means that all the paths of a request have to share it.
        dialog->setDirectory(QFileInfo(paths.first().toString()).absolutePath());
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name)
            return failure("the dialog has no name field");
        name->setText(quoted.size() == 1 ? QFileInfo(paths.first().toString()).fileName() : quoted.join(' '));
        // QFileDialog declares accept() protected while QDialog has it public; the call is
        // virtual, so the file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();  // "open", as the button does
    } else if (what == "grab") {
        if (!window->grab().save(request.value("path").toString()))
            return failure("cannot save the picture");
    } else if (what == "quit") {
        // Queued, so that the quit waits for the event loop and serve() can write the reply first.
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    } else {
        return failure("unknown request");
    }
    return {{"ok", true}};
}

// The socket's folder must be this user's and closed to everyone else.
bool privateFolder(const QString& socketPath)
{
    struct stat info {};
    const QByteArray folder = QFileInfo(socketPath).absolutePath().toLocal8Bit();
    // lstat() does not follow a symbolic link, so a link to a folder is refused too. The mask
    // takes the group's and others' bits: mode 0700 passes, 0750 leaves 050 and fails.
    return ::lstat(folder.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & 077) == 0;
}

}  // namespace

// When the folder is refused or listening fails, it warns and returns; the program runs on without
// a driver.
JourneyDriver::JourneyDriver(const QString& socketPath)
{
    if (!privateFolder(socketPath)) {
        qWarning("journey driver: %s is not in a private folder; not listening", qPrintable(socketPath));
        return;
    }
    m_server = new QLocalServer(this);
    // Has to be set before listen(), which creates the socket with these permissions.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A run that was killed can leave its socket file behind, and listen() would then find the
    // name taken.
    QLocalServer::removeServer(socketPath);
    if (!m_server->listen(socketPath)) {
        qWarning("journey driver: cannot listen on %s", qPrintable(socketPath));
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection())
            serve(socket);
    });
}

void JourneyDriver::serve(QLocalSocket* socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        // One signal may bring half a line or several. An unfinished line stays in the buffer
        // until the rest arrives, and complete ones are answered in order.
        while (socket->canReadLine()) {
            const QByteArray reply = answer(socket->readLine());
            // The compact form has no line breaks inside, so this newline marks the end of the
            // reply.
            socket->write(reply + '\n');
            socket->flush();
        }
    });
}

QByteArray JourneyDriver::answer(const QByteArray& request)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(request, &error);
    // Text that can't be parsed gives a null document, so it gets the same reply as valid JSON of
    // another kind, such as an array.
    if (!document.isObject())
        return QJsonDocument(failure("not a JSON object")).toJson(QJsonDocument::Compact);
    return QJsonDocument(act(document.object())).toJson(QJsonDocument::Compact);
}

QObject* JourneyDriverPlugin::create(const QString& name, const QString&)
{
    const QString path = qEnvironmentVariable("KT_JOURNEY_SOCKET");
    // Both are needed: the plugin asked for by this name, in any case, and a socket path that is
    // set and not empty. Otherwise no driver is made.
    if (name.compare(QLatin1String("ktjourney"), Qt::CaseInsensitive) != 0 || path.isEmpty())
        return nullptr;
    return new JourneyDriver(path);
}
