/*
 * Turns the system alert's delegate call into a call of the stored block: the constructor makes
 * the alert its own delegate, and a tap then reaches m_block with the index and the alert.
 */
#include "External/EMAlertView/EMAlertView.h"

EMAlertView::EMAlertView(const QString& title, const QString& message, CompletionBlock completionBlock,
                         const QString& cancelButtonTitle, const QStringList& otherButtonTitles)
    : kit::SystemAlert(title, message, nullptr, cancelButtonTitle, otherButtonTitles),
      m_block(std::move(completionBlock))
{
    // Set in the body because the delegate base is not yet constructed when the SystemAlert base
    // is.
    setDelegate(this);
}

EMAlertView* EMAlertView::showAlertWithTitle(const QString& title, const QString& message,
                                             CompletionBlock completionBlock,
                                             const QString& cancelButtonTitle,
                                             const QStringList& otherButtonTitles)
{
    // The list is tested for emptiness first, as first() needs an element.
    if (cancelButtonTitle.isEmpty() && (otherButtonTitles.isEmpty() || otherButtonTitles.first().isEmpty()))
        return nullptr;
    auto* alert =
        new EMAlertView(title, message, std::move(completionBlock), cancelButtonTitle, otherButtonTitles);
    alert->show();
    return alert;
}

void EMAlertView::clickedButtonAtIndex(kit::SystemAlert*, int buttonIndex)
{
    if (m_block)
        m_block(buttonIndex, this);
}
