/*
 * Supplies the measures the post card's parts share, and builds and fills the small views they
 * have in common. The measures depend only on the shape, the screen width and the topic line's
 * height, so a row can be sized before a card exists. The builders add each view with an empty
 * frame, leaving its placing to the caller.
 */
#include "Post/KTPostLayout.h"

#include "Common/KTStyle.h"
#include "kit/ui/AttributedText.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Image.h"
#include "kit/ui/Label.h"

namespace KTPostLayout {

double S()
{
    return KTStyle::s();
}

double contentWidth(KTPostShape shape)
{
    if (shape == KTPostShape::Board)
        return KTStyle::W() - 2 * (7 * S()) - 2 * kBand;
    return KTStyle::W() - 20 * S();
}

// Three photos and two gaps fill the width exactly: for a Board card on a 320-point screen, 320 -
// 14 - 16 = 290, so a side is (290 - 10) / 3, about 93.3.
double gridSide(KTPostShape shape)
{
    return (contentWidth(shape) - 2 * kSpaceBetweenImages) / 3;
}

double bodyTop(KTPostShape shape, double comeFromHeight)
{
    const double s = S();
    switch (shape) {
        case KTPostShape::Board:
            return kBand + 40 * s + 7 * s;
        case KTPostShape::Topic:
            return 10 * s + 40 * s + kBand;
        case KTPostShape::Release:
            // Without a topic line an 8-point gap parts the date from what follows.
            return 30 + 10 * s + comeFromHeight + (comeFromHeight > 0 ? 0 : kBand);
    }
    return 0;
}

kit::Button* addButton(kit::View* parent)
{
    auto* button = new kit::Button(QRectF(), parent);
    parent->addSubview(button);
    return button;
}

kit::Button* addSexAndAge(kit::View* parent)
{
    kit::Button* badge = addButton(parent);
    badge->setMasksToBounds(true);
    badge->setCornerRadius(3);
    badge->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Center);
    badge->titleLabel()->setFont(KTStyle::smallButtonFont());
    badge->setTitleColor(kit::Color::whiteColor());
    return badge;
}

void showSex(kit::Button* badge, const QString& sex)
{
    // Each case sets both colour and picture, so a badge reused for another post keeps neither
    // from the last one.
    if (sex == QLatin1String("1")) {
        badge->setBackgroundColor(KTStyle::blue());
        badge->setImage(kit::Image::named(QStringLiteral("HotMessageMan")));
    } else if (sex == QLatin1String("2")) {
        badge->setBackgroundColor(KTStyle::pink());
        badge->setImage(kit::Image::named(QStringLiteral("HotMessageFemale")));
    } else {
        badge->setBackgroundColor(KTStyle::lightOrange());
        badge->setImage(kit::Image::named(QStringLiteral("HotMessageSecret")));
    }
}

void showAge(kit::Button* badge, const QString& age)
{
    // "7" and "25" get the space, "100" does not.
    badge->setTitle(age.size() > 2 ? age : QLatin1Char(' ') + age);
}

kit::View* addLine(kit::View* parent)
{
    auto* line = new kit::View(QRectF(), parent);
    line->setBackgroundColor(kit::Color::groupTableViewBackground());
    parent->addSubview(line);
    return line;
}

void showTopic(kit::Button* button, const QString& topic)
{
    button->setTitle(topic);
    kit::AttributedText styled(topic);
    // The offsets count the two-character prefix as part of the topic: 7 characters give 2 grey
    // and 5 blue.
    styled.addColor(0, 2, kit::Color::lightGray());
    styled.addColor(2, int(topic.size()) - 2, KTStyle::blue());
    button->setAttributedTitle(styled);
}

}  // namespace KTPostLayout
