#include "support/TestRegistry.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>

// Two rules that hold over the app's sources, read as text: every colour and font comes
// from Common/KTStyle, and every reply's status is judged by Common/KTReply. A colour is
// written in place when its components are numbers (kit::Color::rgb, fromRGBA, white,
// QColor(r, g, b), QColor::fromRgb..., "#rrggbb" in a text) or when it is another colour at an alpha
// (withAlpha), unless that colour is a KTStyle one faded as it moves; the platform's named
// colours (kit::Color::whiteColor(), Qt::white, Qt::transparent) are names, not values. A font is
// built in place when a size, weight or family is given (kit::Screen::font, fontSize,
// kit::Font::systemFontOfSize, boldSystemFontOfSize, fontWithName, QFont("...", n),
// setPointSize, setPixelSize, setBold, setWeight, setFamily). A status is judged in
// place when a reply's "status", "Result" or "result" is compared or read as text or
// number on the line, or a status text ("200", "-2", "409", "422", "ok") is compared;
// log lines only describe it.

namespace {

// Other work still reshapes these folders; until it is done the guards hold the rest of
// app/. Set to true to guard every folder of app/.
constexpr bool kGuardWholeApp = false;

const QStringList kStillBeingCleaned = {
    QStringLiteral("MessageBoard/"),
    QStringLiteral("UserTopic/"),
    QStringLiteral("Post/"),
    QStringLiteral("PrivateChat/SubClass/ChatView/"),
    QStringLiteral("PrivateChat/SubClass/Call/"),
    QStringLiteral("External/KTWebViewControl/"),
    QStringLiteral("UserCenter/"),
    QStringLiteral("Shop/"),
    QStringLiteral("Profile/"),
};
// What those folders hold that is cleaned already.
const QStringList kCleanedAmongThem = {
    QStringLiteral("MessageBoard/KTNewMessage"),
    QStringLiteral("UserCenter/KTUserCenter"),
    QStringLiteral("UserCenter/KTSettingViewController"),
    QStringLiteral("UserCenter/KTAboutWe"),
    QStringLiteral("UserCenter/KTAdviceFeedback"),
    QStringLiteral("UserCenter/KTContactRows"),
    QStringLiteral("UserCenter/KTExceptions"),
    QStringLiteral("UserCenter/KTMyCollection"),
    QStringLiteral("UserTopic/KTMyTopicViewController"),
    QStringLiteral("UserCenter/KTDraft"),
    QStringLiteral("UserCenter/KTAPPRecomend/"),
    QStringLiteral("UserCenter/KTHelpCell"),
};

bool startsWithAny(const QString& path, const QStringList& prefixes)
{
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&path](const QString& prefix) { return path.startsWith(prefix); });
}

bool guarded(const QString& path)
{
    return kGuardWholeApp || !startsWithAny(path, kStillBeingCleaned) ||
           startsWithAny(path, kCleanedAmongThem);
}

enum class Rule { None, Colour, Font, Status };

// The code of a line without a trailing comment (a "//" inside a string is rare enough
// in these sources to be left out: "http://" is the one, and it is no colour or status).
QString codeOf(const QString& line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(QLatin1String("//")) || trimmed.startsWith(QLatin1Char('*')) ||
        trimmed.startsWith(QLatin1String("/*")))
        return QString();
    const qsizetype comment = line.indexOf(QLatin1String(" // "));
    return comment < 0 ? line : line.left(comment);
}

Rule ruleBroken(const QString& line)
{
    static const QRegularExpression colour(
        QStringLiteral("\\bColor::(rgb|fromRGBA|white)\\s*\\(|\\bColor::withAlpha\\s*\\(\\s*(?!KTStyle::)"
                       "|\\bQColor\\s*\\(\\s*[-0-9.]|\\bQColor::from(Rgb|Hsv|Hsl|Cmyk|String)"
                       "|\"[^\"]*#[0-9a-fA-F]{3,8}\\b"));
    static const QRegularExpression font(QStringLiteral(
        "\\bScreen::font(Size)?\\s*\\(|\\bFont::(systemFontOfSize|boldSystemFontOfSize|fontWithName)\\s*\\("
        "|\\bQFont\\s*(\\w+\\s*)?\\(\\s*[\"0-9]"
        "|(\\.|->)\\s*(setPointSizeF?|setPixelSize|setBold|setWeight|setFamily|setFamilies)\\s*\\("));
    static const QRegularExpression statusKey(
        QStringLiteral("(\\bvalue\\s*\\(|\\[)\\s*(QStringLiteral\\s*\\(\\s*)?\"(status|Result|result)\""));
    static const QRegularExpression judged(QStringLiteral(
        "==|!=|\\b(describe|textOrEmpty|textField|intValue|integerValue|toString|toInt|toDouble)\\s*\\("));
    static const QRegularExpression statusText(
        QStringLiteral("[!=]=\\s*(u|QLatin1String\\s*\\(|QStringLiteral\\s*\\(|QJsonValue\\s*\\(\\s*"
                       "QStringLiteral\\s*\\()?\"(200|-2|409|422|ok)\""));
    static const QRegularExpression log(QStringLiteral("\\bKT_(LOG|WARN|LOG_PRIVATE)\\s*\\("));

    const QString code = codeOf(line);
    if (code.isEmpty())
        return Rule::None;
    if (colour.match(code).hasMatch())
        return Rule::Colour;
    if (font.match(code).hasMatch())
        return Rule::Font;
    if (log.match(code).hasMatch())
        return Rule::None;
    if ((statusKey.match(code).hasMatch() && judged.match(code).hasMatch()) ||
        statusText.match(code).hasMatch())
        return Rule::Status;
    return Rule::None;
}

