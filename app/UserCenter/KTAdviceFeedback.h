/*
 * Declares a screen controller that is also the delegate of its own text view, so edits are
 * reported to the object that holds the counter, the topic buttons and the submit item. The large
 * views are reached through getters that are not const, while the contact buttons, the submit item
 * and the type number are read straight from their fields. Sending and its answer are separate
 * methods, with the reply arriving as a JSON value.
 */
#pragma once

#include "Common/KTViewController.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Forward.h"
#include "kit/ui/TextView.h"

#include <QPointer>
#include <QStringList>

// Feedback: a text of at most 200 units with quick topics added by a tap, sent to the
// community server; under it the customer-service rows (a tap on the hot-line dials it).
class KTAdviceFeedback : public KTViewController, public kit::TextViewDelegate {
    Q_OBJECT
public:
    static inline const QString kPlaceholder = QStringLiteral("请输入您的宝贵意见和建议");

    explicit KTAdviceFeedback(QObject* parent = nullptr);
    ~KTAdviceFeedback() override;

    static QStringList buttonAry();
    static bool isWholeEnptyWithString(const QString& text);

    kit::ScrollView* backGroundView();
    kit::TextView* adviceFeedback();
    kit::Label* wordCountLable();
    kit::View* adviceButtonBackGroundView();
    kit::Button* phoneButtn() const { return m_phoneButtn; }
    kit::Button* weChatButton() const { return m_weChatButton; }
    kit::Button* severTimeButton() const { return m_severTimeButton; }
    kit::BarButtonItem* submitItem() const { return m_submitItem; }
    int typeNumber() const { return m_typeNumber; }

    void viewDidLoad() override;
    void onClickLeftButtonItem();
    void sendSugetstionFeedback();
    void onTypeOfClickbutton(kit::Button* button);
    void actionDo();
    void onClickCallPhone();
    void textViewEditChanged();

    void textViewDidBeginEditing(kit::TextView*) override;
    bool shouldChangeTextInRange(kit::TextView*, kit::TextRange, const QString& text) override;

private:
    void initSubview();
    void createButtonBackViewWithNumber(int count);
    void showPlaceholder();
    void setCounter(qsizetype length);
    void feedbackAnswered(const QJsonValue& reply);
    // `then` is taken by value, so it can outlive the caller's scope. Calling an empty
    // std::function throws std::bad_function_call.
    void showNotice(const QString& text, std::function<void()> then);

    // QPointer does not own its target and turns null when that object is deleted, so check a
    // getter's result before using it.
    QPointer<kit::ScrollView> m_backGroundView;
    QPointer<kit::TextView> m_adviceFeedback;
    QPointer<kit::Label> m_wordCountLable;
    QPointer<kit::View> m_adviceButtonBackGroundView;
    QPointer<kit::Button> m_phoneButtn;
    QPointer<kit::Button> m_weChatButton;
    QPointer<kit::Button> m_severTimeButton;
    QPointer<kit::BarButtonItem> m_submitItem;
    int m_typeNumber = 0;
};
