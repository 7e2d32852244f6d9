#pragma once

#include "Common/KTActionSheet.h"
#include "Common/KTAlertView.h"
#include "Common/KTViewController.h"
#include "Profile/KTMyInfoInterestsView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/View.h"

#include <QImage>
#include <QJsonValue>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class KTAvatarPicker;
class KTEditMyInfoTabelHeaderView;
class KTMyInforModel;
namespace kit {
class Button;
}

// The own profile's editor ("编辑信息"): four photo slots, the completeness badge, eight
// field rows (each opens its field editor, which saves the field at once) and the
// interests. Photo and interest changes stay on the screen until "保存" sends them in one
// profile edit. The record is the personal page's own, changed in place and handed back.
class KTEditMyInfoViewController : public KTViewController,
                                   public kit::TableViewDataSource,
                                   public kit::TableViewDelegate,
                                   public KTActionSheetDelegate,
                                   public KTAlertViewDelegate,
                                   public KTMyInfoInterestsViewDelegate {
    Q_OBJECT
public:
    using MyInfoBlock = std::function<void(const std::shared_ptr<KTMyInforModel>& record)>;

    static constexpr int kIconButtonTag = 20156;
    static constexpr int kKTAlertViewTag = 20140;
    static constexpr int kCameraDialogTag = 20145;
    static constexpr int kAlbumDialogTag = 20146;
    static constexpr auto kNull = "kong";
    static constexpr auto kUserInterests = "kUserInterests";
    // How often the interest list is asked again at once after a refusal.
    static constexpr int kInterestRepeats = 3;
    static const QStringList& builtInInterests();

    // --- rules, apart from the widgets ---
    // The slot list: the photos filled up with "kong" to four (more than four stay whole).
    static QStringList slotList(const QStringList& avatars);
    // The sheet's rows, top to bottom, for a slot's entry; none for an entry that is
    // neither "kong" nor an "http://" address.
    static QStringList sheetTitles(const QString& entry, int slot);
    // How many slots hold "kong".
    static int judeHowManyUnNull(const QStringList& slotEntries);
    // Whether a field's old value counts as not filled in (missing, null or empty; for the
    // two places also the blank an unknown id reads as).
    static bool isUnfilled(const QString& value, bool place);
    // The score after a successful save: interests removed or added, photos added to a
    // profile that had none.
    static qint64 scoreAfterSave(qint64 score, const QStringList& oldInterests, const QStringList& interests,
                                 const QStringList& oldPhotos, const QStringList& savedPhotos);

    explicit KTEditMyInfoViewController(QObject* parent = nullptr);
    ~KTEditMyInfoViewController() override;
    QString className() const override { return QStringLiteral("KTEditMyInfoViewController"); }

    // --- entry ---
    const std::shared_ptr<KTMyInforModel>& myInfoModel() const { return m_myInfoModel; }
    void setMyInfoModel(const std::shared_ptr<KTMyInforModel>& model);
    void setMyInfoBlcok(MyInfoBlock block) { m_myInfoBlcok = std::move(block); }

    // --- state ---
    const QStringList& iconArray() const { return m_iconArray; }
    const QStringList& oldIconsArray() const { return m_oldIconsArray; }
    const QStringList& oldInterestArray() const { return m_oldInterestArray; }
    int iconButtonIndex() const { return m_iconButtonIndex; }
    bool isRevesied() const { return m_isRevesied; }
    const QStringList& cellTextLabelArray() const { return m_cellTextLabelArray; }

    // --- views ---
    void viewDidLoad() override;
    kit::View* backgroundView();
    kit::TableView* editMyInfoTableView();
    KTEditMyInfoTabelHeaderView* editMyInfoHeaderView();
    KTMyInfoInterestsView* tableViewFootView();
    kit::View* baseInfoBackgroundView();
    kit::Label* baseInfoLabel();
    kit::Label* percentLabel();
    // Shows the score on the badge and keeps it as the record's completeness.
    void setPercentLabelBackgroundColorAndTextWith(qint64 score);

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

    // --- the rows ---
    int numberOfRowsInSection(kit::TableView*, int) override { return int(m_cellTextLabelArray.size()); }
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* tableView,
                                              const kit::IndexPath& indexPath) override;
    double heightForHeaderInSection(kit::TableView*, int) override { return 40; }
    QWidget* viewForHeaderInSection(kit::TableView*, int) override { return baseInfoBackgroundView(); }
    void didSelectRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath) override;
    // The value a row shows for the record.
    static QString rowValue(const KTMyInforModel& record, int row);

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
    // A field editor saved `value` for `row`: the record, the score and the cache follow,
    // and the badge and the row when the screen is still there.
    static void fieldEdited(const std::shared_ptr<KTMyInforModel>& record,
                            const QPointer<KTEditMyInfoViewController>& screen, int row,
                            const QString& value);
    KTAvatarPicker* picker();

    std::shared_ptr<KTMyInforModel> m_myInfoModel;
    MyInfoBlock m_myInfoBlcok;
    QStringList m_iconArray;
    QStringList m_oldIconsArray;
    QStringList m_oldInterestArray;
    int m_iconButtonIndex = 0;
    bool m_isRevesied = false;
    QStringList m_cellTextLabelArray;
    QPointer<kit::View> m_backgroundView;
    QPointer<kit::TableView> m_editMyInfoTableView;
    QPointer<KTEditMyInfoTabelHeaderView> m_editMyInfoHeaderView;
    QPointer<KTMyInfoInterestsView> m_tableViewFootView;
    QPointer<kit::View> m_baseInfoBackgroundView;
    QPointer<kit::Label> m_baseInfoLabel;
    QPointer<kit::Label> m_percentLabel;
    KTAvatarPicker* m_picker = nullptr;
};
