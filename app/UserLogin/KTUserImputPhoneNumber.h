#pragma once

#include "UserLogin/KTAccountStep.h"
#include "kit/ui/Forward.h"

#include <QPointer>

// The phone-number step of registration and password reset: checks the number, has the
// account server send an SMS code to it, then opens the SMS-code step for that number.
class KTUserImputPhoneNumber : public KTAccountStep {
    Q_OBJECT
public:
    explicit KTUserImputPhoneNumber(Flow flow, QObject* parent = nullptr);

    kit::Label* phoneNumber();
    kit::TextField* phoneText();
    kit::ImageView* phoneImage();
    kit::Button* nextButton();
    // The number this screen last had a code sent to; "" from load.
    QString recordPhoneNumber() const { return m_recordPhoneNumber; }
    void setRecordPhoneNumber(const QString& number) { m_recordPhoneNumber = number; }

    void viewDidLoad() override;
    void addSubViews() override;
    void textFieldDidChangeForPhone(kit::TextField* field);
    void onClickNextButton();

protected:
    int fieldLimit() const override { return kMobileLength; }
    kit::TextField* editedField() override { return phoneText(); }

private:
    void pushVerifyCode(const QString& number);

    QPointer<kit::Label> m_phoneNumber;
    QPointer<kit::TextField> m_phoneText;
    QPointer<kit::ImageView> m_phoneImage;
    QPointer<kit::Button> m_nextButton;
    QString m_recordPhoneNumber;
};