QString appRoot()
{
    return qEnvironmentVariable("KT_SOURCE_DIR") + QStringLiteral("/app");
}

}  // namespace

class TestSourceGuards : public QObject {
    Q_OBJECT

private slots:
    void rules_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("rule");
        const auto row = [](const char* name, const char* line, Rule rule) {
            QTest::newRow(name) << QString::fromUtf8(line) << int(rule);
        };
        row("rgb", "    label->setTextColor(kit::Color::rgb(111, 111, 111));", Rule::Colour);
        row("grey level", "    setBackgroundColor(kit::Color::white(0.5, 0.8));", Rule::Colour);
        row("QColor components", "        return QColor(100, 158, 217);", Rule::Colour);
        row("hex", "    view->setStyleSheet(\"color: #5bc2a4\");", Rule::Colour);
        row("named colour at an alpha",
            "    blur(image, 10, kit::Color::withAlpha(kit::Color::darkGray(), 0.5));", Rule::Colour);
        row("style colour fading",
            "    bar->setTintColor(kit::Color::withAlpha(KTStyle::profileTint(), m_alpha));", Rule::None);
        row("named colour", "    label->setTextColor(kit::Color::whiteColor());", Rule::None);
        row("Qt colour", "    picture.fill(QColor(Qt::white));", Rule::None);
        row("style colour", "    line->setBackgroundColor(KTStyle::lineGrey());", Rule::None);
        row("sized font", "    label->setFont(kit::Screen::font(15, 16));", Rule::Font);
        row("system font", "    label->setFont(kit::Font::systemFontOfSize(15));", Rule::Font);
        row("named font", "    label->setFont(kit::Font::fontWithName(QStringLiteral(\"Helvetica\"), 15));",
            Rule::Font);
        row("bold", "        bold.setBold(true);", Rule::Font);
        row("style font", "    label->setFont(KTStyle::bodyFont());", Rule::None);
        row("commented", "    // kit::Color::rgb(1, 2, 3) was the old grey", Rule::None);
        row("status text", "    } else if (kit::describe(answer.value(\"status\")) == u\"422\") {",
            Rule::Status);
        row("status word", "    if (reply[QStringLiteral(\"result\")] != QJsonValue(QStringLiteral(\"ok\")))",
            Rule::Status);
        row("status number from text",
            "    if (kit::intValue(kit::describe(reply.toObject().value(\"Result\"))) != 0)", Rule::Status);
        row("status kept as text", "    const QString status = kit::describe(reply[\"status\"]);",
            Rule::Status);
        row("compared to a status text", "    if (code == u\"-2\")", Rule::Status);
        row("logged status",
            "    KT_LOG(QStringLiteral(\"订单: %1\").arg(kit::describe(answer.value(\"Result\"))));",
            Rule::None);
        row("present or not",
            "    const bool hasResult = !reply.value(QStringLiteral(\"Result\")).isUndefined();", Rule::None);
        row("reply reader", "    if (answer.hasCode(-2))", Rule::None);
        row("a relation", "    if (status == u\"1\" || status == u\"3\")", Rule::None);
    }
    void rules()
    {
        QFETCH(QString, line);
        QFETCH(int, rule);
        QCOMPARE(int(ruleBroken(line)), rule);
    }

    // The sources themselves: each line that breaks a rule, as file:line.
    void appKeepsTheRules()
    {
        const QString root = appRoot();
        QVERIFY2(QFile::exists(root), qPrintable(root));
        QStringList broken;
        int files = 0;
        QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = path.mid(root.size() + 1);
            if (!guarded(relative))
                continue;
            const bool style = relative.startsWith(QLatin1String("Common/KTStyle."));
            const bool reader = relative.startsWith(QLatin1String("Common/KTReply."));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            ++files;
            const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
            for (int i = 0; i < lines.size(); ++i) {
                const Rule rule = ruleBroken(lines.at(i));
                if (rule == Rule::None || (style && rule != Rule::Status) || (reader && rule == Rule::Status))
                    continue;
                const char* what = rule == Rule::Colour ? "a colour outside KTStyle"
                                   : rule == Rule::Font ? "a font outside KTStyle"
                                                        : "a status judged outside KTReply";
                broken << QStringLiteral("app/%1:%2: %3: %4")
                              .arg(relative)
                              .arg(i + 1)
                              .arg(QLatin1String(what), lines.at(i).trimmed());
            }
        }
        QVERIFY(files > 100);
        QVERIFY2(broken.isEmpty(), qPrintable(QLatin1Char('\n') + broken.join(QLatin1Char('\n'))));
    }
};

KT_TEST(TestSourceGuards)
#include "tst_SourceGuards.moc"
