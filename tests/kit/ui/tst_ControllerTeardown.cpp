#include "kit/core/NotificationCenter.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"
#include "kit/ui/ViewController.h"
#include "support/TestRegistry.h"

#include <QTest>

namespace {

// A screen that follows the keyboard, as forms do, through members of its own.
class FormScreen : public kit::ViewController {
public:
    explicit FormScreen(int& calls) : m_calls(calls) {}
    void viewDidLoad() override
    {
        m_field = new kit::TextField(QRectF(0, 0, 100, 30), view());
        kit::NotificationCenter::defaultCenter().addObserver(
            this, kit::UIKeyboardWillHideNotification, [this](const kit::Notification&) {
                ++m_calls;
                m_offsets.append(0);  // touches the screen's own state
            });
    }
    kit::TextField* field() { return m_field; }

private:
    int& m_calls;
    QList<double> m_offsets;
    kit::TextField* m_field = nullptr;
};

}  // namespace

class TestControllerTeardown : public QObject {
    Q_OBJECT
private slots:
    // Deleting a screen whose field is being edited hides the keyboard; the screen
    // itself, half gone by then, must not hear of it.
    void aScreenBeingDeletedHearsNoNotification()
    {
        int calls = 0;
        int othersHeard = 0;
        QObject bystander;
        kit::NotificationCenter::defaultCenter().addObserver(
            &bystander, kit::UIKeyboardWillHideNotification,
            [&](const kit::Notification&) { ++othersHeard; });

        auto* screen = new FormScreen(calls);
        screen->view()->show();
        QVERIFY(screen->field()->becomeFirstResponder());
        delete screen;

        QCOMPARE(calls, 0);
        QCOMPARE(othersHeard, 1);
    }
};

KT_TEST(TestControllerTeardown)
#include "tst_ControllerTeardown.moc"
