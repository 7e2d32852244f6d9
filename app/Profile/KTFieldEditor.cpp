/*
 * Runs one profile edit from the save item to the closed screen. A subclass checks its input in
 * save() and calls postData(), which locks the screen with a loading view and sends the field.
 * answered() then sorts the reply: a saved value goes to the cached profile, the session setter
 * and the opener's completion after the notice, an expired session leads to a new login, and a
 * refusal shows its text. The delayed steps hold copies and guarded pointers, since the editor may
 * be gone when they run.
 */
#include "Profile/KTFieldEditor.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTReply.h"
#include "Common/KTScreenFeedback.h"
#include "Common/KTStyle.h"
#include "Common/KTUserAccountInterface.h"
#include "Common/KTUtility.h"
#include "Profile/KTFieldEditorAnswer.h"
#include "kit/core/Clock.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Color.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/View.h"

#include <QCoreApplication>
#include <QJsonObject>

namespace {

// A notice box's display time: its follow-up runs when it has run.
constexpr double kFieldNoticeSeconds = 1.5;

// Ends editing on a tap that does not land in a text input.
class OutsideInputTap : public kit::GestureRecognizerDelegate {
public:
    // Decides whether the tap recognizer gets the touch. The walk goes from the touched widget up
    // through its parents, so a touch on a child inside an input, not just on the input itself,
    // counts as inside and leaves the keyboard up.
    bool gestureRecognizer(kit::GestureRecognizer*, const kit::Touch& touch) override
    {
        for (QWidget* w = touch.view; w; w = w->parentWidget())
            if (dynamic_cast<kit::TextInput*>(w))
                return false;
        return true;
    }
};

}  // namespace

void KTFieldEditor::patchCachedProfile(const QString& key, const QJsonValue& value)
{
    // The cache is keyed by the username, so without one there is no entry to patch and the call
    // does nothing.
    const QString username = KTAccessNetInfo::shareKTAccessNetInfo().username();
    if (username.isEmpty())
        return;
    // The whole dictionary is read, changed and written back, which keeps the other fields.
    // Anything stored that is not an object reads as an empty one.
    QJsonObject cached = KTUtility::getUserDefaults(username).toObject();
    cached.insert(key, value);
    KTUtility::setUserDefaults(cached, username);
}

KTFieldEditor::KTFieldEditor(QObject* parent) : KTViewController(parent) {}

void KTFieldEditor::setNavigationBar()
{
    navigationItem()->setLeftBarButtonItem(
        new kit::BarButtonItem(kit::Image::named(QStringLiteral("LeftNavigationBar")),
                               kit::BarButtonItem::StylePlain, this, &KTFieldEditor::onClickLeftButtonItem));
    // Kept in a member so that saveItem() can hand it out; it reads null until this method has
    // run.
    m_saveItem = new kit::BarButtonItem(QStringLiteral("保存"), kit::BarButtonItem::StylePlain, this,
                                        &KTFieldEditor::save);
    navigationItem()->setRightBarButtonItem(m_saveItem);
}

