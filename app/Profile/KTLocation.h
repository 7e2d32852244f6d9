#pragma once

#include "Profile/KTPlaceEditor.h"

// The current place editor ("所在地"): sends the chosen city's id as "location".
class KTLocation : public KTPlaceEditor {
    Q_OBJECT
public:
    explicit KTLocation(QObject* parent = nullptr) : KTPlaceEditor(parent) {}

    // The record's display text: the lists open on it.
    QString location() const { return m_location; }
    void setLocation(const QString& value) { m_location = value; }
    void setLocationBlock(Completion block) { m_block = std::move(block); }

protected:
    QString placeTitle() const override { return QStringLiteral("所在地"); }
    QString savedPlace() const override { return m_location; }
    QString fieldKey() const override { return QStringLiteral("location"); }
    Completion completion() const override { return m_block; }

private:
    QString m_location;
    Completion m_block;
};
