#pragma once

#include "kit/ui/View.h"

#include <QString>

// A view that carries a sex text; nothing reads it.
class KTFilterView : public kit::View {
    Q_OBJECT
public:
    explicit KTFilterView(const QRectF& frame, QWidget* parent = nullptr);
    // A plain view of that frame: the text is not kept.
    KTFilterView(const QRectF& frame, const QString& sex, QWidget* parent = nullptr);

    QString sex() const { return m_sex; }
    void setSex(const QString& sex) { m_sex = sex; }

private:
    QString m_sex;
};
