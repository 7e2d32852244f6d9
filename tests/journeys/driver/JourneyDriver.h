#pragma once

#include <QGenericPlugin>
#include <QObject>
#include <QPointer>

class QLocalServer;
class QLocalSocket;

// The journeys' way into the real program: a local socket that answers one JSON line per
// request with one JSON line. It reports what each window shows (every visible widget
// with the texts it paints and whether a tap there reaches it) and acts as a user does:
// taps and drags through the window system, typed text through the input method, keys,
// and files chosen in an open file dialog.
//
// It listens only when KT_JOURNEY_SOCKET names a socket inside a folder that this user
// owns and no one else may enter, and it serves only that user.
class JourneyDriver : public QObject {
    Q_OBJECT
public:
    explicit JourneyDriver(const QString& socketPath);

private:
    void serve(QLocalSocket* socket);
    QByteArray answer(const QByteArray& request);

    QLocalServer* m_server = nullptr;
};

class JourneyDriverPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "driver.json")
public:
    QObject* create(const QString& name, const QString& spec) override;
};
