// The pages the sample posts link to ("网络链接"): the pinned notice's community rules and
// the shared articles, served beside the pictures so that a post's link opens a page.
#include "StandinFixtures.h"
#include "support/fixtures/UserCentreFixtures.h"

#include <QStringList>

namespace {

struct LinkPage {
    const char* path;
    const char* title;
    QStringList paragraphs;
};

const QList<LinkPage>& linkPages()
{
    // Built on the first call and kept until exit, so the returned reference stays valid.
    static const QList<LinkPage> pages{
        {"/notice/rules.html",
         "热聊社区公约",
         {QStringLiteral("欢迎来到热聊！这里是连上同一片热点的朋友们聊天的地方。"),
          QStringLiteral("一、文明发言，尊重他人，不发布违法、色情、暴力和广告内容。"),
          QStringLiteral("二、发帖请选择合适的话题，照片请勿涉及他人隐私。"),
          QStringLiteral("三、看到不友善的内容，长按帖子即可举报，我们会尽快处理。"),
          QStringLiteral("感谢每一位共同维护社区环境的你。")}},
        {"/articles/1.html",
         "公共热点上网的五个小习惯",
         {QStringLiteral("1. 连接前确认热点名称，不连来路不明的同名热点。"),
          QStringLiteral("2. 登录网银和支付时，优先使用手机网络。"),
          QStringLiteral("3. 离开时关闭自动连接，省电也更安心。"),
          QStringLiteral("4. 定期清理不用的热点记录。"),
          QStringLiteral("5. 套餐快到期时，记得在“我的”里续订。")}},
        {"/articles/2.html",
         "城市周边一日游清单",
         {QStringLiteral("滨江步道：骑行两小时，沿途有休息驿站。"),
          QStringLiteral("植物园：春天看樱花，早上九点前人最少。"),
          QStringLiteral("古镇：住一晚，夜里的河边特别安静。"),
          QStringLiteral("湖边露营地：帐篷可以租，晴天晚上能看到星星。")}},
    };
    return pages;
}

void installLinkPages(kt::test::StandinServer& server)
{
    for (const LinkPage& page : linkPages()) {
        // Titles hold Chinese text and need UTF-8 decoding; the paths are plain ASCII, so Latin-1
        // is enough for them.
        const QString title = QString::fromUtf8(page.title);
        // Text goes in without HTML escaping, so table entries must already be valid as markup.
        QString body = QStringLiteral("<h3>%1</h3>").arg(title);
        // The rules page, for instance, ends up as one heading and five paragraphs, in table
        // order.
        for (const QString& paragraph : page.paragraphs)
            body += QStringLiteral("<p>%1</p>").arg(paragraph);
        server.on(QString::fromLatin1(page.path),
                  kt::test::Reply::text(kt::test::fixtures::userCentrePage(title, body), 200,
                                        "text/html; charset=utf-8"));
    }
}

const standin::FixtureRegistrar linkPagesCommunity(kt::test::StandinRole::Community, installLinkPages);

}  // namespace
