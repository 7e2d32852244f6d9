// The profile editor from the account stand-in: the editor with three photos and an empty
// slot, the badge, the eight rows and the interests with an offered batch; a slot's sheet;
// the discard dialog; and each field editor (nickname with its hint, company, signature
// with its placeholder, QQ, sex with "女" checked, birthday on 17 May 1990, home town with
// 深圳市 checked under 广东省).
#include "Pages.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTCityToID.h"
#include "Common/KTNavigationController.h"
#include "Common/KTUserAccountInterface.h"
#include "Common/KTUtility.h"
#include "UserCenter/KTBirthday.h"
#include "UserCenter/KTEditMyInfoTabelHeaderView.h"
#include "UserCenter/KTEditMyInfoViewController.h"
#include "UserCenter/KTHometown.h"
#include "UserCenter/KTMyInforModel.h"
#include "UserCenter/KTNickname.h"
#include "UserCenter/KTQQNumber.h"
#include "UserCenter/KTSex.h"
#include "UserCenter/KTSign.h"
#include "kit/core/Clock.h"
#include "kit/core/Settings.h"
#include "kit/net/HttpClient.h"
#include "kit/ui/Button.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "kit/ui/Window.h"
#include "support/AppFixture.h"
#include "support/StandinCertificates.h"
#include "support/StandinServer.h"
#include "support/fixtures/BoardFixtures.h"
#include "support/fixtures/ProfileFixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace gallery {

namespace {

namespace fx = kt::test::fixtures;

enum class Shot { Editor, SlotSheet, Discard, Nickname, Company, Sign, QQ, Sex, Birthday, Hometown };

void waitFor(kit::VirtualClock& clock, int milliseconds)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        clock.advance(0);
    }
    settle(clock, 4);
}

kit::ViewController* fieldEditor(Shot shot, const KTMyInforModel& record)
{
    switch (shot) {
        case Shot::Nickname:
        case Shot::Company: {
            auto* editor = new KTNickname;
            editor->setIsEditeCompany(shot == Shot::Company);
            editor->setNickName(shot == Shot::Company ? record.company : record.nickname);
            return editor;
        }
        case Shot::Sign: {
            auto* editor = new KTSign;
            editor->setSign(QString());
            return editor;
        }
        case Shot::QQ: {
            auto* editor = new KTQQNumber;
            editor->setQqNumber(record.QQ);
            return editor;
        }
        case Shot::Sex: {
            auto* editor = new KTSex;
            editor->setSex(QStringLiteral("2"));
            return editor;
        }
        case Shot::Birthday: {
            auto* editor = new KTBirthday;
            editor->setBirthday(QStringLiteral("1990-05-17"));
            return editor;
        }
        case Shot::Hometown:
            return new KTHometown;
        default:
            return nullptr;
    }
}

QImage editorScreen(kit::VirtualClock& clock, Shot shot)
{
    kt::test::AppFixture fixture;
    KTAccessNetInfo::resetShared();
    KTAccessNetInfo::shareKTAccessNetInfo().loadSecrets();
    settle(clock, 2);
    auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
    session.setAccess_token(QStringLiteral("demo-token-0123456789"));
    session.setUuid(QStringLiteral("me"));
    session.setUsername(QStringLiteral("13800138000"));

    const auto& certificates = kt::test::TestCertificates::shared();
    kit::HttpClient::setExtraCaCertificates({certificates.ca()});
    kt::test::StandinServer account;
    kt::test::StandinServer pictures;
    if (!account.listenTls(certificates) || !pictures.listen())
        return {};
    fx::installBoardPictures(pictures);
    auto data = std::make_shared<fx::ProfileData>();
    data->mediaBase = pictures.url(QStringLiteral("/")).toString();
    fx::installProfileFixtures(account, data);
    kit::Settings::override("kKTAppPassportQuorin", account.url("/").toString());
    KTShared<KTUserAccountInterface>::reset();
    auto record = KTMyInforModel::detailWithNSDictionary(fx::ownProfileReply(data->mediaBase));

    QImage image;
    {
        kit::Window window;
        auto* nav = new KTNavigationController(new kit::ViewController);
        auto* tabs = new kit::TabBarController;
        tabs->setViewControllers({nav});
        window.setRootViewController(tabs);
        window.makeKeyAndVisible();
        settle(clock, 2);
        if (kit::ViewController* editor = fieldEditor(shot, *record)) {
            nav->pushViewController(editor, false);
            settle(clock, 4);
            if (auto* sign = qobject_cast<KTSign*>(editor)) {
                // Typing a character and deleting it shows the placeholder.
                sign->signTextView()->setText(QStringLiteral("a"));
                sign->signTextView()->setText(QString());
                sign->textViewEditChanged();
            } else if (auto* hometown = qobject_cast<KTHometown*>(editor)) {
                const int guangdong = int(KTCityToID::privinceArray().indexOf(QStringLiteral("广东省")));
                hometown->didSelectRowAtIndexPath(hometown->provinceTable(), {0, guangdong});
                const int shenzhen = int(hometown->cityOfProvinceArray().indexOf(QStringLiteral("深圳市")));
                hometown->didSelectRowAtIndexPath(hometown->cityTable(), {0, shenzhen});
            }
            settle(clock, 8);
        } else {
            auto* screen = new KTEditMyInfoViewController;
            screen->setMyInfoModel(record);
            nav->pushViewController(screen, false);
            // The photos and the offered batch come over loopback.
            waitFor(clock, 1500);
            if (shot == Shot::SlotSheet)
                screen->editMyInfoHeaderView()->iconButton1()->sendActionsForControlEvents(
                    kit::ControlEventTouchUpInside);
            else if (shot == Shot::Discard) {
                screen->backCellMyInterestsArrayWith({QStringLiteral("旅行"), QStringLiteral("摄影")});
                screen->onClickLeftButtonItem();
            }
            settle(clock, 8);
        }
        image = renderWindow(window);
    }
    KTShared<KTUserAccountInterface>::reset();
    KTUtility::removeObjectForKey(QStringLiteral("13800138000"));
    KTUtility::removeObjectForKey(QString::fromLatin1(KTEditMyInfoViewController::kUserInterests));
    KTAccessNetInfo::resetShared();
    return image;
}

const PageRegistrar registrar([] {
    auto page = [](const char* name, Shot shot) {
        return Page{QString::fromLatin1(name),
                    [shot](kit::VirtualClock& clock) { return editorScreen(clock, shot); }};
    };
    return QList<Page>{
        page("profile-editor", Shot::Editor),
        page("profile-editor-slot-sheet", Shot::SlotSheet),
        page("profile-editor-discard-dialog", Shot::Discard),
        page("profile-editor-nickname", Shot::Nickname),
        page("profile-editor-company", Shot::Company),
        page("profile-editor-signature", Shot::Sign),
        page("profile-editor-qq", Shot::QQ),
        page("profile-editor-sex", Shot::Sex),
        page("profile-editor-birthday", Shot::Birthday),
        page("profile-editor-home-town", Shot::Hometown),
    };
});

}  // namespace

}  // namespace gallery
