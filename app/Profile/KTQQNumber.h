#pragma once

#include "Profile/KTFieldEditor.h"
#include "kit/ui/Forward.h"

#include <QPointer>

// The QQ number editor ("QQ"): a number pad field, 5 to 12 units.
class KTQQNumber : public KTFieldEditor {
    Q_OBJECT
public:
    explicit KTQQNumber(QObject* parent = nullptr);
    ~KTQQNumber() override;

    // Puts the value into the field; a missing value changes nothing.
    void setQqNumber(const QString& value);
    void setQqNumberBlock(Completion block) { m_block = std::move(block); }

    kit::TextField* qqTextField();
    kit::ScrollView* backGroundView();

    void viewDidLoad() override;
    void save() override { saveQQNumber(); }
    void saveQQNumber();
    // The QQ checks come first here: a blank number is told, a length outside 5 to 12
    // sends nothing and says nothing.
    void postQQ(const QString& text);
    void textViewEditChanged();

protected:
    QString fieldKey() const override { return QStringLiteral("QQ"); }
    Completion completion() const override { return m_block; }

private:
    Completion m_block;
    QPointer<kit::TextField> m_qqTextField;
    QPointer<kit::ScrollView> m_backGroundView;
};
