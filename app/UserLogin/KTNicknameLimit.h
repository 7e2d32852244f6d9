#pragma once

#include "kit/ui/Forward.h"

#include <QObject>
#include <QPointer>

// Keeps a field's text within `limit` UTF-16 units as it is typed or pasted: the excess is
// cut, never half of a surrogate pair. Under the simplified-Chinese keyboard the field learns
// about a composition only after announcing the change, so the text is looked at on the next
// turn, and cut only once the composition is committed.
class KTNicknameLimit : public QObject {
    Q_OBJECT
public:
    // Watches `field`'s change notices until this object or the field goes.
    KTNicknameLimit(kit::TextField* field, int limit, QObject* parent = nullptr);
    ~KTNicknameLimit() override;

    // What a change notice runs.
    void textChanged();

private:
    void cut();

    QPointer<kit::TextField> m_field;
    int m_limit;
};
