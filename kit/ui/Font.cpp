#include "kit/ui/Font.h"

#include "kit/ui/FontFace.h"
#include "kit/ui/TextMetrics.h"

#include <fontconfig/fontconfig.h>
#include <pthread.h>
#include <sched.h>
#include <QFontDatabase>
#include <QGuiApplication>
#include <cmath>
#include <future>

namespace kit {

QString Font::familyName()
{
    return QStringLiteral("Noto Sans CJK SC");
}

namespace {
// The colour emoji face, which stands for the phone's.
QString emojiFamilyName()
{
    return QStringLiteral("Noto Color Emoji");
}
}  // namespace

QFont Font::systemFontOfSize(double size)
{
    QFont f(familyName());
    // The phone's system font draws emoji from its colour face. Named here, the colour
    // face comes before the system's fallbacks, which would give an outline face's
    // black-and-white emoji.
    f.setFamilies({familyName(), emojiFamilyName()});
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
        f.setFamilies({emojiFamilyName(), familyName()});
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
    std::future<bool> listAsked;
    std::future<void> work;
    pthread_t thread{};
    bool begun = false;
    bool started = false;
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
        if (started)
            pthread_join(thread, nullptr);
    }
};

Preparing& preparing()
{
    static Preparing p;
    return p;
}

// Returns whether the program goes on to its first screen.
bool readFontConfiguration(Preparing& p)
{
    FcInit();
    const bool goOn = p.listAsked.get();
    if (goOn)
        QFontDatabase::families();
    p.workDone.set_value();
    return goOn;
}

void* prepareOnThread(void* argument)
{
    // The start goes on to the first screen, whose first text opens the app font's face.
    if (readFontConfiguration(*static_cast<Preparing*>(argument)))
        FontFace::openAhead(Font::familyName());
    return nullptr;
}

// A new thread is queued first on the processor of the thread that starts it. While
// that one stays busy (as the start is), the two share it for a few milliseconds before
// the new one moves to an idle processor: the start would wait for the fonts it reads.
// Kept to the other processors from the outset, it runs at once beside the start.
void keepOffThisProcessor(pthread_attr_t& attributes)
{
    cpu_set_t others;
    const int here = sched_getcpu();
    if (here < 0 || sched_getaffinity(0, sizeof others, &others) != 0)
        return;
    CPU_CLR(here, &others);
    if (CPU_COUNT(&others) > 0)
        pthread_attr_setaffinity_np(&attributes, sizeof others, &others);
}

}  // namespace

void Font::prepareSystemFonts()
{
    // Qt's font database starts from fontconfig's configuration and font list, which
    // take a good part of the first screen's start to read; fontconfig keeps what was
    // read for the whole process, so Qt finds it ready.
    Preparing& p = preparing();
    if (p.begun)
        return;
    p.begun = true;
    FontFace::reserveMemory();
    p.listAsked = p.fontList.get_future();
    p.work = p.workDone.get_future();
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    keepOffThisProcessor(attributes);
    p.started = pthread_create(&p.thread, &attributes, prepareOnThread, &p) == 0;
    pthread_attr_destroy(&attributes);
    // Without a thread the work is done when it is waited for.
    if (!p.started)
        p.work = std::async(std::launch::deferred, [&p] { readFontConfiguration(p); });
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
