#pragma once

#include "kit/ui/Label.h"
#include "kit/ui/View.h"

#include <QPointer>

// The "基本资料" heading over a profile's field rows, on the personal page and in the
// editor; the editor's carries the completeness badge on its right.
class KTBaseInfoHeaderView : public kit::View {
    Q_OBJECT
public:
    explicit KTBaseInfoHeaderView(bool withBadge, QWidget* parent = nullptr);

    kit::Label* baseInfoLabel() const { return m_baseInfoLabel; }
    // Null without the badge.
    kit::Label* percentLabel() const { return m_percentLabel; }
    // The badge's text and colour for a completeness score.
    void setIntegrities(const QString& integrities);

private:
    QPointer<kit::Label> m_baseInfoLabel;
    QPointer<kit::Label> m_percentLabel;
};
