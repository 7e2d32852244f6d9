#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

namespace kit {

struct Notification {
    QString name;
    QObject* object = nullptr;
    QVariantMap userInfo;
};

// Names the kit itself posts (the platform's own strings).
inline const QString UIApplicationDidFinishLaunchingNotification =
    QStringLiteral("UIApplicationDidFinishLaunchingNotification");
inline const QString UIApplicationWillResignActiveNotification =
    QStringLiteral("UIApplicationWillResignActiveNotification");
inline const QString UIApplicationDidBecomeActiveNotification =
    QStringLiteral("UIApplicationDidBecomeActiveNotification");
inline const QString UIApplicationDidEnterBackgroundNotification =
    QStringLiteral("UIApplicationDidEnterBackgroundNotification");
inline const QString UIApplicationWillEnterForegroundNotification =
    QStringLiteral("UIApplicationWillEnterForegroundNotification");
inline const QString UIApplicationDidReceiveMemoryWarningNotification =
    QStringLiteral("UIApplicationDidReceiveMemoryWarningNotification");
inline const QString UIApplicationWillTerminateNotification =
    QStringLiteral("UIApplicationWillTerminateNotification");
inline const QString UIApplicationProtectedDataWillBecomeUnavailable =
    QStringLiteral("UIApplicationProtectedDataWillBecomeUnavailable");
inline const QString UIApplicationProtectedDataDidBecomeAvailable =
    QStringLiteral("UIApplicationProtectedDataDidBecomeAvailable");

// userInfo: "height" (double, the end frame's height) and "duration" (double, seconds).
inline const QString UIKeyboardWillShowNotification = QStringLiteral("UIKeyboardWillShowNotification");
inline const QString UIKeyboardWillHideNotification = QStringLiteral("UIKeyboardWillHideNotification");
inline const QString UIKeyboardWillChangeFrameNotification =
    QStringLiteral("UIKeyboardWillChangeFrameNotification");
inline const QString UIKeyboardHeightKey = QStringLiteral("height");
inline const QString UIKeyboardDurationKey = QStringLiteral("duration");
// Will-change-frame, posted just before will-show, will-hide and with each change of size
// while the keyboard is up; userInfo: the frames before and after (QRectF, in screen
// coordinates: a keyboard that is down lies just below the screen), the duration and the
// animation curve (int).
inline const QString UIKeyboardFrameBeginUserInfoKey = QStringLiteral("UIKeyboardFrameBeginUserInfoKey");
inline const QString UIKeyboardFrameEndUserInfoKey = QStringLiteral("UIKeyboardFrameEndUserInfoKey");
inline const QString UIKeyboardAnimationDurationUserInfoKey =
    QStringLiteral("UIKeyboardAnimationDurationUserInfoKey");
inline const QString UIKeyboardAnimationCurveUserInfoKey =
    QStringLiteral("UIKeyboardAnimationCurveUserInfoKey");

// object = the field or text view.
inline const QString UITextFieldTextDidChangeNotification =
    QStringLiteral("UITextFieldTextDidChangeNotification");
inline const QString UITextViewTextDidBeginEditingNotification =
    QStringLiteral("UITextViewTextDidBeginEditingNotification");
inline const QString UITextViewTextDidEndEditingNotification =
    QStringLiteral("UITextViewTextDidEndEditingNotification");
inline const QString UITextViewTextDidChangeNotification =
    QStringLiteral("UITextViewTextDidChangeNotification");

inline const QString UIMoviePlayerControllerDidEnterFullscreenNotification =
    QStringLiteral("UIMoviePlayerControllerDidEnterFullscreenNotification");
inline const QString UIMoviePlayerControllerDidExitFullscreenNotification =
    QStringLiteral("UIMoviePlayerControllerDidExitFullscreenNotification");
inline const QString UIDeviceProximityStateDidChangeNotification =
    QStringLiteral("UIDeviceProximityStateDidChangeNotification");

// The notification centre: posts are synchronous, on the GUI thread. An observer is
// removed automatically when it is destroyed, and one removed (or destroyed) while a
// post is running is not called later in that post.
class NotificationCenter : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    void post(const QString& name, QObject* object = nullptr, const QVariantMap& userInfo = {});

    // `sender` filters on the posted object; nullptr accepts any.
    void addObserver(QObject* observer, const QString& name, Handler fn, QObject* sender = nullptr);

    // A block observer. With onMainQueue the block runs on the next main-loop turn
    // rather than inside post(). Returns the registration's token: removeObserver(token)
    // ends it, and so does destroying `context` (when given), which the block may
    // hold weakly. The token belongs to the centre (or to `context`).
    QObject* addObserverForName(const QString& name, QObject* sender, bool onMainQueue, Handler fn,
                                QObject* context = nullptr);

    // All the observer's names, or one name.
    void removeObserver(QObject* observer);
    void removeObserver(QObject* observer, const QString& name);

    // Tests: forget every observer.
    void removeAllObservers();

private:
    struct Entry;
    explicit NotificationCenter(QObject* parent = nullptr);
    void watch(QObject* observer);
    void forget(QObject* observer, const QString* name);

    std::vector<std::shared_ptr<Entry>> m_entries;
    QHash<QObject*, QMetaObject::Connection> m_watched;
    QSet<QObject*> m_tokens;
};

}  // namespace kit
