#pragma once

#include "kit/ui/View.h"

#include <QPointer>
#include <QString>
#include <functional>

// The load-more footer under a list: scrolled into view while idle, it refreshes and
// runs its action (on the next main-loop turn, as the refresh header does). The
// no-more-data state is sticky: only endRefreshing() or resetNoMoreData() leave it.
// Hidden, it neither shows nor triggers; removed, it is gone for good.
namespace kit {

class ScrollView;

class LoadMoreFooter : public View {
    Q_OBJECT
public:
    enum State { Idle, Refreshing, NoMoreData, Hidden, Removed };
    Q_ENUM(State)

    static constexpr double kHeight = 44.0;

    explicit LoadMoreFooter(std::function<void()> action, QObject* context = nullptr);

    // What an observer sees: Removed, else Hidden while hidden, else the refresh state.
    State state() const;
    // Idle, Refreshing or NoMoreData, kept while hidden.
    State refreshState() const { return m_state; }
    bool isRefreshing() const { return m_state == Refreshing && !m_removed; }

    void beginRefreshing();
    void endRefreshing();
    void endRefreshingWithNoMoreData();
    void resetNoMoreData();
    void remove();

    // The legend shown in a refresh state.
    void setTitle(const QString& title, State state);
    QString title(State state) const;

    void setVisible(bool visible) override;

signals:
    void stateChanged(kit::LoadMoreFooter::State state);

protected:
    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    friend class ScrollView;
    void attach(ScrollView* scrollView);
    void setState(State state);
    void place();
    void check(bool dragEnded);
    void updateInset();

    std::function<void()> m_action;
    QPointer<QObject> m_context;
    bool m_hasContext;
    State m_state = Idle;
    bool m_hidden = false;
    bool m_removed = false;
    QPointer<ScrollView> m_scrollView;
    double m_addedInset = 0;
    QString m_titles[3];
};

}  // namespace kit
