/*
 * Builds the help's records from two sources: the items of a server answer and a fixed list of
 * texts. Both return shared pointers to newly made, closed records, so a screen can flip isOpenUp
 * on its own list without touching another's. The last built-in answer takes its phone and QQ
 * numbers from the settings when the list is built.
 */
#include "UserCenter/KTUserCenterHelpModel.h"

#include "kit/core/Settings.h"
#include "kit/core/Value.h"

#include <QJsonArray>

KTUserCenterHelpModelPtr KTUserCenterHelpModel::detailWithNSDictionary(const QJsonObject& item)
{
    auto record = std::make_shared<KTUserCenterHelpModel>();
    // Each field goes through textOrEmpty(), so hasLink() can rely on an empty url meaning no
    // picture help.
    record->ID = kit::textOrEmpty(item.value(QStringLiteral("id")));
    record->title = kit::textOrEmpty(item.value(QStringLiteral("title")));
    record->content = kit::textOrEmpty(item.value(QStringLiteral("content")));
    record->url = kit::textOrEmpty(item.value(QStringLiteral("url")));
    return record;
}

QList<KTUserCenterHelpModelPtr> KTUserCenterHelpModel::listWithObjlist(const QJsonValue& objlist)
{
    QList<KTUserCenterHelpModelPtr> items;
    // toArray() gives an empty array for anything that is no array, so such an answer yields an
    // empty list, not an error.
    for (const QJsonValue& item : objlist.toArray())
        if (item.isObject())
            items.append(detailWithNSDictionary(item.toObject()));
    return items;
}

QString KTUserCenterHelpModel::hotLine()
{
    return kit::Settings::value(QStringLiteral("kKTServicePhoneNumber"));
}

QString KTUserCenterHelpModel::officialQQ()
{
    return kit::Settings::value(QStringLiteral("kKTOfficialQQ"));
}

QList<KTUserCenterHelpModelPtr> KTUserCenterHelpModel::builtInList()
{
    // Pairs of question and answer in display order, with "\n" breaking an answer into its steps.
    // The contact entry fills %1 and %2 in one arg() call, so a "%2" inside the hot line's text
    // would not be replaced in turn.
    const QList<QPair<QString, QString>> items = {
        {"哪些地方可使用Olvano网络？",
         "目前只在工厂宿舍区或部分餐厅区，可使用Olvano进行上网，工厂上班区域不能上网。"},
        {"安卓手机：如何上网？",
         "1.连接“Olvano-WiFi”； \n"
         "2.打开任意浏览器，访问任意网站； \n"
         "3.在弹出的黄色页面“欢迎使用OlvanoWiFi”中，点击“立即下载”； \n"
         "4.下载安装完成后，打开应用，“进入Olvano客户端”； \n"
         "5.用手机号、验证码和密码进行注册； \n"
         "6.填写个人信息后，即可上网。（备注：日常使用时，只需连接“Olvano-WiFi”并登录客户端即可。）"},
        {"苹果手机：如何上网？",
         "1.连接“Olvano-WiFi”； \n"
         "2.打开任意浏览器，访问任意网站； \n"
         "3.在弹出的黄色页面“欢迎使用OlvanoWiFi”中，点击“注册”； \n"
         "4.输入手机号、验证码和密码； \n"
         "5.打开任意浏览器，在黄色页面输入刚设置的账号和密码，点击“登录”即可上网。"},
        {"安卓手机：如何缴费？",
         "1.连接“Olvano-WiFi”； \n"
         "2.进入“我的”，点击“上网套餐”； \n"
         "3.选择“所在工厂渠道”，点击“购买套餐”； \n"
         "4.选择“支付宝”、“银联卡”或“微信支付”进行支付； \n"
         "5.支付完成后，重新登录客户端，点击“开启”“极速上网”即可上网。"},
        {"苹果手机：如何缴费？", "苹果手机目前不可自行缴费，需由安卓手机用户帮忙代缴费。"},
        {"如何帮朋友代支付？",
         "1.打开客户端； \n"
         "2.进入“我的”，点击“上网套餐”，再点击“帮朋友支付”； \n"
         "3.输入需要代缴费的手机号码； \n"
         "4.选择“朋友所在工厂渠道”，点击“购买套餐”； \n"
         "5.选择“支付宝”、“银联卡”或“微信支付”进行支付； \n"
         "6.支付完成后，朋友重新登录客户端，点击“您已成功开启极速上网”即可上网。"},
        {"电脑可以使用Olvano网络吗？", "目前OlvanoWiFi网络只面向手机用户，暂还不支持电脑使用。"},
        {"上网费用是多少？", "每个工厂渠道费用不一样，具体的费用可在“上网套餐”中进行查询。"},
        {"密码丢失，如何找回？",
         "1.打开客户端； \n"
         "2.在登录页面点击“忘记密码”； \n"
         "3.在“验证手机号”页面输入手机号和验证码； \n"
         "4.在“设置密码”页面输入新密码； \n"
         "5.用最新的密码登录"},
        {"无法开启极速上网，怎么办？",
         "如多次出现无法开启极速上网的情况，可尝试在设置中的WLAN里面，忽略Olvano-WiFi，然后重新连接。"},
        {"报错误代码406，怎么办？",
         "出现错误代码406的情况，请检查手机设置里面的时区、日期和时间，把时区调整为中国，日期和时间调整为北京"
         "标准时间。"},
        {"如何获取Olvano礼品？",
         "每周Olvano热聊版块均举办活动，凡是参加的用户均可有机会获奖； "
         "每月底，Olvano都会评选“月度活跃用户”，凡是本月表现活跃的前10名用户，均可有机会获奖。"},
        {"如何联系Olvano？",
         QStringLiteral(
             "客服电话：%1 (服务时间：早上9点 至 晚上21:00) \n官方QQ: %2 \nOlvano微信：Kestrum智能wifi")
             .arg(hotLine(), officialQQ())},
    };
    QList<KTUserCenterHelpModelPtr> list;
    // Numbering starts at 2, so the thirteen records get the IDs "2" to "14" in list order;
    // inserting a question shifts the IDs of those after it.
    int id = 2;
    for (const auto& [title, content] : items) {
        // url and isOpenUp keep their defaults, which is what leaves these records closed and
        // without a link line.
        auto record = std::make_shared<KTUserCenterHelpModel>();
        record->ID = QString::number(id++);
        record->title = title;
        record->content = content;
        list.append(record);
    }
    return list;
}
