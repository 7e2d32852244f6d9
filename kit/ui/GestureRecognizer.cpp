/*
 * Turns the left-button mouse events of a widget into taps and long presses. An event filter on
 * the view hands press, move and release, in window coordinates, to the subclass, which keeps its
 * own progress and timer and reports through setState() and sendActions(). A tap counts releases
 * and goes straight to Ended; a long press begins when its timer runs out, then follows the finger
 * until release. A recogniser that finishes also tells those waiting on it, which then give up or
 * go ahead.
 */
#include "kit/ui/GestureRecognizer.h"

#include "kit/ui/View.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QVariant>
#include <cmath>

namespace kit {

namespace {

double distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

}  // namespace

// --- GestureRecognizer -----------------------------------------------------------------

GestureRecognizer::GestureRecognizer(QObject* parent) : QObject(parent) {}

GestureRecognizer::~GestureRecognizer() = default;

// The same target and action pair is kept once, so adding it twice still gives one call per
// recognition. Blocks from addAction() have an empty key and are not compared.
void GestureRecognizer::addEntry(QObject* target, const QByteArray& action,
                                 std::function<void(GestureRecognizer*)> call)
{
    for (const Entry& e : m_entries)
        if (e.hasTarget && e.target == target && e.action == action)
            return;
    m_entries.push_back({target, true, action, std::move(call)});
}

void GestureRecognizer::addAction(QObject* context, std::function<void(GestureRecognizer*)> fn)
{
    // With a null context the block has no target to outlive and stays until
    // removeTarget(nullptr), which clears the whole list.
    m_entries.push_back({context, context != nullptr, QByteArray(), std::move(fn)});
}

void GestureRecognizer::removeTarget(QObject* target)
{
    std::erase_if(m_entries, [&](const Entry& e) { return !target || e.target == target; });
}

void GestureRecognizer::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled)
        reset();
}

QPointF GestureRecognizer::locationInView(const QWidget* view) const
{
    if (!m_view)
        return m_last;
    const QWidget* target = view ? view : m_view->window();
    // Going through global coordinates lets the target be a widget unrelated to the recogniser's
    // view.
    QPointF at = target->mapFromGlobal(m_view->mapToGlobal(m_last));
    // In the view's bounds coordinates, which its outset moves within the widget.
    if (auto* v = qobject_cast<const View*>(target))
        at -= QPointF(v->outset().left, v->outset().top);
    return at;
}

void GestureRecognizer::requireGestureRecognizerToFail(GestureRecognizer* other)
{
    if (!other || other == this)
        return;
    // The link is held on both sides: m_required tells this one to wait, and the other's
    // m_dependents lets it report how it finished.
    m_required = other;
    other->m_dependents.emplace_back(this);
}

void GestureRecognizer::setState(State state)
{
    m_state = state;
    emit stateChanged(int(state));
    if (state == Ended || state == Failed || state == Cancelled)
        notifyDependents();
}

void GestureRecognizer::notifyDependents()
{
    // A copy, because a dependent told of the failure may run its actions at once, and those can
    // change the list.
    const auto dependents = m_dependents;
    for (const auto& d : dependents) {
        if (!d)
            continue;
        if (m_state == Ended)
            d->reset();  // we won: the one waiting on us does not recognise this touch
        else
            d->requirementFailed();
    }
}

bool GestureRecognizer::isWaitingFor() const
{
    // A disabled or detached recogniser gets no touches and so could never fail; waiting for it
    // would only delay this one.
    return m_required && m_required->isEnabled() && m_required->m_view;
}

bool GestureRecognizer::shouldBegin()
{
    return !m_delegate || m_delegate->gestureRecognizerShouldBegin(this);
}

void GestureRecognizer::sendActions()
{
    std::erase_if(m_entries, [](const Entry& e) { return e.hasTarget && !e.target; });
    // Actions may add or remove targets, so the loop runs over a copy. They may also delete the
    // recogniser or a later target, hence the two checks inside it.
    const auto entries = m_entries;
    QPointer<GestureRecognizer> self(this);
    for (const Entry& e : entries) {
        if (!self)
            return;
        if (!e.hasTarget || e.target)
            e.call(this);
    }
}

void GestureRecognizer::attach(QWidget* view)
{
    if (m_view)
        m_view->removeEventFilter(this);
    m_view = view;
    setParent(view);
    if (view)
        view->installEventFilter(this);
}

// A finger's moves are measured where the user sees them: a view that moves with the finger
// (a page the pager carries along) must not take a drag for a tap.
QPointF GestureRecognizer::inWindow(const QPointF& at) const
{
    return m_view ? QPointF(m_view->mapTo(m_view->window(), at)) : at;
}

bool GestureRecognizer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_view || !m_enabled)
        return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() != Qt::LeftButton)
                return false;
            const QPointF at = me->position();
            // childAt() gives null where no child lies under the point; the touch then counts as
            // on the view itself.
            QWidget* hit = m_view->childAt(at.toPoint());
            if (m_delegate && !m_delegate->gestureRecognizer(this, Touch{hit ? hit : m_view.data(), at}))
                return false;
            m_last = at;
            pressed(inWindow(at), event->type() == QEvent::MouseButtonDblClick);
            return false;
        }
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(event);
            if (!(me->buttons() & Qt::LeftButton))
                return false;
            m_last = me->position();
            moved(inWindow(m_last));
            return false;
        }
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() != Qt::LeftButton)
                return false;
            // Read before released(), which takes a long press back to Possible. A tap is never
            // Began or Changed, so its release still reaches the view.
            const bool holding = m_state == Began || m_state == Changed;
            m_last = me->position();
            QPointer<GestureRecognizer> self(this);
            released(inWindow(m_last));
            // After a long press the view does not also get a tap.
            return self && holding && m_cancelsTouches;
        }
        default:
            return false;
    }
}

