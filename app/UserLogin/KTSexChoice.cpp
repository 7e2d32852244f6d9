/*
 * Builds a row of a title and two tagged buttons and draws which one is chosen. A tap only emits
 * asked; nothing changes on screen until the owner calls setChoice. The tags link the parts:
 * tapped turns a tag into a value, and setChoice finds the buttons by tag.
 */
#include "UserLogin/KTSexChoice.h"

#include "Common/KTStyle.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"

KTSexChoice::KTSexChoice(const QRectF& frame, kit::Label* title, const QString& sex) : kit::View(frame)
{
    setBackgroundColor(kit::Color::clear());
    addSubview(title);
    const struct {
        int tag;
        double x;
        const char* title;
    } buttons[] = {{kManTag, 80, "男"}, {kWomanTag, 160, "女"}};
    // Each button is 50 wide, so the first ends at 130 and the second starts 30 further on, at
    // 160.
    for (const auto& b : buttons) {
        auto* button = new kit::Button(QRectF(b.x, 0, 50, 45 * kit::Screen::s()));
        button->setTag(b.tag);
        button->setTitle(QString::fromUtf8(b.title));
        button->titleLabel()->setFont(KTStyle::secondaryFont());
        button->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Center);
        button->setBackgroundColor(kit::Color::clear());
        button->addTarget(this, &KTSexChoice::tapped, kit::ControlEventTouchUpInside);
        addSubview(button);
    }
    // Must come after the loop: setChoice looks the buttons up among the subviews and returns
    // without drawing if either is not found.
    setChoice(sex);
}

void KTSexChoice::tapped(kit::Button* button)
{
    emit asked(button->tag() == kManTag ? QStringLiteral("1") : QStringLiteral("2"));
}

kit::Button* KTSexChoice::button(int tag) const
{
    // Gives null when no view has the tag or when that view is not a button.
    return qobject_cast<kit::Button*>(viewWithTag(tag));
}

void KTSexChoice::setChoice(const QString& sex)
{
    kit::Button* man = button(kManTag);
    kit::Button* woman = button(kWomanTag);
    if (!man || !woman)
        return;
    // Any text other than "1" or "2", an empty one included, draws both buttons as not chosen.
    const bool isMan = sex == u"1";
    const bool isWoman = sex == u"2";
    man->setImage(kit::Image::named(isMan ? QStringLiteral("EditMyInfoSexManSelected")
                                          : QStringLiteral("EditMyInfoSexMan")));
    man->setTitleColor(isMan ? KTStyle::blue() : kit::Color::darkGray());
    woman->setImage(kit::Image::named(isWoman ? QStringLiteral("EditMyInfoSexWomanSelected")
                                              : QStringLiteral("EditMyInfoSexWoman")));
    woman->setTitleColor(isWoman ? KTStyle::pink() : kit::Color::darkGray());
}
