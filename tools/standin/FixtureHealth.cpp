// Every server answers GET /health, so scripts can tell that the stand-ins are up.
#include "StandinFixtures.h"

#include <QJsonObject>

namespace {

const bool registered = [] {
    static std::vector<standin::FixtureRegistrar> registrars;
    for (const auto& info : kt::test::standinServerInfos()) {
        registrars.emplace_back(
            info.role, [name = QString::fromLatin1(info.name)](kt::test::StandinServer& s) {
                s.on("/health", kt::test::Reply::json(QJsonObject{{"status", "ok"}, {"server", name}}));
            });
    }
    return true;
}();

}  // namespace
