#pragma once

#include "kit/ui/Forward.h"
#include "kit/ui/View.h"
#include "kit/ui/WeakDelegate.h"

#include <QStringList>

// What a page of emoji keys reports; every step is optional.
class FacialViewDelegate {
public:
    virtual ~FacialViewDelegate() = default;
    virtual void selectedFacialView(const QString& str) { Q_UNUSED(str); }
    virtual void deleteSelected(const QString& str) { Q_UNUSED(str); }
    virtual void sendFace() {}
};

// One page of emoji keys, five rows of eight, with a delete key and a send key in the
// last row.
class FacialView : public kit::View {
    Q_OBJECT
public:
    static constexpr int kDeleteTag = 10000;

    explicit FacialView(const QRectF& frame, QWidget* parent = nullptr);

    QStringList faces() const { return m_faces; }
    FacialViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(FacialViewDelegate* delegate) { m_delegate = delegate; }

    // Lays the keys out from the page's frame; the page and size given are not used.
    void loadFacialView(int page, const QSizeF& size);
    void selected(kit::Button* sender);
    void sendAction(kit::Button* sender);

private:
    QStringList m_faces;
    kit::WeakDelegate<FacialViewDelegate> m_delegate;
};
