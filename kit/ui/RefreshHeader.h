#pragma once

#include "kit/ui/Image.h"
#include "kit/ui/View.h"

#include <QList>
#include <QPointer>
#include <functional>
#include <memory>

// The pull-to-refresh header of a list: pulled past its height and let go, or told to
// begin, it refreshes and runs its action. The action never runs inside the call that
// begins refreshing: it runs on the next turn of the main loop, after the caller has
// finished building its screen and replaying its cache.
namespace kit {

class ScrollView;
class Timer;

class RefreshHeader : public View {
    Q_OBJECT
public:
    enum State { Idle, Pulling, Refreshing };
    Q_ENUM(State)

    static constexpr double kHeight = 54.0;

    // The action is skipped once `context` (when given) is gone.
    explicit RefreshHeader(std::function<void()> action, QObject* context = nullptr);
    ~RefreshHeader() override;

    // Frames shown in a state; the refreshing frames play in a loop.
    void setImages(const QList<Image>& images, State state);

    void beginRefreshing();
    void endRefreshing();
    bool isRefreshing() const { return m_state == Refreshing; }
    State state() const { return m_state; }
    ScrollView* scrollView() const;

signals:
    void stateChanged(kit::RefreshHeader::State state);

protected:
    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    friend class ScrollView;
    void attach(ScrollView* scrollView);
    void setState(State state);
    void place();
    void offsetChanged();
    void draggingEnded();

    std::function<void()> m_action;
    QPointer<QObject> m_context;
    bool m_hasContext;
    State m_state = Idle;
    QPointer<ScrollView> m_scrollView;
    double m_addedInset = 0;
    bool m_revealed = false;
    QList<Image> m_images[3];
    int m_frame = 0;
    std::shared_ptr<Timer> m_frameTimer;
};

}  // namespace kit
