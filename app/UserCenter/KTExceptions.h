#pragma once

#include "Common/KTViewController.h"
#include "kit/ui/Forward.h"
#include "kit/ui/Label.h"

#include <QList>
#include <QPointer>

// The service agreement: a title, a preamble and eight sections, stacked in one scroll view.
class KTExceptions : public KTViewController {
    Q_OBJECT
public:
    explicit KTExceptions(QObject* parent = nullptr);
    ~KTExceptions() override;

    kit::ScrollView* backGrounView();
    kit::Label* titleLabel() const { return m_titleLabel; }
    kit::Label* titleTitleLabel() const { return m_titleTitleLabel; }
    // The eight headings and the eight bodies, in order.
    const QList<QPointer<kit::Label>>& headingLabels() const { return m_headings; }
    const QList<QPointer<kit::Label>>& bodyLabels() const { return m_bodies; }

    void viewDidLoad() override;
    void onClickLeftButtonItem();
    // The height a body's text takes at the body font within W − 20.
    static double maxHeightForCellWithContentText(const QString& text);

private:
    void initSubviews();
    kit::Label* addLabel(double top, double height, const QFont& font, const QString& text, int lines);

    QPointer<kit::ScrollView> m_backGrounView;
    QPointer<kit::Label> m_titleLabel;
    QPointer<kit::Label> m_titleTitleLabel;
    QList<QPointer<kit::Label>> m_headings;
    QList<QPointer<kit::Label>> m_bodies;
};
