/*
 * Builds the three contact rows, sizes them to a common width and turns the hot-line into a dial
 * link. The row builders go through one helper, which loads the images and colours the title, and
 * placeRows stacks the results under a parent. The hot-line is read from KTUserCenterHelpModel on
 * each call, so the row's text and the dialled number have one source.
 */
#include "UserCenter/KTContactRows.h"

#include "Common/KTStyle.h"

#include "UserCenter/KTUserCenterHelpModel.h"
#include "UserCenter/KTUserCenterResources.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextMetrics.h"
#include "kit/ui/UrlOpener.h"

#include <algorithm>

namespace KTContactRows {

namespace {

kit::Button* row(const QString& text, const QString& image, const QFont& font, bool highlightedImage)
{
    // The resources are loaded before the first named image is looked up.
    KTUserCenterResources::load();
    auto* button = new kit::Button;
    button->setImage(kit::Image::named(image));
    if (highlightedImage)
        button->setImage(kit::Image::named(image), kit::ControlStateHighlighted);
    button->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
    button->titleLabel()->setFont(font);
    button->setAttributedTitle(title(text));
    return button;
}

}  // namespace

QString phoneText()
{
    return QStringLiteral("联系电话: ") + KTUserCenterHelpModel::hotLine();
}

kit::AttributedText title(const QString& text)
{
    kit::AttributedText title(text);
    // Counts units, not words: "服务时间: 9:00~21:00" has 16, so 0 to 4 (four characters and the
    // colon) turn grey and the other 11 green. The text needs at least 5 units, or the second
    // length goes negative.
    title.addColor(0, 5, kit::Color::gray());
    title.addColor(5, title.length() - 5, KTStyle::green());
    return title;
}

kit::Button* phoneButton(const QFont& font)
{
    return row(phoneText(), QStringLiteral("AboutWePhone"), font, false);
}

kit::Button* weChatButton(const QFont& font)
{
    return row(kWeChatText, QStringLiteral("AboutWeWeChat"), font, true);
}

kit::Button* serviceTimeButton(const QFont& font)
{
    kit::Button* button = row(kServiceTimeText, QStringLiteral("AboutSevertTime"), font, true);
    button->setTitleColor(kit::Color::gray());
    return button;
}

double rowWidth()
{
    // The widest of the three texts, so that none is cut (the official account's name is
    // longer than the hot-line row that the block was first measured by).
    double widest = 0;
    // Measured in the body font because placeRows draws the rows in it; change both together.
    for (const QString& text : {phoneText(), kWeChatText, kServiceTimeText})
        widest = std::max(widest, kit::TextMetrics::boundingRect(text, KTStyle::bodyFont(), 200).width());
    return widest + 20;
}

Rows placeRows(QWidget* parent, double x, double y, double height)
{
    const QFont font = KTStyle::bodyFont();
    const double width = rowWidth();
    Rows rows{phoneButton(font), weChatButton(font), serviceTimeButton(font)};
    int i = 0;
    for (kit::Button* row : {rows.phone, rows.weChat, rows.serviceTime}) {
        // With y = 100 and height = 30 the rows start at 100, 130 and 160.
        row->setFrame(QRectF(x, y + i++ * height, width, height));
        // A kit::View takes the row as a subview, any other widget as a plain Qt child. With a
        // null parent the rows stay unparented and the caller must delete them.
        if (auto* view = dynamic_cast<kit::View*>(parent))
            view->addSubview(row);
        else
            row->setParent(parent);
    }
    return rows;
}

QUrl dialURL()
{
    QString digits;
    for (QChar c : KTUserCenterHelpModel::hotLine()) {
        // Keeps ASCII digits only, so "400-123 4567" would give "tel:4001234567"; a leading plus
        // sign is dropped too.
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    return QUrl(QStringLiteral("tel:") + digits);
}

void callHotLine()
{
    kit::UrlOpener::setTelephoneAllowed(true);
    kit::UrlOpener::openURL(dialURL());
    // The permission always ends up off, even if it was on before the call.
    kit::UrlOpener::setTelephoneAllowed(false);
}

}  // namespace KTContactRows
