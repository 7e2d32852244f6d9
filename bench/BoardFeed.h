#pragma once

#include "support/fixtures/BoardPosts.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The board's posts for benchmarks: the sample posts in turn (text, nine photos, a template
// page, one photo, two, four, a link, nulls, a promotion) with every tenth post carrying
// from one to nine photos of its own, so a thousand posts mix every kind of row. Each post
// has its own id and its own photo and avatar addresses under `host`, so no two rows share
// a picture.
namespace bench {

inline QJsonArray boardFeed(int count, double now, const QString& host = QStringLiteral("http://127.0.0.1:1"))
{
    const QJsonArray samples = kt::test::fixtures::boardPosts(now);
    QJsonArray out;
    for (int i = 0; i < count; ++i) {
        QJsonObject post = samples.at(i % samples.size()).toObject();
        const QString id = QString::number(100000 + i);
        post["id"] = id;
        if (post.value("avatar").isString())
            post["avatar"] = QStringLiteral("%1/avatar/%2.jpg").arg(host, id);
        QJsonArray photos = post.value("attachment").toArray();
        if (i % 10 == 0)
            for (int n = i / 10 % 9 + 1; photos.size() < n;)
                photos.append(kt::test::fixtures::boardPhoto(int(photos.size()) + 1, 640, 480));
        for (int p = 0; p < photos.size(); ++p) {
            QJsonObject photo = photos.at(p).toObject();
            photo["filepath"] = QStringLiteral("%1/photos/%2-%3.jpg").arg(host, id).arg(p);
            photos[p] = photo;
        }
        if (!photos.isEmpty())
            post["attachment"] = photos;
        out.append(post);
    }
    return out;
}

}  // namespace bench
