/*
 * Turns mouse events into touch control events and runs the actions registered for them. A press
 * starts tracking; moves then report drags, or give the touch to an enclosing scroll view once it
 * passes the drag slop; the release ends tracking and reports whether it came up inside. Actions
 * may delete the control, so code that goes on after sending them checks a QPointer to itself
 * first.
 */
#include "kit/ui/Control.h"

#include "kit/ui/ScrollView.h"

#include <QCoreApplication>
#include <QMouseEvent>

namespace kit {

namespace {
// The nearest scroll view decides: if its scrolling is disabled the result is null, and those
// further out are not tried.
ScrollView* enclosingScrollView(const QWidget* widget)
{
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget())
        if (auto* scrollView = qobject_cast<ScrollView*>(w))
            return scrollView->isScrollEnabled() ? scrollView : nullptr;
    return nullptr;
}
}  // namespace

Control::Control(QWidget* parent) : View(parent) {}

Control::Control(const QRectF& frame, QWidget* parent) : Control(parent)
{
    setFrame(frame);
}

Control::~Control() = default;

void Control::addEntry(QObject* target, const QByteArray& action, unsigned events,
                       std::function<void(Control*)> call)
{
    for (Entry& e : m_entries) {
        // A match keeps the first callable and only widens the mask: touch down (1) and later
        // touch up inside (64) leave one entry with mask 65.
        if (e.hasTarget && e.target == target && e.action == action) {
            e.events |= events;
            return;
        }
    }
    // The QPointer goes null when the target dies, so hasTarget is what tells a dead target from
    // an entry that never had one.
    m_entries.push_back({target, target != nullptr, action, events, std::move(call)});
}

void Control::removeEntry(QObject* target, const QByteArray& action, unsigned events)
{
    for (Entry& e : m_entries)
        if (e.target == target && e.action == action)
            e.events &= ~events;
    std::erase_if(m_entries, [](const Entry& e) { return e.events == 0; });
}

void Control::removeTarget(QObject* target, unsigned events)
{
    for (Entry& e : m_entries)
        if (!target || e.target == target)
            e.events &= ~events;
    std::erase_if(m_entries, [](const Entry& e) { return e.events == 0; });
}

void Control::addAction(QObject* context, std::function<void(Control*)> fn, unsigned events)
{
    // The empty key equals no member-function key, so these entries are never merged and can be
    // removed only by context or with a null target.
    m_entries.push_back({context, context != nullptr, QByteArray(), events, std::move(fn)});
}

void Control::sendActionsForControlEvents(unsigned events)
{
    // An action may add or remove targets, or close the screen that owns this control.
    std::erase_if(m_entries, [](const Entry& e) { return e.hasTarget && !e.target; });
    // Looping over a copy keeps the iteration valid when an action edits m_entries. An entry added
    // meanwhile waits for the next send.
    const std::vector<Entry> entries = m_entries;
    QPointer<Control> self(this);
    for (const Entry& e : entries) {
        if (!self)
            return;
        // Checked again here because an earlier action in this loop may have destroyed a later
        // target.
        if (!(e.events & events) || (e.hasTarget && !e.target))
            continue;
        e.call(this);
    }
}

int Control::actionCount(unsigned events) const
{
    int n = 0;
    for (const Entry& e : m_entries)
        if ((e.events & events) && (!e.hasTarget || e.target))
            ++n;
    return n;
}

void Control::setSelected(bool selected)
{
    // Unchanged values return early, so stateDidChange runs only for a real change.
    if (m_selected == selected)
        return;
    m_selected = selected;
    stateDidChange();
    update();
}

void Control::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    stateDidChange();
    update();
}

unsigned Control::state() const
{
    unsigned s = ControlStateNormal;
    if (m_highlighted)
        s |= ControlStateHighlighted;
    if (!isEnabled())
        s |= ControlStateDisabled;
    if (m_selected)
        s |= ControlStateSelected;
    return s;
}

void Control::setContentHorizontalAlignment(ContentHorizontalAlignment a)
{
    m_hAlign = a;
    setNeedsLayout();
}

void Control::setContentVerticalAlignment(ContentVerticalAlignment a)
{
    m_vAlign = a;
    setNeedsLayout();
}

