// The profile editor's photo slots, its interest list and its "保存".
#include "Common/KTAccessNetInfo.h"
#include "Common/KTAvatarPicker.h"
#include "Common/KTPhotoSlots.h"
#include "Common/KTReply.h"
#include "Common/KTScreenFeedback.h"
#include "Common/KTUserAccountInterface.h"
#include "Common/KTUtility.h"
#include "Profile/KTEditMyInfoTabelHeaderView.h"
#include "Profile/KTEditMyInfoViewController.h"
#include "Profile/KTFieldEditor.h"
#include "Profile/KTMyInforModel.h"
#include "kit/core/Clock.h"
#include "kit/core/Value.h"
#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

namespace {

constexpr int kCameraDialogTag = 20145;
constexpr int kAlbumDialogTag = 20146;

// How often the interest list is asked again at once after a refusal.
constexpr int kInterestRepeats = 3;

// Delay used twice: between a notice and the new log-in, and between the save notice and leaving
// the screen.
constexpr double kPhotoNoticeSeconds = 1.5;

QJsonArray toJson(const QStringList& list)
{
    QJsonArray array;
    for (const QString& text : list)
        array.append(text);
    return array;
}

// The editor's slots as the shared slot rules see them: "kong" is an empty slot, an
// "http://" address a photo, anything else a slot that offers nothing.
class EditorSlots final : public KTPhotoSlots::Host {
public:
    // Keeps only a reference, so an instance must not outlive the screen. The callers build one
    // per tap or answer, and it lives until that full expression ends, which covers the rules
    // object made from it.
    explicit EditorSlots(KTEditMyInfoViewController& screen) : m_screen(screen) {}
    KTPhotoSlots rules()
    {
        return KTPhotoSlots(*this, {QStringLiteral("拍照"), QStringLiteral("相册"),
                                    QStringLiteral("成为主头像"), QStringLiteral("删除")});
    }

private:
    int photoSlotCount() const override { return int(m_screen.iconArray().size()); }
    KTPhotoSlots::Entry photoSlotEntry(int slot) const override
    {
        // The list can be shorter than four once saveMyInfo has removed the empty entries, so an
        // index from a tap may lie past its end.
        if (slot < 0 || slot >= m_screen.iconArray().size())
            return KTPhotoSlots::Entry::Other;
        const QString& entry = m_screen.iconArray().at(slot);
        if (entry == QLatin1String(KTEditMyInfoViewController::kNull))
            return KTPhotoSlots::Entry::Empty;
        return entry.startsWith(QLatin1String("http://")) ? KTPhotoSlots::Entry::Photo
                                                          : KTPhotoSlots::Entry::Other;
    }
    void takePhoto() override { m_screen.pickImageFromCamera(); }
    // The argument is dropped here and in makeMainPhoto: both work on m_iconButtonIndex, which the
    // tap stored.
    void choosePhotos(int) override { m_screen.LocalPhotoWithViewController(); }
    void removePhoto(int slot) override { m_screen.deleteIconWithButtonIndex(slot); }
    void makeMainPhoto(int) override { m_screen.becomeMainIcon(); }

    KTEditMyInfoViewController& m_screen;
};

}  // namespace

void KTEditMyInfoViewController::showNotice(const QString& text)
{
    KTScreenFeedback::showNotice(backgroundView(), backgroundView()->bounds(), text, 2);
}

void KTEditMyInfoViewController::showNetworkToast()
{
    KTScreenFeedback::showNetworkToast(backgroundView());
}

void KTEditMyInfoViewController::loginAgainAfterNotice(const QString& text)
{
    showNotice(text);
    // The timer hangs on the application object and the tab bar is fetched now, because the screen
    // may be destroyed before the delay ends; the QPointer turns null if the tab bar itself goes.
    QPointer<kit::TabBarController> tabs = tabBarController();
    kit::after(QCoreApplication::instance(), kPhotoNoticeSeconds,
               [tabs] { KTViewController::loginAgainFrom(tabs); });
}

void KTEditMyInfoViewController::refreshSlots()
{
    editMyInfoHeaderView()->refreshAllImageViewsWithIconURLArrayWithIconURLArray(m_iconArray);
}

// ---------------------------------------------------------------------------------------
// Photo slots

KTAvatarPicker* KTEditMyInfoViewController::picker()
{
    if (!m_picker) {
        const auto texts = KTAvatarPicker::Texts::albumAccess(kAlbumDialogTag, kCameraDialogTag);
        KTAvatarPicker::Handlers handlers;
        // The edited picture as the picker gives it, JPEG at half quality.
        handlers.picked = [this](const QImage& photo) {
            // The slot is read when the picture arrives and passed by value, so a tap on another
            // slot during the upload does not redirect the reply.
            uploadPhotoWith(kit::Image(photo).jpegData(0.5), m_iconButtonIndex);
        };
        handlers.notice = [this](const QString& text) { showNotice(text); };
        m_picker = new KTAvatarPicker(this, texts, handlers);
    }
    return m_picker;
}

