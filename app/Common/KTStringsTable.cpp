/*
 * Hands the localisation layer one table that maps short keys to the Chinese texts shown to the
 * user. The code that shows a text asks for its key, so the wording can change here without
 * touching the screens.
 */
#include "Common/KTStringsTable.h"

#include "kit/core/Localization.h"

// The keys are matched as they are spelt, so renaming one here means renaming it wherever it is
// looked up.
void KTInstallStringsTable()
{
    // The call states keep similar outcomes apart: "call.connectFailed" is a connection that
    // failed and "call.failed" the call itself, while "call.speak" has variants for a direct and a
    // relayed link. The "call.video" texts end in a colon, as labels for a value shown after them.
    kit::Localization::setTable({}, {
        {"ok", QStringLiteral("确定")},
        {"error", QStringLiteral("错误")},
        {"searchResults", QStringLiteral("搜索结果")},
        {"network.disconnection", QStringLiteral("网络连接已断开")},
        {"message.beginReceiveOffine", QStringLiteral("开始接收离线消息")},
        {"message.endReceiveOffine", QStringLiteral("离线消息接收完毕")},
        // The call screen: its states, buttons, records and hints.
        {"call.waiting", QStringLiteral("邀请你通话...")},
        {"call.connecting", QStringLiteral("正在连接...")},
        {"call.connectFailed", QStringLiteral("连接失败")},
        {"call.suspended", QStringLiteral("通话已结束")},
        {"call.speak", QStringLiteral("通话中")},
        {"call.speak.direct", QStringLiteral("通话中(直连)")},
        {"call.speak.relay", QStringLiteral("通话中(中转)")},
        {"call.failed", QStringLiteral("通话失败")},
        {"call.over", QStringLiteral("通话结束")},
        {"call.cancel", QStringLiteral("已取消")},
        {"call.rejected", QStringLiteral("已拒绝")},
        {"call.in", QStringLiteral("对方正在通话中")},
        {"call.init", QStringLiteral("正在接通...")},
        {"call.dealloc", QStringLiteral("正在挂断...")},
        {"call.silence", QStringLiteral("静音")},
        {"call.speaker", QStringLiteral("免提")},
        {"call.reject", QStringLiteral("拒绝")},
        {"call.answer", QStringLiteral("接听")},
        {"call.hangup", QStringLiteral("挂断")},
        {"call.videoSize", QStringLiteral("分辨率:")},
        {"call.videoTimedelay", QStringLiteral("延迟:")},
        {"call.videoFramerate", QStringLiteral("帧率:")},
        {"call.videoLostcnt", QStringLiteral("丢包:")},
        {"call.videoLocalBitrate", QStringLiteral("本地码率:")},
        {"call.videoRemoteBitrate", QStringLiteral("对方码率:")},
        {"setting.cameraNoAuthority", QStringLiteral("无法使用相机")},
        {"setting.cameraAuthority", QStringLiteral("请在系统设置中允许本应用使用相机")},
        // The device services' errors.
        {"error.initRecorderFail", QStringLiteral("无法开始录音")},
        {"error.initPlayerFail", QStringLiteral("无法播放")},
        {"error.palyFail", QStringLiteral("播放失败")},
        {"error.notFound", QStringLiteral("找不到文件")},
        {"error.recordStoping", QStringLiteral("正在结束录音")},
        {"error.recordNotBegin", QStringLiteral("录音尚未开始")},
        {"error.recordTooShort", QStringLiteral("录音时间太短")},
    });
}
