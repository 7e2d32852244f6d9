#pragma once

#include "kit/ui/Forward.h"
#include "kit/ui/TableView.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

class KTBaseInfoHeaderView;
class KTMyInforModel;
// The profile editor's eight field rows under "基本资料" and its completeness badge. A row
// shows the record's value and opens its field editor, which saves the field on its own;
// the saved value goes into the record, the score and the cached profile, also when the
// editor has gone meanwhile. The editor table's source and delegate.
class KTProfileFieldRows : public QObject, public kit::TableViewDataSource, public kit::TableViewDelegate {
    Q_OBJECT
public:
    // `screen`: the editor, whose navigation stack the field editors go on.
    explicit KTProfileFieldRows(kit::ViewController* screen);
    ~KTProfileFieldRows() override;

    // The value a row shows for the record.
    static QString rowValue(const KTMyInforModel& record, int row);
    // Whether a field's old value counts as not filled in (missing, null or empty; for the
    // two places also the blank an unknown id reads as).
    static bool isUnfilled(const QString& value, bool place);
    // The score after a successful save: interests removed or added, photos added to a
    // profile that had none.
    static qint64 scoreAfterSave(qint64 score, const QStringList& oldInterests, const QStringList& interests,
                                 const QStringList& oldPhotos, const QStringList& savedPhotos);

    void setRecord(const std::shared_ptr<KTMyInforModel>& record) { m_record = record; }
    const QStringList& titles() const;
    KTBaseInfoHeaderView* headerView();
    // Shows the score on the badge and keeps it as the record's completeness.
    void setScore(qint64 score);

    int numberOfRowsInSection(kit::TableView*, int) override { return int(titles().size()); }
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* tableView,
                                              const kit::IndexPath& indexPath) override;
    double heightForHeaderInSection(kit::TableView*, int) override { return 40; }
    QWidget* viewForHeaderInSection(kit::TableView*, int) override;
    void didSelectRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath) override;

private:
    static void fieldEdited(const std::shared_ptr<KTMyInforModel>& record,
                            const QPointer<KTProfileFieldRows>& rows, int row, const QString& value);

    QPointer<kit::ViewController> m_screen;
    std::shared_ptr<KTMyInforModel> m_record;
    QPointer<kit::TableView> m_table;
    QPointer<KTBaseInfoHeaderView> m_headerView;
};
