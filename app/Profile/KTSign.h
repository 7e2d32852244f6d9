#pragma once

#include "Profile/KTFieldEditor.h"
#include "kit/ui/Forward.h"
#include "kit/ui/TextView.h"

#include <QPointer>

// The signature editor ("个性签名", up to 32 units) in a framed box; its Return key saves.
class KTSign : public KTFieldEditor, public kit::TextViewDelegate {
    Q_OBJECT
public:
    explicit KTSign(QObject* parent = nullptr);
    ~KTSign() override;

    // Puts the value into the input; a missing value changes nothing.
    void setSign(const QString& value);
    void setSignBlock(Completion block) { m_block = std::move(block); }

    kit::TextView* signTextView();
    kit::View* backGround();
    kit::Label* noSignLabel();
    kit::Label* signLabel();
    kit::ScrollView* backGroundView();

    void viewDidLoad() override;
    void save() override { saveSign(); }
    void saveSign();
    void textViewEditChanged();
    bool shouldChangeTextInRange(kit::TextView* textView, kit::TextRange range, const QString& text) override;

protected:
    QString fieldKey() const override { return QStringLiteral("sign"); }
    Completion completion() const override { return m_block; }

private:
    Completion m_block;
    QPointer<kit::TextView> m_signTextView;
    QPointer<kit::View> m_backGround;
    QPointer<kit::Label> m_noSignLabel;
    QPointer<kit::Label> m_signLabel;
    QPointer<kit::ScrollView> m_backGroundView;
};