void KTFieldEditor::onClickLeftButtonItem()
{
    if (kit::NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void KTFieldEditor::onClickLogout()
{
    loginAgain();
}

void KTFieldEditor::showNotice(const QString& text)
{
    // Falls back to the whole view while no content area is set or after it has been destroyed.
    // The rectangle is in the area's own coordinates, hence its origin at 0,0.
    QWidget* area = m_contentArea ? static_cast<QWidget*>(m_contentArea) : view();
    KTScreenFeedback::showNotice(area, QRectF(QPointF(0, 0), area->size()), text, 2);
}

void KTFieldEditor::endEditingOnTap(QWidget* area)
{
    // One object serves the recognizers of all editors. It holds no state, and being static it
    // outlives every recognizer that points to it.
    static OutsideInputTap outside;
    auto* tap = new kit::TapGestureRecognizer;
    // The tap must not swallow the touch, or controls inside the area would stop reacting to it.
    tap->setCancelsTouchesInView(false);
    tap->setDelegate(&outside);
    tap->addAction(this, [this](kit::GestureRecognizer*) { view()->endEditing(true); });
    kit::addGestureRecognizer(area, tap);
}

kit::ScrollView* KTFieldEditor::makeScrollArea()
{
    auto* area = new kit::ScrollView(QRectF(0, 0, KTStyle::W(), KTStyle::H() - 64));
    area->setBackgroundColor(kit::Color::groupTableViewBackground());
    return area;
}

kit::TextField* KTFieldEditor::makeSingleLineField()
{
    auto* field = new kit::TextField(QRectF(0, 0, KTStyle::W(), 45 * KTStyle::s()));
    field->setBackgroundColor(kit::Color::whiteColor());
    field->setClearButtonMode(kit::TextField::ViewModeWhileEditing);
    // A bare view used as the text's left margin; the mode below keeps it in place whether or not
    // the field is being edited.
    field->setLeftView(new kit::View(QRectF(0, 0, 10, 45 * KTStyle::s())));
    field->setLeftViewMode(kit::TextField::ViewModeAlways);
    return field;
}

void KTFieldEditor::postData(const QString& value)
{
    // The keyboard goes away before the loading view comes up. The value was passed in by the
    // caller, so ending the edit cannot change what is sent.
    view()->endEditing(true);
    auto stop = KTScreenFeedback::startLoading(this, QStringLiteral("正在上传"));
    KTUserAccountInterface::shareKTAppInterface().modifyUserInfoWithDic(
        QJsonObject{{fieldKey(), value}},
        [this, stop, value](const QJsonValue& reply) {
            // stop() ends the loading view and also says whether this answer still counts; both
            // callbacks must call it, or the loading view would stay.
            if (stop())
                answered(reply, value);
        },
        [this, stop](const kit::HttpError&) {
            if (stop())
                KTScreenFeedback::showNetworkToast(m_contentArea ? static_cast<QWidget*>(m_contentArea)
                                                                 : view());
        },
        this);
}

void KTFieldEditor::answered(const QJsonValue& reply, const QString& value)
{
    using KTFieldEditorAnswer::Outcome;
    // The loading view has already ended here, so an ignored reply leaves the editor open with the
    // input untouched and no notice.
    switch (KTFieldEditorAnswer::outcomeOf(reply)) {
        case Outcome::Ignored:
            return;
        case Outcome::Saved: {
            showNotice(QStringLiteral("修改成功"));
            // Bound to the application, not to the editor: the value is saved on the server,
            // so the cache, the session and the opener learn it even when the user has gone
            // back while the box showed. Only the pop needs the editor.
            const QString key = fieldKey();
            // Both come from virtual methods of the editor, so they are fetched now and copied
            // into the delayed step, which must not reach for them through an editor that may no
            // longer exist.
            auto setter = sessionSetter();
            auto done = completion();
            QPointer<KTFieldEditor> self(this);
            kit::after(QCoreApplication::instance(), kFieldNoticeSeconds, [self, key, setter, done, value] {
                patchCachedProfile(key, value);
                // A field without a session counterpart returns an empty function, and calling
                // that would throw.
                if (setter)
                    setter(value);
                if (done)
                    done(value);
                // Tested after the completion, because the opener's code could itself have closed
                // the editor.
                if (!self)
                    return;
                kit::NavigationController* nav = self->navigationController();
                // If another screen lies on top or the user has already gone back, a pop would
                // remove the wrong screen.
                if (nav && nav->topViewController() == self)
                    nav->popViewControllerAnimated(true);
            });
            return;
        }
        case Outcome::Expired: {
            showNotice(KTReply::result(reply).message());
            // Taken while the editor exists; the delayed step then needs just this pointer, which
            // turns null if the tab bar controller is destroyed during the wait.
            QPointer<kit::TabBarController> tabs = tabBarController();
            kit::after(QCoreApplication::instance(), kFieldNoticeSeconds,
                       [tabs] { KTViewController::loginAgainFrom(tabs); });
            return;
        }
        case Outcome::Refused:
            if (const auto notice = KTFieldEditorAnswer::refusalNotice(reply))
                showNotice(*notice);
            return;
    }
}
