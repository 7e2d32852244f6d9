#pragma once

#include "MessageBoard/KTStandInScreen.h"

#include <QString>
#include <functional>

// A post's page (stand-in until the post page is built): it keeps the post id, and its
// back item calls the opener's block with whether the post's favourite button was
// used here (never, on this page), then pops.
class KTUserComment : public KTStandInScreen {
    Q_OBJECT
public:
    explicit KTUserComment(QObject* parent = nullptr) : KTStandInScreen(parent) {}
    QString className() const override { return QStringLiteral("KTUserComment"); }

    QString postID() const { return m_postID; }
    void setPostID(const QString& id) { m_postID = id; }
    void setDismissBlock(std::function<void(bool collected)> block) { setBackBlock(std::move(block)); }

private:
    QString m_postID;
};
