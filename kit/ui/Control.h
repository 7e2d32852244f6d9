#pragma once

#include "kit/ui/View.h"

#include <QByteArray>
#include <QEvent>
#include <QPointer>
#include <functional>
#include <type_traits>
#include <vector>

// Base of the touch controls: target-action by control event, and the control states.
namespace kit {

enum ControlEvent : unsigned {
    ControlEventTouchDown = 1u << 0,
    ControlEventTouchDownRepeat = 1u << 1,
    ControlEventTouchDragInside = 1u << 2,
    ControlEventTouchDragOutside = 1u << 3,
    ControlEventTouchDragEnter = 1u << 4,
    ControlEventTouchDragExit = 1u << 5,
    ControlEventTouchUpInside = 1u << 6,
    ControlEventTouchUpOutside = 1u << 7,
    ControlEventTouchCancel = 1u << 8,
    ControlEventValueChanged = 1u << 12,
    ControlEventEditingDidBegin = 1u << 16,
    ControlEventEditingChanged = 1u << 17,
    ControlEventEditingDidEnd = 1u << 18,
    ControlEventEditingDidEndOnExit = 1u << 19,
    ControlEventAllTouchEvents = 0x00000FFFu,
    ControlEventAllEditingEvents = 0x000F0000u,
    ControlEventAllEvents = 0xFFFFFFFFu,
};

enum ControlState : unsigned {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1u << 0,
    ControlStateDisabled = 1u << 1,
    ControlStateSelected = 1u << 2,
};

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

class Control : public View {
    Q_OBJECT
public:
    explicit Control(QWidget* parent = nullptr);
    explicit Control(const QRectF& frame, QWidget* parent = nullptr);
    ~Control() override;

    // Target-action. The same target and action added again is registered once (its
    // events are merged): cells add their targets on every fill. The sender is passed.
    template <class T, class S>
    void addTarget(T* target, void (T::*action)(S*), unsigned events)
    {
        static_assert(std::is_base_of_v<QObject, T>, "targets are QObjects, so a gone target is skipped");
        if (!target || !action)
            return;
        addEntry(target, keyOf(action), events,
                 [target, action](Control* sender) { (target->*action)(dynamic_cast<S*>(sender)); });
    }
    template <class T>
    void addTarget(T* target, void (T::*action)(), unsigned events)
    {
        static_assert(std::is_base_of_v<QObject, T>, "targets are QObjects, so a gone target is skipped");
        if (!target || !action)
            return;
        addEntry(target, keyOf(action), events, [target, action](Control*) { (target->*action)(); });
    }
    template <class T, class S>
    void removeTarget(T* target, void (T::*action)(S*), unsigned events)
    {
        removeEntry(target, keyOf(action), events);
    }
    template <class T>
    void removeTarget(T* target, void (T::*action)(), unsigned events)
    {
        removeEntry(target, keyOf(action), events);
    }
    // Every action of target (nullptr: of every target) for these events.
    void removeTarget(QObject* target, unsigned events = ControlEventAllEvents);
    // A function bound to a context object (no identity: each call adds one).
    void addAction(QObject* context, std::function<void(Control*)> fn, unsigned events);

    void sendActionsForControlEvents(unsigned events);
    // How many registrations listen to any of these events (for tests).
    int actionCount(unsigned events = ControlEventAllEvents) const;

    // enabled is QWidget's own; selected and highlighted are ours.
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);
    unsigned state() const;

    ContentHorizontalAlignment contentHorizontalAlignment() const { return m_hAlign; }
    void setContentHorizontalAlignment(ContentHorizontalAlignment a);
    ContentVerticalAlignment contentVerticalAlignment() const { return m_vAlign; }
    void setContentVerticalAlignment(ContentVerticalAlignment a);

    bool isTracking() const { return m_tracking; }

protected:
    // Called after enabled, selected or highlighted changed.
    virtual void stateDidChange() {}
    // A touch ended inside, after the touch-up-inside actions ran (the control still exists).
    virtual void tapped(const QPointF& at) { Q_UNUSED(at); }
    // Touch handling; subclasses extend these (call the base).
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Entry {
        QPointer<QObject> target;
        bool hasTarget = false;
        QByteArray action;
        unsigned events = 0;
        std::function<void(Control*)> call;
    };

    template <class M>
    static QByteArray keyOf(M action)
    {
        return QByteArray(reinterpret_cast<const char*>(&action), sizeof(action));
    }
    void addEntry(QObject* target, const QByteArray& action, unsigned events,
                  std::function<void(Control*)> call);
    void removeEntry(QObject* target, const QByteArray& action, unsigned events);
    void touchDown(QMouseEvent* event, unsigned events);
    bool handOverToScrollView(QMouseEvent* event);
    void forwardToScrollView(QMouseEvent* event, QEvent::Type type, const QPointF& at);

    std::vector<Entry> m_entries;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_tracking = false;
    bool m_inside = false;
    QPointF m_pressAt;
    // The scroll view a drag begun on this control went to, until the touch ends.
    QPointer<QWidget> m_draggingScrollView;
    ContentHorizontalAlignment m_hAlign = ContentHorizontalAlignment::Center;
    ContentVerticalAlignment m_vAlign = ContentVerticalAlignment::Center;
};

}  // namespace kit
