#pragma once

#include "Common/KTActionSheet.h"
#include "Common/KTAlertView.h"
#include "Common/KTListScreen.h"
#include "UserCenter/KTMyCollectionModel.h"
#include "kit/ui/Forward.h"

// My favourites: the posts the user keeps, ten a page, one section each. A tap opens the
// post's page; a long press offers to remove the post from the favourites, and the row
// goes once the server agreed. The removal acts on the post pressed, wherever it is then.
class KTMyCollection : public KTListScreenOf<KTMyCollectionModelPtr>,
                       public KTAlertViewDelegate,
                       public KTActionSheetDelegate {
    Q_OBJECT
public:
    static constexpr int kDeleteAlertTag = 1101;

    explicit KTMyCollection(QObject* parent = nullptr);

    QList<KTMyCollectionModelPtr>& dataArray() { return m_list.rows(); }
    QString pressedPostID() const { return m_pressedID; }

    void handleLongPressTableCell(kit::LongPressGestureRecognizer* recognizer);
    // The press on a row: remembers its post and opens the sheet.
    void pressRow(int section);
    void deleteCollection();

    void KTActionSheet_clickedButtonAtIndex(KTActionSheet* actionSheet, int buttonIndex) override;
    void KTAlertView_withButtonIndex(KTAlertView* alertView, int buttonIndex) override;

    int numberOfSectionsInTableView(kit::TableView*) override { return m_list.count(); }
    int numberOfRowsInSection(kit::TableView*, int) override { return 1; }
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* table,
                                              const kit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath) override;
    double heightForHeaderInSection(kit::TableView*, int) override { return 5; }
    double heightForFooterInSection(kit::TableView*, int) override { return 5; }
    void didSelectRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath) override;

protected:
    void tableBuilt(kit::TableView* table) override;

private:
    void send(const KTPagedListCore::Request& request, const KTPagedListCore::Answer& answer);
    void removalAnswered(const QJsonValue& reply, const QString& postID);
    int sectionOf(const QString& postID);

    QString m_pressedID;
};
