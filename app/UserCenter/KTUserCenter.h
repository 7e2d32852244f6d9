#pragma once

#include "Common/KTViewController.h"
#include "UserCenter/KTUserCenterInfo.h"
#include "kit/ui/Forward.h"
#include "kit/ui/TableView.h"

#include <QPointer>

// The "me" tab: the signed-in user's avatar, nickname and sex-and-age badge, the line that
// says how long the Internet access lasts (and opens the packages), and the rows that open
// the user's posts, favourites, followed topics, the packages and the financing page (once
// the hotspot reported a paid channel), the settings and the help.
class KTUserCenter : public KTViewController, public kit::TableViewDataSource, public kit::TableViewDelegate {
    Q_OBJECT
public:
    explicit KTUserCenter(QObject* parent = nullptr);
    ~KTUserCenter() override;

    // Whether the package rows show: once the hotspot reported a paid channel.
    static bool showsPackage();

    kit::View* contentViewBG();
    kit::TableView* userTable();
    kit::ImageView* userHeaderView();
    kit::ImageView* iconImageView();
    kit::Label* nicknameLable();
    kit::Button* sexAndAgeButton();
    kit::Button* renewalFeesBtn();
    kit::Button* entryMyInfoButton();
    // The rows the table was last reloaded with.
    const KTUserCenterInfo::Sections& shownRows() const { return m_rows; }
    kit::TableView* tableView() { return userTable(); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void settingUserInfo();
    void getInternetTime();
    void settingExpiresDateWithTime(const QString& time);
    void renewalFeesClick();
    void onClickWithMyInfo();
    void popToRootVC();
    void cl_chrematistics();
    void cl_APPRecommend();

    int numberOfSectionsInTableView(kit::TableView*) override { return int(m_rows.size()); }
    int numberOfRowsInSection(kit::TableView*, int section) override;
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* table,
                                              const kit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    double heightForHeaderInSection(kit::TableView*, int section) override { return section == 0 ? 0 : 20; }
    QWidget* viewForHeaderInSection(kit::TableView*, int section) override;
    void didSelectRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath) override;

private:
    void initUserCenterView();
    void reloadRows();
    void openFinancing();
    void push(kit::ViewController* screen);
    void clickLog(const QString& pageTag);

    QPointer<kit::View> m_contentViewBG;
    QPointer<kit::TableView> m_userTable;
    QPointer<kit::ImageView> m_userHeaderView;
    QPointer<kit::ImageView> m_iconImageView;
    QPointer<kit::Label> m_nicknameLable;
    QPointer<kit::Button> m_sexAndAgeButton;
    QPointer<kit::Button> m_renewalFeesBtn;
    QPointer<kit::Button> m_entryMyInfoButton;
    KTUserCenterInfo::Sections m_rows;
};
