#pragma once

#include "kit/ui/Forward.h"
#include "kit/ui/View.h"
#include "kit/ui/WeakDelegate.h"

// The owner of the empty posts view: its button invites the user to publish.
class KTMyInfoEmptyViewDelegate {
public:
    virtual ~KTMyInfoEmptyViewDelegate() = default;
    virtual void onClickKTMyInfoEmptyViewButton() {}
};

// What a posts page shows when the user has no posts yet: a line of text and "去发布".
class KTMyInfoEmptyView : public kit::View {
    Q_OBJECT
public:
    explicit KTMyInfoEmptyView(const QRectF& frame, QWidget* parent = nullptr);

    KTMyInfoEmptyViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(KTMyInfoEmptyViewDelegate* delegate) { m_delegate = delegate; }
    kit::Label* emptyInfo() const { return m_emptyInfo; }
    kit::Button* emptyButton() const { return m_emptyButton; }

private:
    void onClickButton();

    kit::WeakDelegate<KTMyInfoEmptyViewDelegate> m_delegate;
    kit::Label* m_emptyInfo = nullptr;
    kit::Button* m_emptyButton = nullptr;
};
