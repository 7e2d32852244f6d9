#pragma once

#include "Common/KTDatePickView.h"
#include "Common/KTViewController.h"
#include "UserLogin/KTProfileSaving.h"
#include "UserLogin/KTSexChoice.h"
#include "kit/ui/Forward.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextField.h"

#include <QPointer>

class KTAnimationView;
class KTAvatarPicker;

// The first profile form, filled before a new or incomplete account enters the application:
// avatar (uploaded on its own once picked and cropped), nickname, sex and birthday, all
// required. "完成" saves them in one profile edit (KTProfileSaving); the photo comes
// through the shared avatar picker, the sex row is KTSexChoice and the nickname's length
// KTNicknameLimit's. Leaving the form in any other way logs
// the user out (the access token becomes "0"); the photo picker does not count as leaving.
class KTEditMyInfo : public KTViewController,
                     public kit::TextFieldDelegate,
                     public kit::ScrollViewDelegate,
                     public KTDatePickViewDelegate {
    Q_OBJECT
public:
    static constexpr int kManTag = KTSexChoice::kManTag;
    static constexpr int kWomanTag = KTSexChoice::kWomanTag;

    explicit KTEditMyInfo(QObject* parent = nullptr);
    ~KTEditMyInfo() override;

    bool isNewUserRegister() const { return m_isNewUserRegister; }
    void setIsNewUserRegister(bool value) { m_isNewUserRegister = value; }
    QString selectSex() const { return m_selectSex; }
    void setSelectSex(const QString& value) { m_selectSex = value; }
    bool isAccessTokenChanged() const { return m_isAccessTokenChanged; }
    void setIsAccessTokenChanged(bool value) { m_isAccessTokenChanged = value; }
    bool isSelectedBirthday() const { return m_isSelectedBirthday; }
    void setIsSelectedBirthday(bool value) { m_isSelectedBirthday = value; }

    kit::ScrollView* backGroundView();
    kit::ImageView* headBGView();
    kit::ImageView* headImage();
    kit::Label* headImageModify();
    kit::Button* modifyHead();
    kit::TextField* nickName();
    kit::View* nickNameLine();
    kit::View* manOrWoman();
    kit::View* manOrWomanLine();
    kit::View* birthday();
    kit::View* birthdayLine();
    kit::Button* sexButton(int tag) const;
    kit::Button* dateButton() const;

    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;
    void setNavigationBar();
    void initSubViews();
    void onClickLeftButtonItem();

    void onClickComplete();
    void textFieldDidBeginEditing(kit::TextField* field) override;
    bool textFieldShouldReturn(kit::TextField* field) override;

    void onCLickManOrWoman(const QString& sex);
    void onClickBirthday(kit::Button* button);
    void KTDatePickView_dateString(KTDatePickView* datePickView, const QString& dateString) override;
    void KTDatePickViewDisAppear(KTDatePickView* datePickView) override;

    // The avatar's sheet and pickers are the shared avatar picker's.
    void onClickModifyHeadImage();
    void uploadHeaderImage(const QImage& image);

    void onClickRightButtonItem();

private:
    kit::Label* rowLabel(const QString& text);
    KTAvatarPicker* avatarPicker();
    // Takes the loading view away whatever the answer, then runs the screen's part.
    KTProfileSaving::Outcome outcome(std::function<void()> done, std::function<void(const QString&)> refused);
    void notice(const QString& text, int kind, bool visibleArea, std::function<void()> then = {});
    void scrollTo(double y);

    bool m_isNewUserRegister = false;
    QString m_selectSex;
    bool m_isAccessTokenChanged = false;
    bool m_isSelectedBirthday = false;

    QPointer<kit::ScrollView> m_backGroundView;
    QPointer<kit::ImageView> m_headBGView;
    QPointer<kit::ImageView> m_headImage;
    QPointer<kit::Label> m_headImageModify;
    QPointer<kit::Button> m_modifyHead;
    QPointer<kit::TextField> m_nickName;
    QPointer<kit::View> m_nickNameLine;
    QPointer<KTSexChoice> m_manOrWoman;
    QPointer<kit::View> m_manOrWomanLine;
    QPointer<kit::View> m_birthday;
    QPointer<kit::View> m_birthdayLine;
    QPointer<KTAnimationView> m_loading;
    QPointer<KTAvatarPicker> m_avatarPicker;
    KTProfileSaving* m_saving;
};
