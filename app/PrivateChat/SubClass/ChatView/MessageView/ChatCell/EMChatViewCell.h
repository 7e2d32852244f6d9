#pragma once

#include "Common/KTAlertView.h"
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/EMChatViewBaseCell.h"
#include "kit/ui/Forward.h"

// The message row the conversation lists: the bubble of the message's kind beside the
// avatar and, on one's own messages, the delivery state left of the bubble (a spinner
// while sending, a retry button when pending or failed). A confirmed retry is told with
// resendTapped and the cell's current model.
class EMChatViewCell : public EMChatViewBaseCell, public KTAlertViewDelegate {
    Q_OBJECT
public:
    EMChatViewCell(const MessageModelPtr& model, const QString& reuseIdentifier, QWidget* parent = nullptr);

    void setupSubviewsForMessageModel(const MessageModelPtr& model) override;
    void setMessageModel(const MessageModelPtr& model) override;
    void layoutSubviews() override;
    bool canBecomeFirstResponder() const { return true; }

    // A new bubble for the model's kind; none for other kinds.
    static EMChatBaseBubbleView* bubbleViewForMessageModel(const MessageModelPtr& model);
    static double bubbleViewHeightForMessageModel(const MessageModelPtr& model);
    // The row height, from the model alone.
    static double tableView(kit::TableView* tableView, const kit::IndexPath& indexPath,
                            const MessageModelPtr& model);

    void retryButtonPressed(kit::Button* sender);
    void KTAlertView_withButtonIndex(KTAlertView* alertView, int buttonIndex) override;

signals:
    void resendTapped(const MessageModelPtr& model);

public:
    kit::View* activityView() const { return m_activityView; }
    kit::Button* retryButton() const { return m_retryButton; }
    kit::ActivityIndicator* activtiy() const { return m_activtiy; }
    kit::Label* hasRead() const { return m_hasRead; }

private:
    void layoutStatus(QRectF& bubble);

    kit::View* m_activityView = nullptr;
    kit::Button* m_retryButton = nullptr;
    kit::ActivityIndicator* m_activtiy = nullptr;
    kit::Label* m_hasRead = nullptr;
};
