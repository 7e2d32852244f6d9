// Every server answers GET /health, so scripts can tell that the stand-ins are up.
#include "StandinFixtures.h"

#include <QJsonObject>

namespace {

void addHealth(standin::Role role, const char* name)
{
    static std::vector<standin::FixtureRegistrar> registrars;
    registrars.emplace_back(role, [name = QString::fromLatin1(name)](kt::test::StandinServer& server) {
        server.on("/health", kt::test::Reply::json(QJsonObject{{"status", "ok"}, {"server", name}}));
    });
}

const bool registered = [] {
    for (const auto& spec : standin::servers())
        addHealth(spec.role, spec.name);
    return true;
}();

}  // namespace
