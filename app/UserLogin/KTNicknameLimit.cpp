/*
 * Trims a text field when it announces a change. The observer set in the constructor runs
 * textChanged, which calls cut at once or on the next turn.
 */
#include "UserLogin/KTNicknameLimit.h"

#include "kit/core/Clock.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/Strings.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/TextField.h"

KTNicknameLimit::KTNicknameLimit(kit::TextField* field, int limit, QObject* parent)
    : QObject(parent), m_field(field), m_limit(limit)
{
    kit::NotificationCenter::defaultCenter().addObserver(
        this, kit::UITextFieldTextDidChangeNotification, [this](const kit::Notification&) { textChanged(); },
        field);
}

KTNicknameLimit::~KTNicknameLimit()
{
    kit::NotificationCenter::defaultCenter().removeObserver(this);
}

void KTNicknameLimit::textChanged()
{
    if (kit::primaryInputLanguage() == u"zh-Hans")
        kit::onNextTurn(this, [this] { cut(); });
    else
        cut();
}

void KTNicknameLimit::cut()
{
    // The field may be gone by the time a postponed cut runs.
    if (!m_field)
        return;
    if (kit::primaryInputLanguage() == u"zh-Hans" && m_field->hasMarkedText())
        return;
    // With a limit of 10, a text of 10 units is left untouched and one of 12 is cut.
    if (m_field->text().size() > m_limit)
        m_field->setText(kit::Strings::cut(m_field->text(), m_limit));
}
