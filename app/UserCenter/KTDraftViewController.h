#pragma once

#include "Common/KTActionSheet.h"
#include "Common/KTAlertView.h"
#include "Common/KTViewController.h"
#include "UserCenter/KTDraftDataModel.h"
#include "kit/ui/Forward.h"
#include "kit/ui/TableView.h"

#include <QJsonObject>
#include <QPointer>
#include <functional>

// The drafts box: board posts that were not published, each with its time, text, first
// photo and why it was not sent. A tap opens the composer, "重发" checks the text again, and
// a long press offers to delete the draft. Drafts come from the provider the screen is
// given; none is given in the app, so the box is empty there.
class KTDraftViewController : public KTViewController,
                              public kit::TableViewDataSource,
                              public kit::TableViewDelegate,
                              public KTActionSheetDelegate,
                              public KTAlertViewDelegate {
    Q_OBJECT
public:
    static constexpr int kResendButtonTagStart = 16543;
    static constexpr int kDeleteAlertTag = 120;

    using DraftProvider = std::function<QList<QJsonObject>()>;

    explicit KTDraftViewController(QObject* parent = nullptr);
    ~KTDraftViewController() override;

    // Where the drafts come from; set before the screen loads.
    void setDraftProvider(DraftProvider provider) { m_provider = std::move(provider); }

    kit::ScrollView* backgroundview();
    kit::TableView* tableView();
    const QList<KTDraftDataModelPtr>& modelArray() const { return m_modelArray; }

    void viewDidLoad() override;
    void onclickLeftButtonItem();
    void getCacheData();
    void onclickResentMessage(kit::Button* button);
    void onClickRightButtonItemWithButtonTag(int row);
    void handleLongPressTableCell(kit::LongPressGestureRecognizer* recognizer);
    void removeAttentionWithIndex(int row);

    int numberOfRowsInSection(kit::TableView*, int) override { return int(m_modelArray.size()); }
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* table,
                                              const kit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath) override;

    void KTActionSheet_clickedButtonAtIndex(KTActionSheet* actionSheet, int buttonIndex) override;
    void KTAlertView_withButtonIndex(KTAlertView* alertView, int buttonIndex) override;

private:
    void initSubviews();
    void setLeftButtonItem();
    static void showCheckDialog(const QString& content, KTAlertViewDelegate* delegate, int tag);

    DraftProvider m_provider;
    QList<KTDraftDataModelPtr> m_modelArray;
    // The draft of the last long press: deleting acts on it, wherever it now is.
    KTDraftDataModelPtr m_pressed;
    int m_resentButtonTag = -1;
    QPointer<kit::ScrollView> m_backgroundview;
    QPointer<kit::TableView> m_tableView;
};
