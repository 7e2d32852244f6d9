#pragma once

#include "kit/ui/SystemAlert.h"

#include <QPointer>
#include <functional>

// The system alert with its button taps handed to a block (the tapped index and the
// alert) instead of a delegate: cancel at 0, the further titles from 1.
class EMAlertView : public kit::SystemAlert, private kit::SystemAlertDelegate {
    Q_OBJECT
public:
    using CompletionBlock = std::function<void(int buttonIndex, EMAlertView* alertView)>;

    EMAlertView(const QString& title, const QString& message, CompletionBlock completionBlock,
                const QString& cancelButtonTitle, const QStringList& otherButtonTitles);

    // Nothing is shown (nullptr) when there is no button title at all.
    static EMAlertView* showAlertWithTitle(const QString& title, const QString& message,
                                           CompletionBlock completionBlock, const QString& cancelButtonTitle,
                                           const QStringList& otherButtonTitles);

private:
    void clickedButtonAtIndex(kit::SystemAlert* alert, int buttonIndex) override;

    CompletionBlock m_block;
};
