#pragma once

#include "support/StandinServer.h"
#include "support/StandinSet.h"

#include "kit/core/Value.h"

#include <QJsonValue>
#include <QString>
#include <cstdio>
#include <map>

// What the checks of `standin --check` share: the stand-ins asked in-process, and the
// faults found, written to the standard error.
namespace standin::checks {

inline const QString kUser = QStringLiteral("/app/wifi/user/");
inline const QString kCommunity = QStringLiteral("/Interfaces/Appv27/");

struct Checker {
    const std::map<kt::test::StandinRole, kt::test::StandinServer*>& servers;
    int faults = 0;

    void fault(const QString& what)
    {
        ++faults;
        std::fprintf(stderr, "standin --check: %s\n", qPrintable(what));
    }

    kt::test::Reply ask(kt::test::StandinRole role, const QString& path, const kt::test::Pairs& query = {},
                        const QByteArray& method = "GET", const QByteArray& body = {},
                        const QList<kt::test::MultipartPart>& parts = {})
    {
        kt::test::RecordedRequest request;
        request.method = method;
        request.path = path;
        request.query = query;
        request.body = body;
        request.parts = parts;
        return servers.at(role)->answer(request);
    }
    QJsonValue json(kt::test::StandinRole role, const QString& path, const kt::test::Pairs& query = {})
    {
        return kit::parseJson(ask(role, path, query).body);
    }
};

// The lists keep what the user did and agree with the pages they open: the block list, the
// comment counts, the user's own posts and the topics' texts.
void checkListsKept(Checker& c);

}  // namespace standin::checks
