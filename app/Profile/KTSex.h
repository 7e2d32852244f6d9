/*
 * A field editor that serves as data source and delegate of its own table, and gives the base
 * class the key, session setter and completion block for a save. The working state is the row
 * index; the string from setSex() is read when the view loads and is not updated by a tap.
 */
#pragma once

#include "Profile/KTFieldEditor.h"
#include "kit/ui/Forward.h"
#include "kit/ui/TableView.h"

#include <QPointer>
#include <QStringList>

// The sex editor ("性别"): "男" or "女" with a check mark; "保存" always sends.
class KTSex : public KTFieldEditor, public kit::TableViewDataSource, public kit::TableViewDelegate {
    Q_OBJECT
public:
    explicit KTSex(QObject* parent = nullptr);
    ~KTSex() override;

    QString sex() const { return m_sex; }
    void setSex(const QString& sex) { m_sex = sex; }
    void setSexBlock(Completion block) { m_block = std::move(block); }
    int selectSex() const { return m_selectSex; }
    const QStringList& sexArray() const { return m_sexArray; }

    kit::View* contentBGView();
    kit::TableView* sexTable();
    kit::TableViewCell* selectedCell() const { return m_selectedCell; }

    void viewDidLoad() override;
    void save() override { postBirthday(); }
    // The sex editor's save, whatever its name says.
    void postBirthday();

    int numberOfRowsInSection(kit::TableView*, int) override { return int(m_sexArray.size()); }
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* tableView,
                                              const kit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath) override;

protected:
    QString fieldKey() const override { return QStringLiteral("sex"); }
    std::function<void(const QString&)> sessionSetter() const override;
    Completion completion() const override { return m_block; }

private:
    void initSexView();

    QString m_sex;
    Completion m_block;
    // The order matters: the position plus one is the value sent, so "女" at index 1 goes out as
    // "2".
    QStringList m_sexArray{QStringLiteral("男"), QStringLiteral("女")};
    int m_selectSex = 0;
    QPointer<kit::View> m_contentBGView;
    QPointer<kit::TableView> m_sexTable;
    // Follows the checked cell so that the next tap can uncheck it; turns null if the table
    // deletes the cell.
    QPointer<kit::TableViewCell> m_selectedCell;
};
