#pragma once

#include "kit/core/Clock.h"

#include <QByteArray>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <type_traits>
#include <vector>

class QMouseEvent;

// Tap and long-press recognisers on any widget. They watch the mouse events that reach
// their view (its own, and those its subviews let through) without taking them, and time
// everything on the kit clock, so tests drive them with QTest events and a VirtualClock.
namespace kit {

class GestureRecognizer;

struct Touch {
    QWidget* view = nullptr;  // the widget first hit
    QPointF location;         // in the recogniser's view
};

class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer*) { return true; }
    virtual bool gestureRecognizer(GestureRecognizer*, const Touch&) { return true; }
};

class GestureRecognizer : public QObject {
    Q_OBJECT
public:
    enum State { Possible, Began, Changed, Ended, Cancelled, Failed, Recognized = Ended };

    ~GestureRecognizer() override;

    // The action may be a member of one of the target's bases: it is called on that base,
    // so a base that does not start the object gets its own address.
    template <class T, class C, class G>
    void addTarget(T* target, void (C::*action)(G*))
    {
        static_assert(std::is_base_of_v<QObject, T>, "targets are QObjects, so a gone target is skipped");
        static_assert(std::is_base_of_v<C, T>, "the action is the target's own");
        if (target && action)
            addEntry(target, keyOf(action), [base = static_cast<C*>(target), action](GestureRecognizer* g) {
                (base->*action)(dynamic_cast<G*>(g));
            });
    }
    template <class T, class C>
    void addTarget(T* target, void (C::*action)())
    {
        static_assert(std::is_base_of_v<QObject, T>, "targets are QObjects, so a gone target is skipped");
        static_assert(std::is_base_of_v<C, T>, "the action is the target's own");
        if (target && action)
            addEntry(target, keyOf(action),
                     [base = static_cast<C*>(target), action](GestureRecognizer*) { (base->*action)(); });
    }
    void addAction(QObject* context, std::function<void(GestureRecognizer*)> fn);
    void removeTarget(QObject* target);

    QWidget* view() const { return m_view; }
    State state() const { return m_state; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    GestureRecognizerDelegate* delegate() const { return m_delegate; }
    void setDelegate(GestureRecognizerDelegate* delegate) { m_delegate = delegate; }
    bool cancelsTouchesInView() const { return m_cancelsTouches; }
    void setCancelsTouchesInView(bool cancels) { m_cancelsTouches = cancels; }

    // Where the last touch was, in `view`'s coordinates (nullptr: the window's).
    QPointF locationInView(const QWidget* view) const;

    // This recogniser waits until `other` has failed before it recognises.
    void requireGestureRecognizerToFail(GestureRecognizer* other);

signals:
    void stateChanged(int state);

protected:
    explicit GestureRecognizer(QObject* parent = nullptr);

    // `at` in the window's coordinates.
    virtual void pressed(const QPointF& at, bool repeat) = 0;
    virtual void moved(const QPointF& at) = 0;
    virtual void released(const QPointF& at) = 0;
    virtual void reset() {}
    // A recogniser we wait for has failed (or was never going to recognise).
    virtual void requirementFailed() {}

    void setState(State state);
    // Back to Possible without a signal: ready for the next touch.
    void setStatePossible() { m_state = Possible; }
    // Runs the actions (and the state's signal).
    void sendActions();
    bool isWaitingFor() const;
    bool shouldBegin();
    static constexpr double kAllowableMovement = 10;

    QPointF m_start;
    QPointF m_last;

private:
    friend void addGestureRecognizer(QWidget*, GestureRecognizer*);
    friend void removeGestureRecognizer(QWidget*, GestureRecognizer*);
    struct Entry {
        QPointer<QObject> target;
        bool hasTarget = false;
        QByteArray action;
        std::function<void(GestureRecognizer*)> call;
    };
    template <class M>
    static QByteArray keyOf(M action)
    {
        return QByteArray(reinterpret_cast<const char*>(&action), sizeof(action));
    }
    void addEntry(QObject* target, const QByteArray& action, std::function<void(GestureRecognizer*)> call);
    bool eventFilter(QObject* watched, QEvent* event) override;
    QPointF inWindow(const QPointF& at) const;
    void attach(QWidget* view);
    void notifyDependents();

    QPointer<QWidget> m_view;
    State m_state = Possible;
    bool m_enabled = true;
    bool m_cancelsTouches = true;
    GestureRecognizerDelegate* m_delegate = nullptr;
    std::vector<Entry> m_entries;
    QPointer<GestureRecognizer> m_required;
    std::vector<QPointer<GestureRecognizer>> m_dependents;
};

// Attaches a recogniser to a view; the view owns it from then on.
void addGestureRecognizer(QWidget* view, GestureRecognizer* recognizer);
void removeGestureRecognizer(QWidget* view, GestureRecognizer* recognizer);
QList<GestureRecognizer*> gestureRecognizers(const QWidget* view);

class TapGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
public:
    explicit TapGestureRecognizer(QObject* parent = nullptr);
    int numberOfTapsRequired() const { return m_tapsRequired; }
    void setNumberOfTapsRequired(int taps) { m_tapsRequired = std::max(1, taps); }
    // The longest pause between the taps of a double tap (the desktop's double-click interval).
    static double tapInterval();

protected:
    void pressed(const QPointF& at, bool repeat) override;
    void moved(const QPointF& at) override;
    void released(const QPointF& at) override;
    void reset() override;
    void requirementFailed() override;

private:
    void fail();
    void recognise();
    void fire();
    int m_tapsRequired = 1;
    int m_taps = 0;
    bool m_down = false;
    bool m_pendingRecognition = false;
    Scheduler::Id m_timeout = 0;
};

class LongPressGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
public:
    explicit LongPressGestureRecognizer(QObject* parent = nullptr);
    double minimumPressDuration() const { return m_minimum; }
    void setMinimumPressDuration(double seconds) { m_minimum = std::max(0.0, seconds); }
    double allowableMovement() const { return m_allowable; }
    void setAllowableMovement(double points) { m_allowable = points; }

protected:
    void pressed(const QPointF& at, bool repeat) override;
    void moved(const QPointF& at) override;
    void released(const QPointF& at) override;
    void reset() override;

private:
    double m_minimum = 0.5;
    double m_allowable = kAllowableMovement;
    Scheduler::Id m_timer = 0;
    bool m_down = false;
};

}  // namespace kit
