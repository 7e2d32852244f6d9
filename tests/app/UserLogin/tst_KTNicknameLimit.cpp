/*
 * Checks that KTNicknameLimit trims a text field to its limit after a paste, and that it holds
 * back while an input method is still composing. init() puts a field with a limit of three into a
 * window; the tests then change the text through the field's editor and let the environment settle
 * before they read it.
 */
#include "AccountEnvironment.h"

#include "UserLogin/KTNicknameLimit.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/TextField.h"
#include "support/TestRegistry.h"

#include <QInputMethodEvent>
#include <QTest>

using namespace kt::test;

class TestKTNicknameLimit : public QObject {
    Q_OBJECT
    std::unique_ptr<AccountEnvironment> env;
    kit::TextField* field = nullptr;

    // Sends one input-method event: Qt inserts the commit text first and then shows the preedit as
    // marked text. An empty preedit ends the composition.
    void compose(const QString& preedit, const QString& commit)
    {
        QInputMethodEvent event(preedit, {});
        event.setCommitString(commit);
        QCoreApplication::sendEvent(field->editor(), &event);
        env->settle();
    }

private slots:
    void init()
    {
        env = std::make_unique<AccountEnvironment>();
        field = new kit::TextField(QRectF(0, 0, 200, 40));
        env->window->addSubview(field);
        new KTNicknameLimit(field, 3, field);
    }
    void cleanup()
    {
        // The input language is set outside the field and the environment, so it is cleared here
        // or it would carry over into the next test.
        kit::setPrimaryInputLanguage({});
        env.reset();
    }

    // Typed or pasted, the excess goes; a character outside the basic plane is never halved.
    void cutsTheExcess_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("after");
        QTest::newRow("within") << "ab"
                                << "c"
                                << "abc";
        QTest::newRow("past the limit") << "ab"
                                        << "cdef"
                                        << "abc";
        // The emoji takes two UTF-16 units, so "ab" plus the pair makes four. Cutting at three
        // would leave half a character, so the whole pair goes and two units remain.
        QTest::newRow("a pair at the edge") << "ab"
                                            << "😀"
                                            << "ab";
        // One unit for "a" and two for the pair fill the limit exactly; only "b" is cut.
        QTest::newRow("a pair within") << "a"
                                       << "😀b"
                                       << "a😀";
    }
    void cutsTheExcess()
    {
        QFETCH(QString, before);
        QFETCH(QString, pasted);
        QFETCH(QString, after);
        field->setText(before);
        field->editor()->end(false);
        paste(field, pasted);
        env->settle();
        QCOMPARE(field->text(), after);
    }

    // Under the simplified-Chinese keyboard a composition runs past the limit until committed.
    void waitsForTheComposition()
    {
        kit::setPrimaryInputLanguage(QStringLiteral("zh-Hans"));
        field->setText(QStringLiteral("一二"));
        field->editor()->end(false);
        // Two characters are committed while "san" stays marked, so the text stands at four, one
        // past the limit. The next event commits a fifth and ends the composition, and then the
        // text is cut to three.
        compose(QStringLiteral("san"), QStringLiteral("三四"));
        QVERIFY(field->hasMarkedText());
        QCOMPARE(field->text(), QStringLiteral("一二三四"));
        compose(QString(), QStringLiteral("五"));
        QCOMPARE(field->text(), QStringLiteral("一二三"));
    }
};

KT_TEST(TestKTNicknameLimit)
#include "tst_KTNicknameLimit.moc"