void KTEditMyInfoViewController::onclickIconButton(kit::Button* sender)
{
    // Tags run upward from kIconButtonTag, so 20158 gives slot 2. The index is stored before the
    // rules run because the sheet's answer and the picker use it later.
    m_iconButtonIndex = sender->tag() - kIconButtonTag;
    EditorSlots(*this).rules().tap(m_iconButtonIndex, this);
}

void KTEditMyInfoViewController::KTActionSheet_clickedButtonAtIndex(KTActionSheet*, int buttonIndex)
{
    EditorSlots(*this).rules().answer(m_iconButtonIndex, buttonIndex);
}

void KTEditMyInfoViewController::becomeMainIcon()
{
    if (m_iconButtonIndex <= 0 || m_iconButtonIndex >= m_iconArray.size())
        return;
    m_isRevesied = true;
    // With a, b, kong, kong and index 1 the list becomes b, a, kong, kong. The first entry counts
    // as the main one: saved() takes the session's avatar from it.
    m_iconArray.swapItemsAt(0, m_iconButtonIndex);
    refreshSlots();
}

void KTEditMyInfoViewController::deleteIconWithButtonIndex(int index)
{
    if (index < 0 || index >= m_iconArray.size())
        return;
    // The helper counts empty slots, so three of four empty means one photo is left, and it may
    // not be removed.
    if (judeHowManyUnNull(m_iconArray) == 3) {
        showNotice(QStringLiteral("请至少保留一张图片"));
        return;
    }
    m_isRevesied = true;
    // The entry is replaced, not removed, so the other photos keep their slots: a, b, c, kong with
    // index 1 becomes a, kong, c, kong.
    m_iconArray[index] = QString::fromLatin1(kNull);
    refreshSlots();
}

void KTEditMyInfoViewController::pickImageFromCamera()
{
    picker()->pickFromCamera();
}

void KTEditMyInfoViewController::LocalPhotoWithViewController()
{
    picker()->pickFromAlbum(this);
}

void KTEditMyInfoViewController::uploadPhotoWith(const QByteArray& data, int index)
{
    auto stop = KTScreenFeedback::startLoading(this, QStringLiteral("正在上传"));
    KTUserAccountInterface::shareKTAppInterface().uploadHeaderWithImageData(
        data,
        [this, stop, index](const QJsonValue& reply) {
            if (!stop())
                return;
            const KTReply answer = KTReply::result(reply);
            if (!answer.isDictionary())
                return;
            if (answer.isSuccess()) {
                // Without an address the slot stays: "(null)" would be sent as a photo.
                const QJsonValue avatar = answer.value(QStringLiteral("avatar"));
                // The index is checked here because a save started during the upload may have
                // shortened the list.
                if (!avatar.isString() || avatar.toString().isEmpty() || index >= m_iconArray.size())
                    return;
                m_isRevesied = true;
                m_iconArray[index] = avatar.toString();
                refreshSlots();
            } else if (answer.hasCode(-2)) {
                loginAgainAfterNotice(answer.message());
            } else {
                // A refusal without a "msg" has nothing to say: no "(null)" box.
                showNotice(answer.messageText());
            }
        },
        [this, stop](const kit::HttpError&) {
            if (stop())
                showNetworkToast();
        },
        this);
}

// ---------------------------------------------------------------------------------------
// Interests

void KTEditMyInfoViewController::getInterestList()
{
    requestInterests(kInterestRepeats);
}

void KTEditMyInfoViewController::requestInterests(int repeatsLeft)
{
    // Runs again for each repeat, so the indicator stays on until a successful answer comes, the
    // repeats run out or the request fails.
    setStatusBarNetworkActivity(true);
    KTUserAccountInterface::shareKTAppInterface().interestListGetWithNumber(
        QStringLiteral("12"),
        [this, repeatsLeft](const QJsonValue& reply) {
            const KTReply answer = KTReply::result(reply);
            if (!answer.isSuccess()) {
                // Starting with 3 repeats, refusals count down 3, 2, 1, 0, which makes four
                // requests at most, one after another without a pause.
                if (repeatsLeft > 0)
                    requestInterests(repeatsLeft - 1);
                else
                    setStatusBarNetworkActivity(false);
                return;
            }
            setStatusBarNetworkActivity(false);
            const QJsonValue interests = answer.value(QStringLiteral("interests"));
            // A success without a list leaves both the footer and the stored copy as they were.
            if (!interests.isArray())
                return;
            QStringList batch;
            for (const QJsonValue& name : interests.toArray())
                batch.append(kit::describe(name));
            tableViewFootView()->setInterestsArray(batch);
            // Stored as the raw JSON array, not the text batch: the failure branch and
            // initSubViwes read it back under the same key.
            KTUtility::setUserDefaults(interests, QString::fromLatin1(kUserInterests));
        },
        [this](const kit::HttpError&) {
            setStatusBarNetworkActivity(false);
            showNetworkToast();
            // A transport failure is not repeated; the last stored list stands in, and with
            // nothing stored the footer gets an empty list.
            QStringList stored;
            for (const QJsonValue& name :
                 KTUtility::getUserDefaults(QString::fromLatin1(kUserInterests)).toArray())
                stored.append(kit::describe(name));
            tableViewFootView()->setInterestsArray(stored);
        },
        this);
}

