#pragma once

#include "Profile/KTFieldEditor.h"
#include "kit/ui/Forward.h"
#include "kit/ui/TableView.h"

#include <QPointer>
#include <QStringList>

// The home-town and location editors' one screen: provinces on the left, the chosen
// province's cities on the right; "保存" sends the chosen city's id. The lists open on the
// saved place, its city checked; without one, on 北京市 and 东城区 ("3155").
class KTPlaceEditor : public KTFieldEditor, public kit::TableViewDataSource, public kit::TableViewDelegate {
    Q_OBJECT
public:
    explicit KTPlaceEditor(QObject* parent = nullptr);
    ~KTPlaceEditor() override;

    kit::TableView* provinceTable();
    kit::TableView* cityTable();
    kit::View* backGroundView();
    const QStringList& cityOfProvinceArray() const { return m_cityOfProvinceArray; }
    QString cityID() const { return m_cityID; }
    int provinceCellIndexOld() const { return m_provinceCellIndexOld; }
    int provinceCellIndexNew() const { return m_provinceCellIndexNew; }
    int cityCellIndex() const { return m_cityCellIndex; }

    void viewDidLoad() override;
    void save() override { postData(m_cityID); }

    int numberOfRowsInSection(kit::TableView* tableView, int section) override;
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* tableView,
                                              const kit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath) override;

protected:
    // The title, "家乡" or "所在地".
    virtual QString placeTitle() const = 0;
    // The place the opener gave, as the profile shows it ("广东省   深圳市"), or blank.
    virtual QString savedPlace() const = 0;

private:
    // The title, the start state and the lists.
    void initPlace();
    // The start state: the saved place's province shown, its city chosen.
    void startAt(const QString& place);
    kit::TableView* makeList(const QRectF& frame);

    QString m_cityID;
    QStringList m_cityOfProvinceArray;
    int m_provinceCellIndexOld = 0;
    int m_provinceCellIndexNew = 0;
    int m_cityCellIndex = 0;
    QPointer<kit::TableView> m_provinceTable;
    QPointer<kit::TableView> m_cityTable;
    QPointer<kit::View> m_backGroundView;
};