void addGestureRecognizer(QWidget* view, GestureRecognizer* recognizer)
{
    if (view && recognizer)
        recognizer->attach(view);
}

void removeGestureRecognizer(QWidget* view, GestureRecognizer* recognizer)
{
    if (!view || !recognizer || recognizer->view() != view)
        return;
    // Stops a running timer before the view is let go. Deletion is deferred, so this can be called
    // from one of the recogniser's own actions.
    recognizer->reset();
    recognizer->attach(nullptr);
    recognizer->deleteLater();
}

// Found among the view's children, since attach() makes the view the parent. One merely
// constructed with the widget as its parent is left out by the view() check.
QList<GestureRecognizer*> gestureRecognizers(const QWidget* view)
{
    QList<GestureRecognizer*> out;
    if (!view)
        return out;
    for (QObject* child : view->children())
        if (auto* g = qobject_cast<GestureRecognizer*>(child); g && g->view() == view)
            out.append(g);
    return out;
}

// --- Tap ----------------------------------------------------------------------------

TapGestureRecognizer::TapGestureRecognizer(QObject* parent) : GestureRecognizer(parent) {}

double TapGestureRecognizer::tapInterval()
{
    return QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0;
}

void TapGestureRecognizer::pressed(const QPointF& at, bool repeat)
{
    // Qt reports the second press of a double click twice (press, then double click).
    if (repeat && m_down)
        return;
    cancelAfter(m_timeout);
    m_timeout = 0;
    // Only the first tap sets the start, so every tap of a series must stay within 10 of it: a
    // shift of (6, 8) is exactly 10 and passes, (8, 8) is about 11.3 and fails.
    if (m_taps == 0)
        m_start = at;
    m_down = true;
}

void TapGestureRecognizer::moved(const QPointF& at)
{
    if (m_down && distance(at, m_start) > kAllowableMovement)
        fail();
}

void TapGestureRecognizer::released(const QPointF& at)
{
    if (!m_down)
        return;
    m_down = false;
    if (distance(at, m_start) > kAllowableMovement) {
        fail();
        return;
    }
    // With two taps required, the first release gives 1 and starts the timeout, which the next
    // press cancels; the second release gives 2 and recognises.
    ++m_taps;
    if (m_taps >= m_tapsRequired) {
        recognise();
        return;
    }
    // Waiting for the next tap of the series.
    m_timeout = after(this, tapInterval(), [this] {
        m_timeout = 0;
        fail();
    });
}

void TapGestureRecognizer::recognise()
{
    if (isWaitingFor()) {
        // Wait for the other (a double tap) to fail; it has one interval to do so.
        m_pendingRecognition = true;
        cancelAfter(m_timeout);
        // If the other reports failure first, requirementFailed() fires and cancels this timeout;
        // if the timeout comes first, it fires itself. Firing clears the pending flag, so the
        // later of the two does nothing.
        m_timeout = after(this, tapInterval(), [this] {
            m_timeout = 0;
            requirementFailed();
        });
        return;
    }
    fire();
}

void TapGestureRecognizer::fire()
{
    m_pendingRecognition = false;
    if (!shouldBegin()) {
        fail();
        return;
    }
    // Progress is cleared before anyone is told, so a touch handled inside a slot or action starts
    // a new series.
    reset();
    QPointer<GestureRecognizer> self(this);
    setState(Ended);
    if (self)
        sendActions();
    if (self)
        setStatePossible();
}

void TapGestureRecognizer::requirementFailed()
{
    if (!m_pendingRecognition)
        return;
    cancelAfter(m_timeout);
    m_timeout = 0;
    fire();
}

void TapGestureRecognizer::fail()
{
    // Taken before reset() wipes it; Failed is signalled only when a tap was under way.
    const bool wasInProgress = m_taps > 0 || m_down || m_pendingRecognition;
    reset();
    if (wasInProgress)
        setState(Failed);
    setStatePossible();
}

void TapGestureRecognizer::reset()
{
    cancelAfter(m_timeout);
    m_timeout = 0;
    m_taps = 0;
    m_down = false;
    m_pendingRecognition = false;
}

// --- Long press --------------------------------------------------------------------

LongPressGestureRecognizer::LongPressGestureRecognizer(QObject* parent) : GestureRecognizer(parent) {}

void LongPressGestureRecognizer::pressed(const QPointF& at, bool repeat)
{
    if (repeat && m_down)
        return;
    reset();
    m_down = true;
    m_start = at;
    m_timer = after(this, m_minimum, [this] {
        m_timer = 0;
        if (!m_down || state() != Possible)
            return;
        // A refusal clears m_down without any signal, so the rest of this press is ignored.
        if (!shouldBegin()) {
            reset();
            return;
        }
        // The action runs once, here; later states are only signalled.
        setState(Began);
        sendActions();
    });
}

void LongPressGestureRecognizer::moved(const QPointF& at)
{
    if (!m_down)
        return;
    // Once begun, a move of any length is a change; the allowance applies only while the timer
    // still runs.
    if (state() == Began || state() == Changed) {
        setState(Changed);
    } else if (distance(at, m_start) > m_allowable) {
        reset();
        setState(Failed);
        setStatePossible();
    }
}

void LongPressGestureRecognizer::released(const QPointF&)
{
    // A release before the timer ran out, say after 0.3 of the default 0.5 seconds, just cancels
    // it and signals nothing.
    const bool began = state() == Began || state() == Changed;
    reset();
    if (began) {
        setState(Ended);
        setStatePossible();
    }
}

void LongPressGestureRecognizer::reset()
{
    cancelAfter(m_timer);
    m_timer = 0;
    m_down = false;
}

}  // namespace kit
