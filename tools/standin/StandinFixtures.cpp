/*
 * Collects fixtures as registrars are constructed and later runs those of one role on a server,
 * the late ones last. Two recursive walkers read or rewrite the objects inside a JSON answer,
 * children before parents. Picture addresses written without a port are pointed at the community
 * port, or at its fixed port while none is set.
 */
#include "StandinFixtures.h"

#include "kit/core/Value.h"

#include <QJsonArray>
#include <map>

namespace standin {

namespace {

quint16 communityPort = 0;

std::multimap<kt::test::StandinRole, Fixture>& registry(bool late)
{
    // Function-local, so it exists before the first registrar in any file adds to it, whatever
    // order the files' statics are built in.
    static std::multimap<kt::test::StandinRole, Fixture> fixtures[2];
    return fixtures[late ? 1 : 0];
}

}  // namespace

FixtureRegistrar::FixtureRegistrar(kt::test::StandinRole role, Fixture fixture, bool late)
{
    registry(late).emplace(role, std::move(fixture));
}

void installFixtures(kt::test::StandinRole role, kt::test::StandinServer& server)
{
    for (bool late : {false, true}) {
        const auto [begin, end] = registry(late).equal_range(role);
        for (auto it = begin; it != end; ++it)
            it->second(server);
    }
}

void forEachObject(const QJsonValue& value, const std::function<void(const QJsonObject&)>& visit)
{
    if (value.isArray()) {
        for (const QJsonValue& item : value.toArray())
            forEachObject(item, visit);
        return;
    }
    if (!value.isObject())
        return;
    const QJsonObject o = value.toObject();
    for (auto it = o.begin(); it != o.end(); ++it)
        forEachObject(*it, visit);
    visit(o);
}

QJsonValue withEachObject(const QJsonValue& value, const std::function<void(QJsonObject&)>& change)
{
    if (value.isArray()) {
        QJsonArray list = value.toArray();
        for (qsizetype i = 0; i < list.size(); ++i)
            list.replace(i, withEachObject(list.at(i), change));
        return list;
    }
    if (!value.isObject())
        return value;
    QJsonObject o = value.toObject();
    for (auto it = o.begin(); it != o.end(); ++it)
        if (it->isArray() || it->isObject())
            *it = withEachObject(*it, change);
    // The nested results are already written back here, so `change` sees the children as changed.
    change(o);
    return o;
}

QString mediaBase()
{
    quint16 port = communityPort;
    for (const auto& info : kt::test::standinServerInfos())
        if (port == 0 && info.role == kt::test::StandinRole::Community)
            port = info.fixedPort;
    return QStringLiteral("http://127.0.0.1:%1/").arg(port);
}

QJsonValue withMediaBase(const QJsonValue& value)
{
    QByteArray text = kit::toJson(value);
    // The slash right after the host keeps addresses that carry a port out of the match, so a
    // second pass changes nothing.
    text.replace("http://127.0.0.1/", mediaBase().toUtf8());
    return kit::parseJson(text);
}

void setCommunityPort(quint16 port)
{
    communityPort = port;
}

}  // namespace standin
