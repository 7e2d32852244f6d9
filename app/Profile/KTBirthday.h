#pragma once

#include "Profile/KTFieldEditor.h"
#include "kit/ui/Forward.h"

#include <QPointer>
#include <optional>

// The birthday editor ("生日"): a date picker from 1 January 1920 up to today; a day after
// the present moment is refused, an unchanged date closes the editor without a request.
class KTBirthday : public KTFieldEditor {
    Q_OBJECT
public:
    explicit KTBirthday(QObject* parent = nullptr);

    QString birthday() const { return m_birthday; }
    void setBirthday(const QString& birthday) { m_birthday = birthday; }
    void setBirthdayBlock(Completion block) { m_block = std::move(block); }

    kit::DatePicker* datePicker();
    kit::View* backGroundView();

    void viewDidLoad() override;
    // The picked day as "yyyy-MM-dd" (local time), or nothing when it lies after the
    // present moment.
    std::optional<QString> getdatePickerSelectedDate();
    void save() override { saveBirthday(); }
    void saveBirthday();

protected:
    QString fieldKey() const override { return QStringLiteral("birthday"); }
    std::function<void(const QString&)> sessionSetter() const override;
    Completion completion() const override { return m_block; }

private:
    void initBirthView();

    QString m_birthday;
    Completion m_block;
    QPointer<kit::DatePicker> m_datePicker;
    QPointer<kit::View> m_backGroundView;
};
