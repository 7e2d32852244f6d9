#pragma once

#include "Common/KTStandInScreen.h"

#include <functional>
#include <memory>

class KTMyInforModel;

// The profile editor (stand-in until the editor is built): it keeps the page's record and
// the page's callback; its back item hands the record back and pops it.
class KTEditMyInfoViewController : public KTStandInScreen {
    Q_OBJECT
public:
    using MyInfoBlock = std::function<void(const std::shared_ptr<KTMyInforModel>& record)>;

    explicit KTEditMyInfoViewController(QObject* parent = nullptr) : KTStandInScreen(parent) {}
    QString className() const override { return QStringLiteral("KTEditMyInfoViewController"); }

    const std::shared_ptr<KTMyInforModel>& myInfoModel() const { return m_model; }
    void setMyInfoModel(const std::shared_ptr<KTMyInforModel>& model) { m_model = model; }
    void setMyInfoBlcok(MyInfoBlock block) { m_block = std::move(block); }

    void onClickLeftButtonItem() override
    {
        if (m_block)
            m_block(m_model);
        KTStandInScreen::onClickLeftButtonItem();
    }

private:
    std::shared_ptr<KTMyInforModel> m_model;
    MyInfoBlock m_block;
};
