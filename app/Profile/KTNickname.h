#pragma once

#include "Profile/KTFieldEditor.h"
#include "kit/ui/Forward.h"
#include "kit/ui/TextField.h"

#include <QPointer>

// The nickname editor ("昵称", up to 8 units) and, in company mode, the company editor
// ("公司", up to 20). Both take ASCII letters, digits and CJK ideographs only.
class KTNickname : public KTFieldEditor, public kit::TextFieldDelegate {
    Q_OBJECT
public:
    explicit KTNickname(QObject* parent = nullptr);
    ~KTNickname() override;

    // Puts the value into the field; a missing value changes nothing.
    void setNickName(const QString& value);
    void setNickNameBlock(Completion block) { m_block = std::move(block); }
    bool isEditeCompany() const { return m_isEditeCompany; }
    void setIsEditeCompany(bool company) { m_isEditeCompany = company; }
    int MaxNumberOfDescriptionChars() const { return m_isEditeCompany ? 20 : 8; }

    kit::TextField* textField();
    kit::Label* lable();
    kit::ScrollView* backGroundView();

    void viewDidLoad() override;
    void onClickLeftButtonItem() override;
    void save() override { saveNickname(); }
    void saveNickname();
    void textViewEditChanged();
    static bool isWholeEnptyWithString(const QString& text);
    bool textFieldShouldReturn(kit::TextField* field) override;

protected:
    QString fieldKey() const override;
    std::function<void(const QString&)> sessionSetter() const override;
    Completion completion() const override { return m_block; }

private:
    void initSubViews();

    Completion m_block;
    bool m_isEditeCompany = false;
    QPointer<kit::TextField> m_textField;
    QPointer<kit::Label> m_lable;
    QPointer<kit::ScrollView> m_backGroundView;
};
