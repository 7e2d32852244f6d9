#pragma once

#include "Common/KTActionSheet.h"
#include "Common/KTAlertView.h"
#include "Common/KTViewController.h"
#include "Profile/KTBaseInfoHeaderView.h"
#include "Profile/KTMyInfoInterestsView.h"
#include "Profile/KTProfileFieldRows.h"
#include "kit/ui/Forward.h"

#include <QImage>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class KTAvatarPicker;
class KTEditMyInfoTabelHeaderView;
class KTMyInforModel;
// The own profile's editor ("编辑信息"): four photo slots, the field rows with the completeness
// badge (KTProfileFieldRows: each field is saved on its own screen) and the interests. Photo
// and interest changes stay on the screen until "保存" sends them in one profile edit. The
// record is the personal page's own, changed in place and handed back.
class KTEditMyInfoViewController : public KTViewController,
                                   public KTActionSheetDelegate,
                                   public KTAlertViewDelegate,
                                   public KTMyInfoInterestsViewDelegate {
    Q_OBJECT
public:
    using MyInfoBlock = std::function<void(const std::shared_ptr<KTMyInforModel>& record)>;

    static constexpr int kIconButtonTag = 20156;
    static constexpr int kKTAlertViewTag = 20140;
    static constexpr auto kNull = "kong";
    static constexpr auto kUserInterests = "kUserInterests";

    // --- rules, apart from the widgets ---
    // The slot list: the photos filled up with "kong" to four (more than four stay whole).
    static QStringList slotList(const QStringList& avatars);
    // How many slots hold "kong".
    static int judeHowManyUnNull(const QStringList& slotEntries);
    static constexpr auto scoreAfterSave = &KTProfileFieldRows::scoreAfterSave;

    explicit KTEditMyInfoViewController(QObject* parent = nullptr);
    ~KTEditMyInfoViewController() override;

    // --- entry ---
    const std::shared_ptr<KTMyInforModel>& myInfoModel() const { return m_myInfoModel; }
    void setMyInfoModel(const std::shared_ptr<KTMyInforModel>& model);
    void setMyInfoBlcok(MyInfoBlock block) { m_myInfoBlcok = std::move(block); }

    // --- state ---
    const QStringList& iconArray() const { return m_iconArray; }
    const QStringList& oldIconsArray() const { return m_oldIconsArray; }
    int iconButtonIndex() const { return m_iconButtonIndex; }
    bool isRevesied() const { return m_isRevesied; }
    KTProfileFieldRows* fieldRows() const { return m_fieldRows; }

    // --- views ---
    void viewDidLoad() override;
    kit::View* backgroundView();
    kit::TableView* editMyInfoTableView();
    KTEditMyInfoTabelHeaderView* editMyInfoHeaderView();
    KTMyInfoInterestsView* tableViewFootView();
    // Shows the score on the badge and keeps it as the record's completeness.
    void setPercentLabelBackgroundColorAndTextWith(qint64 score) { m_fieldRows->setScore(score); }

    // --- photo slots ---
    void onclickIconButton(kit::Button* sender);
    void becomeMainIcon();
    void deleteIconWithButtonIndex(int index);
    void pickImageFromCamera();
    void LocalPhotoWithViewController();
    void uploadPhotoWith(const QByteArray& data, int index);
    void KTActionSheet_clickedButtonAtIndex(KTActionSheet* actionSheet, int buttonIndex) override;

    // --- interests ---
    void getInterestList();
    void backCellMyInterestsArrayWith(const QStringList& myInterests) override;

    // --- saving and leaving ---
    void saveMyInfo();
    void onClickLeftButtonItem();
    void KTAlertView_withButtonIndex(KTAlertView* alertView, int buttonIndex) override;

private:
    void initSubViwes();
    void setNavigationBarItem();
    void refreshSlots();
    void requestInterests(int repeatsLeft);
    void showNotice(const QString& text);
    void showNetworkToast();
    // The forced new log-in 1.5 s after the box, also when the screen has gone meanwhile.
    void loginAgainAfterNotice(const QString& text);
    void pop();
    void saved(const QStringList& savedPhotos, const QStringList& sentInterests);
    KTAvatarPicker* picker();

    std::shared_ptr<KTMyInforModel> m_myInfoModel;
    MyInfoBlock m_myInfoBlcok;
    QStringList m_iconArray;
    QStringList m_oldIconsArray;
    QStringList m_oldInterestArray;
    int m_iconButtonIndex = 0;
    bool m_isRevesied = false;
    KTProfileFieldRows* m_fieldRows;
    QPointer<kit::View> m_backgroundView;
    QPointer<kit::TableView> m_editMyInfoTableView;
    QPointer<KTEditMyInfoTabelHeaderView> m_editMyInfoHeaderView;
    QPointer<KTMyInfoInterestsView> m_tableViewFootView;
    KTAvatarPicker* m_picker = nullptr;
};