void Control::changeEvent(QEvent* event)
{
    View::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        if (!isEnabled()) {
            m_tracking = false;
            // Set directly rather than through setHighlighted, so that stateDidChange runs once
            // for the whole change.
            m_highlighted = false;
        }
        stateDidChange();
        update();
    }
}

void Control::touchDown(QMouseEvent* event, unsigned events)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        event->ignore();
        return;
    }
    event->accept();
    m_tracking = true;
    m_inside = true;
    m_pressAt = event->position();
    m_draggingScrollView = nullptr;
    setHighlighted(true);
    sendActionsForControlEvents(events);
}

void Control::mousePressEvent(QMouseEvent* event)
{
    touchDown(event, ControlEventTouchDown);
}

void Control::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt turns the second press of a quick pair into a double click; to a control it is a
    // second touch.
    touchDown(event, ControlEventTouchDown | ControlEventTouchDownRepeat);
}

// A finger that moves on a control inside a scroll view scrolls it, as on a phone: the
// control lets the touch go (touch cancel, no action) and the scroll view takes it from
// where it began.
bool Control::handOverToScrollView(QMouseEvent* event)
{
    // Measured from the press, not from the last move, so a slow drag still adds up to the slop.
    if (!ScrollView::movedPastDragSlop(event->position() - m_pressAt))
        return false;
    ScrollView* scrollView = enclosingScrollView(this);
    if (!scrollView)
        return false;
    QPointer<Control> self(this);
    m_tracking = false;
    m_inside = false;
    setHighlighted(false);
    sendActionsForControlEvents(ControlEventTouchCancel);
    // True even though the control is gone: the caller must return without touching a member.
    if (!self)
        return true;
    m_draggingScrollView = scrollView;
    // The press is replayed at its original point, so the scroll view sees the full distance when
    // the current move follows.
    forwardToScrollView(event, QEvent::MouseButtonPress, m_pressAt);
    forwardToScrollView(event, QEvent::MouseMove, event->position());
    return true;
}

void Control::forwardToScrollView(QMouseEvent* event, QEvent::Type type, const QPointF& at)
{
    QWidget* scrollView = m_draggingScrollView;
    if (!scrollView)
        return;
    const QPointF there = mapTo(scrollView, at);
    // As Qt reports them, a move has no causing button but left held, and a release has left as
    // cause and none held.
    QMouseEvent forwarded(type, there, scrollView->mapToGlobal(there),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton),
                          event->modifiers());
    QCoreApplication::sendEvent(scrollView, &forwarded);
}

void Control::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    // Comes before the tracking test because the handover has already cleared m_tracking.
    if (m_draggingScrollView) {
        forwardToScrollView(event, QEvent::MouseMove, event->position());
        return;
    }
    if (!m_tracking) {
        event->ignore();
        return;
    }
    if (handOverToScrollView(event))
        return;
    const bool inside = rect().contains(event->position().toPoint());
    unsigned events = inside ? ControlEventTouchDragInside : ControlEventTouchDragOutside;
    // Crossing the edge outward sends 8 | 32 = 40 in one call, so an entry listening to both
    // events runs once.
    if (inside != m_inside)
        events |= inside ? ControlEventTouchDragEnter : ControlEventTouchDragExit;
    m_inside = inside;
    setHighlighted(inside);
    sendActionsForControlEvents(events);
}

void Control::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_draggingScrollView && event->button() == Qt::LeftButton) {
        event->accept();
        forwardToScrollView(event, QEvent::MouseButtonRelease, event->position());
        m_draggingScrollView = nullptr;
        return;
    }
    if (!m_tracking || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    // Cleared before the actions run, so they already see isTracking() as false.
    m_tracking = false;
    const bool inside = rect().contains(event->position().toPoint());
    const QPointF at = event->position();
    QPointer<Control> self(this);
    setHighlighted(false);
    if (self)
        sendActionsForControlEvents(inside ? ControlEventTouchUpInside : ControlEventTouchUpOutside);
    // Checked anew, since the actions just sent may have deleted the control.
    if (self && inside)
        tapped(at);
}

}  // namespace kit
