#pragma once

#include "Profile/KTPlaceEditor.h"

// The home town editor ("家乡"): sends the chosen city's id as "hometown".
class KTHometown : public KTPlaceEditor {
    Q_OBJECT
public:
    explicit KTHometown(QObject* parent = nullptr) : KTPlaceEditor(parent) {}

    // The record's display text: the lists open on it.
    QString hometown() const { return m_hometown; }
    void setHometown(const QString& value) { m_hometown = value; }
    void setHomeTownBlock(Completion block) { m_block = std::move(block); }

protected:
    QString placeTitle() const override { return QStringLiteral("家乡"); }
    QString savedPlace() const override { return m_hometown; }
    QString fieldKey() const override { return QStringLiteral("hometown"); }
    Completion completion() const override { return m_block; }

private:
    QString m_hometown;
    Completion m_block;
};
