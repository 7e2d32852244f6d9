#pragma once

#include "PrivateChat/BaseClass/KTBaseIMViewController.h"
#include "PrivateChat/BaseClass/KTBaseParser.h"
#include "kit/ui/Forward.h"

#include <QPointer>
#include <memory>

// The block list ("黑名单", opened from the settings): the blocked users, loaded once per
// screen. A swipe lifts one block; edit mode lifts the ticked ones together.
class KTDefriendListController : public KTBaseIMViewController {
    Q_OBJECT
public:
    explicit KTDefriendListController(QObject* parent = nullptr) : KTBaseIMViewController(parent) {}

    void loadView() override;
    void viewDidLoad() override;
    void setEditing(bool editing, bool animated) override;

    void reloadDataSource();
    void deleteMsg(const QString& message);
    void onClickLeftButtonItem();
    kit::Label* noDataLabel();

    QString titleForDeleteConfirmationButtonForRowAtIndexPath(kit::TableView*,
                                                              const kit::IndexPath&) override;
    bool canEditRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override { return true; }
    void commitEditingStyle(kit::TableView*, kit::TableViewCell::EditingStyle style,
                            const kit::IndexPath& indexPath) override;
    void didEndEditingRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    void didSelectRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath) override;

private:
    // Takes the users of `uuids` still listed off the list and the table, after a lift
    // the server accepted.
    void liftAccepted(const QStringList& uuids, kit::TableView::RowAnimation animation);
    void liftFailed();
    void updateNoDataLabel();
    QString uuidAt(int row) const;

    std::unique_ptr<KTBaseParser> m_parser;
    QPointer<kit::Label> m_noDataLabel;
};
