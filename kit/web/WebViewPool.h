#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// Idle web views kept for reuse: each engine view is heavy, and list cells come and go
// as the user scrolls. Views come from WebViewFactory; a recycled one is stopped,
// blanked and detached from its delegate before anyone gets it again.
namespace kit {

class WebView;

class WebViewPool {
public:
    static WebViewPool& shared();

    // An idle view, or a new one when none is idle; placed into `parent`, shown.
    WebView* acquire(QWidget* parent);
    // Takes a view back; beyond the capacity it is deleted.
    void recycle(WebView* view);

    int idleCount() const;
    int capacity() const { return m_capacity; }
    void setCapacity(int capacity);
    // Deletes every idle view (memory warnings, tests, application end).
    void drain();

private:
    WebViewPool() = default;
    QList<QPointer<WebView>> m_idle;
    int m_capacity = 4;
};

}  // namespace kit
