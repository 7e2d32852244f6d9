/*
 * Translates numeric codes from three servers into the Chinese texts shown to the user. Each
 * public function owns a constant hash, built on its first call, and hands it with the code to
 * textFor(), which does the lookup. The tables must stay apart because the same number can mean
 * different things: -1000 is an invalid phone number to the account server and a missing channel
 * to the order server. Success codes are listed too, so a text that is not null does not mean
 * failure.
 */
#include "Common/KTStatusTexts.h"

#include <QHash>

namespace {

// Searches once and tells a listed code from an unlisted one by the iterator, so a caller can test
// isNull() and fall back to a text of its own.
QString textFor(const QHash<qint64, QString>& table, qint64 code)
{
    const auto it = table.constFind(code);
    return it == table.constEnd() ? QString() : *it;
}

}  // namespace

namespace KTStatusTexts {

QString accountSystemHttpType(qint64 code)
{
    // Some texts hold a line break that is part of what is shown, so a label needs room for two
    // lines. The codes here are 0 or negative; a positive one finds nothing.
    static const QHash<qint64, QString> table{
        {0, QStringLiteral("成功")},
        {-1, QStringLiteral("缺少必需的参数")},
        {-2, QStringLiteral("token无效,请重新登录。您将在重新登录后继续使用网络!")},
        {-3, QStringLiteral("账号/手机号码不存在")},
        {-4, QStringLiteral("密码不正确")},
        {-5, QStringLiteral("密码不符合要求")},
        {-6, QStringLiteral("切换终端登录太过频繁\n请于5分钟后再试")},
        {-7, QStringLiteral("用户被封禁")},
        {-8, QStringLiteral("无法识别的应用\n(client_id无效)")},
        {-20, QStringLiteral("昵称不符合要求")},
        {-21, QStringLiteral("昵称被使用")},
        {-22, QStringLiteral("您不能使用这样的昵称")},
        {-30, QStringLiteral("日期格式不正确")},
        {-31, QStringLiteral("无效的日期")},
        {-40, QStringLiteral("无法识别的现居地")},
        {-41, QStringLiteral("无法识别的故乡地")},
        {-50, QStringLiteral("接收图片失败")},
        {-51, QStringLiteral("不支持的图片格式")},
        {-52, QStringLiteral("图片过大")},
        {-100, QStringLiteral("失败")},
        {-101, QStringLiteral("无法识别的请求类型")},
        {-200, QStringLiteral("App 版本过低")},
        {-1000, QStringLiteral("无效的手机号码")},
        {-1001, QStringLiteral("手机号码被使用")},
        {-1002, QStringLiteral("手机号码未验证")},
        {-1010, QStringLiteral("该手机号码1分钟内\n只能获取1条短信")},
        {-1011, QStringLiteral("该手机号码1小时内\n最多获取5条短信")},
        {-1012, QStringLiteral("获取验证码过于频繁\n请稍后再试")},
        {-1020, QStringLiteral("验证码过期\n请重新验证")},
        {-1021, QStringLiteral("验证码有误")},
        {-1022, QStringLiteral("验证码已错误5次\n请重新获取验证码")},
        {-1023, QStringLiteral("验证码已使用\n请重新获取验证码")},
        {-2000, QStringLiteral("无效的渠道\n不存在的渠道")},
        {-2001, QStringLiteral("渠道与设备不匹配")},
        {-2002, QStringLiteral("没有订制该渠道下的任何套餐")},
        {-2003, QStringLiteral("已订制的套餐过期")},
    };
    return textFor(table, code);
}

QString appInterfaceHttpStatus(qint64 status)
{
    // The numbers look like HTTP statuses but carry the server's own meanings: 404 says that the
    // package was not found, and 412 that a log-in on another device forced this one off. Success
    // is 200 here, not 0.
    static const QHash<qint64, QString> table{
        {200, QStringLiteral("正常")},
        {400, QStringLiteral("未知错误")},
        {401, QStringLiteral("缺少必需的参数")},
        {402, QStringLiteral("参数解码不匹配")},
        {403, QStringLiteral("参数解码失败")},
        {404, QStringLiteral("没有找到该套餐")},
        {405, QStringLiteral("签名非法")},
        {406, QStringLiteral("请求已过期")},
        {411, QStringLiteral("时间到期")},
        {412, QStringLiteral("其他设备登录\n强制下线")},
        {413, QStringLiteral("密码被修改\n请重新登录")},
        {414, QStringLiteral("其他异常\n请重新登录")},
        {415, QStringLiteral("用户异常\n请重新登录")},
        {416, QStringLiteral("请重新一键上网")},
        {500, QStringLiteral("接口出错")},
        {501, QStringLiteral("CGI返回异常")},
        {502, QStringLiteral("CGI请求失败")},
    };
    return textFor(table, status);
}

QString indentHttpType(qint64 code)
{
    // Codes shared with the account table can differ in sense: -3 is an invalid phone number here
    // and an unknown account there, -5 a number already registered here and a password that breaks
    // the rules there.
    static const QHash<qint64, QString> table{
        {0, QStringLiteral("成功")},
        {-1, QStringLiteral("缺少参数")},
        {-2, QStringLiteral("当前token失效，请重新登录")},
        {-3, QStringLiteral("手机号码无效")},
        {-4, QStringLiteral("手机号码未注册")},
        {-5, QStringLiteral("手机号码已注册")},
        {-6, QStringLiteral("代充值的用户被Olvano管理员封禁")},
        {-7, QStringLiteral("暂时无法为他人充值")},
        {-100, QStringLiteral("请求失败")},
        {-101, QStringLiteral("请求超时")},
        {-500, QStringLiteral("请求用户中心超时")},
        {-501, QStringLiteral("请求支付系统超时")},
        {-502, QStringLiteral("请求管理平台超时")},
        {-1000, QStringLiteral("渠道不存在")},
        {-3000, QStringLiteral("商品不存在")},
        {-3001, QStringLiteral("无法识别的商品类型")},
        {-3002, QStringLiteral("商品发生变化，请重新下单")},
        {-3003, QStringLiteral("商品已下架")},
        {-4000, QStringLiteral("订单不存在")},
        {-4001, QStringLiteral("订单已经关闭")},
        {-4002, QStringLiteral("生成订单失败，请重新下单")},
        {-4003, QStringLiteral("订单已经支付")},
        {-4004, QStringLiteral("用户没有该订单")},
        {-4005, QStringLiteral("请先支付订单后再下单")},
        {-4006, QStringLiteral("用户已经订购过该套餐，不能重复订购")},
    };
    return textFor(table, code);
}

}  // namespace KTStatusTexts
