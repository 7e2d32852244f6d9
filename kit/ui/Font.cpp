#include "kit/ui/Font.h"

#include "kit/ui/TextMetrics.h"

#include <fontconfig/fontconfig.h>
#include <QFontDatabase>
#include <QGuiApplication>
#include <cmath>
#include <future>
#include <thread>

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

// The helper thread's work, and whether it goes on from the font configuration to Qt's
// font list once the configuration is read. Waiting for the work does not wait for the
// thread to end as well: that ends beside the first screen, and is joined at exit.
struct Preparing {
    std::promise<bool> fontList;
    std::promise<void> workDone;
    std::future<void> work;
    std::thread thread;
    bool told = false;

    void tell(bool fillFontList)
    {
        if (!told) {
            told = true;
            fontList.set_value(fillFontList);
        }
    }
    // A program that ends early (a second start handing over its links) never waits
    // on the thread for a go-ahead that will not come.
    ~Preparing()
    {
        tell(false);
        if (thread.joinable())
            thread.join();
    }
};

Preparing& preparing()
{
    static Preparing p;
    return p;
}

}  // namespace

void Font::prepareSystemFonts()
{
    // Qt's font database starts from fontconfig's configuration and font list, which
    // take a good part of the first screen's start to read; fontconfig keeps what was
    // read for the whole process, so Qt finds it ready.
    Preparing& p = preparing();
    if (p.thread.joinable())
        return;
    p.work = p.workDone.get_future();
    p.thread = std::thread([fontList = p.fontList.get_future(), &done = p.workDone]() mutable {
        FcInit();
        if (fontList.get())
            QFontDatabase::families();
        done.set_value();
    });
}

void Font::prepareFontList()
{
    if (QGuiApplication::instance())
        preparing().tell(true);
}

void Font::finishPreparingSystemFonts()
{
    Preparing& p = preparing();
    p.tell(false);
    if (p.work.valid())
        p.work.get();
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
