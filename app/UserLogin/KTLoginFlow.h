#pragma once

#include <QJsonValue>
#include <QObject>
#include <QString>

// The log-in's requests, in order: the device facts ("uLogin", whose first element gives the
// channel and the router MAC whatever the status), then the account log-in, whose answer
// fills the session. An answer without a token is a refusal like any other; an answer
// without a readable "Result" ends the log-in without a word. The host hears the outcome
// through the signals, never after this object is gone; one log-in at a time is its business.
class KTLoginFlow : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void logIn(const QString& phone, const QString& password);
    // Asks for the phone's MAC once the session has none; only a text that reads as a MAC is kept.
    void fetchMobileMac();

    // The device facts of "uLogin"'s first element (channel and router) into the session.
    static void storeDeviceFacts(const QJsonValue& first);
    // The log-in answer's token, account and profile fields into the session.
    static void storeSession(const QJsonValue& reply);

signals:
    void waiting();   // a request went out: the loading view shows
    void answered();  // its answer or failure came: the loading view goes
    void transferFailed();
    void refused(const QString& text);
    // The session is filled; an account without a completed profile fills the first form first.
    void loggedIn(bool profileCompleted);

private:
    void logInToAccount(const QString& phone, const QString& password);
};
