#pragma once

#include "Common/KTViewController.h"
#include "kit/ui/Forward.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextView.h"

#include <QPointer>
#include <QStringList>
#include <memory>

namespace kit {
struct Notification;
}  // namespace kit

// Height of a reason row, of the typed-reason row and of the block row.
inline constexpr double kKTReportCellHeight = 45;

// Reporting a post, a comment or a user: one of six fixed reasons or a typed one of at
// most 20 characters; a user report can block the user too. Openers set the inputs and
// push it with the tab bar hidden: for a post or comment setReportMessageType("post" or
// "comment") and setReportID(id); for a user setReportType(1) first, then setUserID(id).
class KTMessageReport : public KTViewController,
                        public kit::TableViewDataSource,
                        public kit::TableViewDelegate,
                        public kit::TextViewDelegate {
    Q_OBJECT
public:
    explicit KTMessageReport(QObject* parent = nullptr);
    ~KTMessageReport() override;

    QString reportID() const { return m_reportID; }
    void setReportID(const QString& id) { m_reportID = id; }
    QString reportMessageType() const { return m_reportMessageType; }
    void setReportMessageType(const QString& type) { m_reportMessageType = type; }
    // 0 (default): a post or comment; 1: a user, which brings the block row.
    unsigned reportType() const { return m_reportType; }
    void setReportType(unsigned type);
    QString userID() const { return m_userID; }
    void setUserID(const QString& id) { m_userID = id; }

    // 0-5: a fixed reason; 6: the typed one.
    qint64 selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(qint64 index) { m_selectedIndex = index; }

    kit::ScrollView* viewBg();
    kit::Label* topLabel();
    kit::TableView* reportTable();
    const QStringList& reportInfo();
    kit::View* footerView();
    kit::Label* otherReason();
    kit::TextView* otherText();
    kit::View* shieldingSpace();
    kit::Label* shieldingUser();
    kit::Switch* shieldingSwitch();

    void viewDidLoad() override;
    void initSubViews();
    void onClickLeftButtonItem();
    void onClickRightButtonItem();

    void keyboardWillShow(const kit::Notification& notification);
    void keyboardWillHide(const kit::Notification& notification);
    void textViewEditChanged(const kit::Notification& notification);

    // Table.
    int numberOfRowsInSection(kit::TableView*, int section) override;
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    void didSelectRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath) override;

    // Typed reason.
    void textViewDidBeginEditing(kit::TextView*) override;
    bool shouldChangeTextInRange(kit::TextView*, kit::TextRange, const QString& text) override;

private:
    void setNavigationBar();
    bool contentAreaGone() const;
    void reportPost(const QString& reason);
    void reportUser(const QString& reason);
    void showNotice(
        const QString& text, std::function<void()> then = [] {});
    void reported();
    static void failed(KTMessageReport* screen);

    QString m_reportID;
    QString m_reportMessageType;
    unsigned m_reportType = 0;
    QString m_userID;
    QPointer<kit::ScrollView> m_viewBg;
    std::shared_ptr<bool> m_viewBgGone;
    QPointer<kit::Label> m_topLabel;
    QPointer<kit::TableView> m_reportTable;
    QStringList m_reportInfo;
    qint64 m_selectedIndex = 0;
    QPointer<kit::View> m_footerView;
    QPointer<kit::Label> m_otherReason;
    QPointer<kit::TextView> m_otherText;
    QPointer<kit::View> m_shieldingSpace;
    QPointer<kit::Label> m_shieldingUser;
    QPointer<kit::Switch> m_shieldingSwitch;
};
