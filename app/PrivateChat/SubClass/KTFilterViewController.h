#pragma once

#include "Common/KTViewController.h"

#include <QPointer>

// A sex filter over a dimmed backdrop: a white panel "筛选" with "全部", "男" and "女".
// A tap on the backdrop closes it; the choices do nothing.
class KTFilterViewController : public KTViewController {
    Q_OBJECT
public:
    explicit KTFilterViewController(QObject* parent = nullptr) : KTViewController(parent) {}

    void viewDidLoad() override;
    kit::View* blackView();
    kit::View* filterView();
    void addFilterView();
    void backAction();

private:
    QPointer<kit::View> m_blackView;
    QPointer<kit::View> m_filterView;
};
