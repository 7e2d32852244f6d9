#include "kit/ui/Font.h"

#include "kit/ui/TextMetrics.h"

#include <fontconfig/fontconfig.h>
#include <QGuiApplication>
#include <cmath>
#include <future>

namespace kit {

QString Font::familyName()
{
    return QStringLiteral("Noto Sans CJK SC");
}

QFont Font::systemFontOfSize(double size)
{
    QFont f(familyName());
    f.setPixelSize(std::max(1, int(std::lround(size))));
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QFont Font::boldSystemFontOfSize(double size)
{
    QFont f = systemFontOfSize(size);
    f.setBold(true);
    return f;
}

QFont Font::fontWithName(const QString& name, double size)
{
    QFont f = systemFontOfSize(size);
    // The phone's colour emoji face; Noto Color Emoji draws the same characters in colour.
    if (name == QLatin1String("AppleColorEmoji")) {
        f.setFamilies({QStringLiteral("Noto Color Emoji"), familyName()});
        return f;
    }
    f.setBold(name.endsWith(QLatin1String("-Bold"), Qt::CaseInsensitive));
    return f;
}

double Font::pointSize(const QFont& font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
}

namespace {
std::future<void>& preparing()
{
    static std::future<void> reading;
    return reading;
}
}  // namespace

void Font::prepareSystemFonts()
{
    // Qt's font database starts from fontconfig's configuration and font list, which
    // take a good part of the first screen's start to read; fontconfig keeps what was
    // read for the whole process, so Qt finds it ready.
    if (!preparing().valid())
        preparing() = std::async(std::launch::async, [] { FcInit(); });
}

void Font::finishPreparingSystemFonts()
{
    if (preparing().valid())
        preparing().get();
}

void Font::useSystemFamilyByDefault()
{
    QFont font = QGuiApplication::font();
    font.setFamilies({familyName()});
    QGuiApplication::setFont(font);
}

double Font::lineHeight(const QFont& font)
{
    // From the same layout that measures and draws text, so n lines are n × this.
    return TextMetrics::boundingRect(QStringLiteral("X"), font, 0).height();
}

}  // namespace kit