void KTEditMyInfoViewController::backCellMyInterestsArrayWith(const QStringList& myInterests)
{
    m_isRevesied = true;
    // Unlike the photos, interests go straight into the shared record, which is why leaving
    // without saving must put m_oldInterestArray back.
    m_myInfoModel->interests = myInterests;
    // Set again so that the table takes the footer's new height.
    editMyInfoTableView()->setTableFooterView(tableViewFootView());
}

// ---------------------------------------------------------------------------------------
// Saving

void KTEditMyInfoViewController::saveMyInfo()
{
    // With no photo or interest change there is nothing to send, but the record is still handed
    // back, since the field rows may have changed it.
    if (!m_isRevesied) {
        if (m_myInfoBlcok)
            m_myInfoBlcok(m_myInfoModel);
        pop();
        return;
    }
    auto stop = KTScreenFeedback::startLoading(this, QStringLiteral("正在上传"));
    // The full slot list is kept for a failed save. From a, kong, b, kong the request carries a,
    // b; putting the copy back returns b to slot 2.
    const QStringList slotEntries = m_iconArray;
    m_iconArray.removeAll(QString::fromLatin1(kNull));
    const QStringList photos = m_iconArray;
    // Copied now so that saved() caches what was sent, even if the user picks other interests
    // while the request runs.
    const QStringList interests = m_myInfoModel->interests;
    KTUserAccountInterface::shareKTAppInterface().modifyUserInfoWithDic(
        QJsonObject{{QStringLiteral("avatars"), toJson(photos)},
                    {QStringLiteral("interests"), toJson(interests)}},
        [this, stop, slotEntries, photos, interests](const QJsonValue& reply) {
            if (!stop())
                return;
            const KTReply answer = KTReply::result(reply);
            if (answer.isSuccess()) {
                saved(photos, interests);
                return;
            }
            m_iconArray = slotEntries;
            if (answer.hasCode(-2))
                loginAgainAfterNotice(answer.message());
            else if (answer.isDictionary())
                showNotice(answer.messageText());
        },
        [this, stop, slotEntries](const kit::HttpError&) {
            // Restored before stop() is asked, so the slots come back whatever it returns.
            m_iconArray = slotEntries;
            if (stop())
                showNetworkToast();
        },
        this);
}

void KTEditMyInfoViewController::saved(const QStringList& savedPhotos, const QStringList& sentInterests)
{
    KTMyInforModel& record = *m_myInfoModel;
    auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
    m_isRevesied = false;
    if (!savedPhotos.isEmpty())
        session.setAvatar(savedPhotos.first());
    // Must come before the score is set, because setting it overwrites the completeness read here.
    // The old lists are the ones setMyInfoModel kept, so the score is worked out from the state
    // before and after the edit.
    const qint64 score = scoreAfterSave(kit::intValue(record.integrities), m_oldInterestArray,
                                        record.interests, m_oldIconsArray, savedPhotos);
    setPercentLabelBackgroundColorAndTextWith(score);
    // A birthday read from a missing key or a JSON null is none: it clears the session's.
    const bool noBirthday =
        record.birthday == QLatin1String("(null)") || record.birthday == QLatin1String("<null>");
    session.setBirthday(noBirthday ? QString() : record.birthday);
    record.setAvatars(savedPhotos);
    const QString username = session.username();
    if (!username.isEmpty()) {
        // Read, changed and written back whole so that the other keys of the cached profile
        // survive; with no cached profile a new object is made.
        QJsonObject cached = KTUtility::getUserDefaults(username).toObject();
        if (!savedPhotos.isEmpty())
            cached.insert(QStringLiteral("avatars"), toJson(savedPhotos));
        cached.insert(QStringLiteral("interests"), toJson(sentInterests));
        cached.insert(QStringLiteral("integrities"), QString::number(score));
        KTUtility::setUserDefaults(cached, username);
    }
    // Called only now, when the record already holds the saved photos and the new score.
    if (m_myInfoBlcok)
        m_myInfoBlcok(m_myInfoModel);
    showNotice(QStringLiteral("修改成功"));
    QPointer<KTEditMyInfoViewController> self(this);
    kit::after(this, kPhotoNoticeSeconds, [self] {
        if (self)
            self->pop();
    });
}
