#pragma once

#include <QImage>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// What the first profile form sends and how it reads the answers: the avatar on its own
// once picked, then nickname, sex, birthday and avatar in one profile edit. The form
// keeps what it shows; this object keeps the requests and the session's copy.
class KTProfileSaving : public QObject {
    Q_OBJECT
public:
    struct Profile {
        QString avatar;
        QString nickname;
        QString sex;  // "0" none chosen, "1" man, "2" woman
        bool birthdaySelected = false;
        QString birthday;
    };
    // What the form tells the user instead of saving.
    struct Problem {
        QString text;
        int kind = 0;
        bool visibleArea = false;
    };
    struct Outcome {
        std::function<void()> done;                   // the server took it
        std::function<void(const QString&)> refused;  // the server's message
        std::function<void()> unreadable;             // no result could be read from the answer
        std::function<void()> failed;                 // the transfer failed
    };

    using QObject::QObject;

    // The first thing the profile still lacks, in the order the form asks for them.
    static std::optional<Problem> check(const Profile& profile);
    static QJsonObject body(const Profile& profile);

    // Uploads `photo`; once taken, the session holds the avatar address the server gave.
    void uploadAvatar(const QImage& photo, Outcome outcome);
    // Sends the profile; once taken, the session holds the new nickname.
    void save(const Profile& profile, Outcome outcome);
};
