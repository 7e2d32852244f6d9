#pragma once

#include <QJsonValue>
#include <QString>
#include <memory>

// Marks the records of the people lists; the cell factory tells them apart by class.
class KTBaseModel {
public:
    virtual ~KTBaseModel() = default;

    // A reply's text field as the records keep it: a text as it is, a number as its
    // decimal text, nothing for a missing key, a JSON null or a list.
    static QString text(const QJsonValue& value);
    // A reply's integer field: a number, or the leading integer of a text; 0 otherwise.
    static int integer(const QJsonValue& value);
    // "%@" of a kept text: "(null)" when there is none.
    static QString described(const QString& text);
};

using KTBaseModelPtr = std::shared_ptr<KTBaseModel>;
